/*
 * Keeps the input state in one System object, whose control table and device list change only
 * while the queue is processed or on reset. Control changes are checked and appended as
 * QueuedEvents; processQueued takes the whole queue and hands each event to routeControl,
 * routeDevice or an action's injection, then samples touch. The hook from installInput polls the
 * backend first, so what it pushes is processed in the same phase.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/action.hpp"
#include "engine/input/control_path.hpp"
#include "engine/input/internal/registry.hpp"
#include "engine/input/touch.hpp"

namespace eng {

namespace input {
Event<const DeviceInfo&, DeviceChange> deviceChanged;
}

namespace {

using input::detail::ControlState;

// Control events use path, value, twoD and device; Device events use device and change; Injection
// events use action, value, twoD and life, the token that tells whether the action still exists
// when its turn comes.
struct QueuedEvent {
  enum Type { Control, Device, Injection } type = Control;
  std::string path;
  vec2 value{0.f};
  bool twoD = false;
  DeviceInfo device;
  DeviceChange change = DeviceChange::Other;
  InputAction* action = nullptr;
  std::weak_ptr<void> life;
};

struct AnyHandler {
  std::function<void(const ControlInfo&)> fn;
  // Cleared on unsubscribe, so a handler dropped by an earlier one during the same press is
  // skipped though the copied list still holds it.
  bool alive = true;
};

struct Registered {
  InputAction* action;
  // Tells registrations of one action apart: if it is disabled and enabled again during a routing
  // pass, the pointer is the same but the old snapshot entry no longer matches.
  std::uint64_t serial;
};

struct System {
  std::unordered_map<std::string, ControlState> controls;
  std::vector<QueuedEvent> queue;
  std::vector<Registered> actions;   // in enable order
  std::uint64_t nextSerial = 1;
  std::vector<std::shared_ptr<AnyHandler>> anyHandlers;
  std::unique_ptr<InputBackend> backend;
  std::vector<DeviceInfo> devices;
  CursorLock lock = CursorLock::None;
  bool cursorVisible = true;
  std::int64_t frame = 0;
  bool processing = false;
};

// Never destroyed: actions and subscriptions owned by statics may unregister during exit.
System& sys() {
  static System* s = new System();
  return *s;
}

DeviceInfo virtualDevice(std::string_view path) {
  DeviceInfo d;
  d.cls = deviceClassOf(path);
  d.product = "Virtual";
  d.id = -1;
  return d;
}

bool queueControl(std::string_view path, vec2 value, bool twoD, const DeviceInfo& device) {
  if (!isValidControlPath(path)) {
    log::warning("Input: ignoring a change of '{0}': not a control path like \"<Keyboard>/space\"", path);
    return false;
  }
  if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
    log::warning("Input: ignoring a non-finite value for '{0}'", path);
    return false;
  }
  QueuedEvent e;
  e.type = QueuedEvent::Control;
  e.path = std::string(path);
  e.value = value;
  e.twoD = twoD;
  e.device = device;
  sys().queue.push_back(std::move(e));
  return true;
}

// A negative component asks for the whole control. A 2-vector of (3, 4) then reads as 5, while
// component 1 reads 4; a scalar keeps its sign.
float scalarOf(const ControlState& s, int component) {
  if (component >= 0) return s.value[component];
  return s.twoD ? glm::length(s.value) : s.value.x;
}

bool stillRegistered(const Registered& r) {
  for (auto& x : sys().actions)
    if (x.action == r.action && x.serial == r.serial) return true;
  return false;
}

void routeControl(const QueuedEvent& e) {
  System& s = sys();
  const ControlPath cp = parseControlPath(e.path);
  if (!cp.valid) return;
  ControlState& st = s.controls[cp.base];
  // Must be read before the write below, as the press test needs the old value to see a crossing.
  const float before = scalarOf(st, -1);
  if (cp.component >= 0) {
    // An axis change carries its number in value.x whichever axis it names, and the other axis is
    // kept: 0.5 for "<Gamepad>/leftStick/y" turns (0.3, 0) into (0.3, 0.5).
    st.value[cp.component] = e.value.x;
    st.twoD = true;
  } else if (e.twoD) {
    st.value = e.value;
    st.twoD = true;
  } else {
    st.value = {e.value.x, 0.f};
    st.twoD = false;
  }

  // Callbacks may enable or disable actions, which would change s.actions under the loop. The copy
  // keeps the iteration valid, and an action enabled during the pass waits for the next change.
  const std::vector<Registered> snapshot = s.actions;
  for (const Registered& r : snapshot)
    if (stillRegistered(r)) input::detail::ActionAccess::control(*r.action, cp.base, e.path);

  const bool button = cp.component < 0 && !e.twoD;
  // A change from 0.2 to 0.7 is a press; 0.7 to 1.0 is not, as the old value was already past the
  // threshold.
  if (button && before < 0.5f && e.value.x >= 0.5f && !s.anyHandlers.empty()) {
    const ControlInfo info{e.path, e.device, e.value.x};
    const auto handlers = s.anyHandlers;
    for (const auto& h : handlers) {
      if (!h->alive) continue;
      try {
        h->fn(info);
      } catch (const std::exception& ex) {
        log::error("Input: an any-button handler threw: {0}", ex.what());
      }
    }
  }
}

void routeDevice(const QueuedEvent& e) {
  System& s = sys();
  auto same = [&](const DeviceInfo& d) { return d.id == e.device.id && d.cls == e.device.cls; };
  // An entry with the same id and class is dropped first, so a repeated Added replaces it instead
  // of doubling it. The list is up to date before subscribers are told.
  std::erase_if(s.devices, same);
  if (e.change != DeviceChange::Removed) s.devices.push_back(e.device);
  input::deviceChanged.raise(e.device, e.change);
}

}  // namespace

namespace input {

void setControl(std::string_view path, float value) { queueControl(path, {value, 0.f}, false, virtualDevice(path)); }
void setControl2(std::string_view path, vec2 value) { queueControl(path, value, true, virtualDevice(path)); }
void pushControl(std::string_view path, float value, const DeviceInfo& device) {
  queueControl(path, {value, 0.f}, false, device);
}
void pushControl2(std::string_view path, vec2 value, const DeviceInfo& device) {
  queueControl(path, value, true, device);
}
void pushDeviceChange(const DeviceInfo& device, DeviceChange change) {
  QueuedEvent e;
  e.type = QueuedEvent::Device;
  e.device = device;
  e.change = change;
  sys().queue.push_back(std::move(e));
}

void pollBackend() {
  System& s = sys();
  if (!s.backend) return;
  try {
    s.backend->poll();
  } catch (const std::exception& ex) {
    log::error("Input: the backend failed to poll: {0}", ex.what());
  }
}

void processQueued() {
  System& s = sys();
  if (s.processing) {
    log::warnOnce("input.nestedProcess", "Input: processQueued called from an input callback; ignored");
    return;
  }
  ++s.frame;
  std::vector<QueuedEvent> batch;
  batch.swap(s.queue);
  s.processing = true;
  // Clears the flag even when an exception leaves the loop; otherwise later calls would be refused
  // as nested.
  struct Done {
    System& s;
    ~Done() { s.processing = false; }
  } done{s};
  for (const QueuedEvent& e : batch) {
    switch (e.type) {
      case QueuedEvent::Control: routeControl(e); break;
      case QueuedEvent::Device: routeDevice(e); break;
      case QueuedEvent::Injection:
        if (!e.life.expired()) detail::ActionAccess::injected(*e.action, e.value, e.twoD);
        break;
    }
  }
  touch::detail::sampleFrame();
}

std::int64_t inputFrame() { return sys().frame; }

float controlValue(std::string_view path) {
  const ControlPath cp = parseControlPath(path);
  if (!cp.valid) return 0.f;
  const auto* st = detail::findControl(cp.base);
  return st ? scalarOf(*st, cp.component) : 0.f;
}

vec2 controlValue2(std::string_view path) {
  const ControlPath cp = parseControlPath(path);
  if (!cp.valid) return vec2(0.f);
  const auto* st = detail::findControl(cp.base);
  if (!st) return vec2(0.f);
  if (cp.component >= 0) return {st->value[cp.component], 0.f};
  return st->value;
}

Subscription onAnyButtonPress(std::function<void(const ControlInfo&)> handler) {
  if (!handler) return {};
  auto h = std::make_shared<AnyHandler>();
  h->fn = std::move(handler);
  sys().anyHandlers.push_back(h);
  // A handler may unsubscribe itself while it runs: routeControl's copy of the list keeps the
  // function object alive until the loop ends.
  return Subscription([weak = std::weak_ptr<AnyHandler>(h)] {
    auto p = weak.lock();
    if (!p) return;
    p->alive = false;
    std::erase(sys().anyHandlers, p);
  });
}

// The span points into the stored list, which device events and reset change, so don't keep it
// across input phases.
std::span<const DeviceInfo> devices() { return sys().devices; }

void setCursor(CursorLock lock, bool visible) {
  System& s = sys();
  s.lock = lock;
  s.cursorVisible = visible;
  if (s.backend) s.backend->applyCursor(lock, visible);
}
CursorLock cursorLock() { return sys().lock; }
bool cursorVisible() { return sys().cursorVisible; }

void setBackend(std::unique_ptr<InputBackend> b) {
  System& s = sys();
  s.backend = std::move(b);
  // A new backend starts from the recorded cursor state, so setCursor also works before a backend
  // is set.
  if (s.backend) s.backend->applyCursor(s.lock, s.cursorVisible);
}
InputBackend* backend() { return sys().backend.get(); }

void reset() {
  System& s = sys();
  s.controls.clear();
  s.queue.clear();
  s.devices.clear();
  s.lock = CursorLock::None;
  s.cursorVisible = true;
  s.backend.reset();
  const std::vector<Registered> snapshot = s.actions;
  for (const Registered& r : snapshot) detail::ActionAccess::rest(*r.action);
  touch::reset();
}

namespace detail {

void registerAction(InputAction& a) {
  System& s = sys();
  for (auto& r : s.actions)
    if (r.action == &a) return;
  s.actions.push_back({&a, s.nextSerial++});
}

void unregisterAction(InputAction& a) {
  std::erase_if(sys().actions, [&](const Registered& r) { return r.action == &a; });
}

// The pointer survives the adding of other controls, since unordered_map doesn't move its elements
// on a rehash, but not a reset. Null means no change of that control has been processed since the
// table was last cleared.
const ControlState* findControl(const std::string& base) {
  auto& c = sys().controls;
  auto it = c.find(base);
  return it == c.end() ? nullptr : &it->second;
}

void queueInjection(InputAction& a, vec2 value, bool twoD) {
  if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
    log::warning("Input: ignoring a non-finite value injected into '{0}'", a.fullName());
    return;
  }
  QueuedEvent e;
  e.type = QueuedEvent::Injection;
  e.value = value;
  e.twoD = twoD;
  e.action = &a;
  e.life = a.lifeToken();
  sys().queue.push_back(std::move(e));
}

}  // namespace detail
}  // namespace input

int installInput(Engine& engine) {
  return engine.addHook(
      Phase::Input,
      [] {
        input::pollBackend();
        input::processQueued();
      },
      input::kHookPriority);
}

}  // namespace eng
