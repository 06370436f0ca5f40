/*
 * Carries a control change or an injected value through to an action's callbacks. The change
 * refreshes the cached value of the bindings that refer to the control, resolve() picks the
 * strongest of the cached values, and the difference from the previous state decides which of
 * started, performed and canceled are raised. An action takes part only between enable() and
 * disable(), which also register and unregister it with the input system. Maps own actions, assets
 * own maps, and both pass enable and disable down. The loader at the end builds this tree from
 * JSON, reporting bad entries while keeping the usable ones.
 */
#include "engine/input/action.hpp"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/input/internal/registry.hpp"

namespace eng {

namespace {

// Inclusive, and shared by resolve() and ActionContext::readValue<bool>; if they differed, a
// handler could read another press state than isPressed() gives.
constexpr float kPressPoint = 0.5f;
// The order is also the index into Binding::parts, and evaluate() relies on it when it subtracts
// part 2 from part 3 and part 1 from part 0.
constexpr std::array<std::string_view, 4> kPartNames{"up", "down", "left", "right"};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A one-dimensional value is compared without its sign, so an axis at -0.9 outweighs one at 0.6.
float magnitudeOf(vec2 v, bool twoD) { return twoD ? glm::length(v) : std::fabs(v.x); }

}  // namespace

std::string_view actionKindName(ActionKind k) {
  switch (k) {
    case ActionKind::Button: return "Button";
    case ActionKind::Value: return "Value";
    case ActionKind::Vector2: return "Vector2";
  }
  return "Button";
}

// ---------------- values ----------------

template <>
float ActionContext::readValue<float>() const {
  return kind == ActionKind::Vector2 ? glm::length(value) : value.x;
}
template <>
vec2 ActionContext::readValue<vec2>() const {
  return value;
}
template <>
bool ActionContext::readValue<bool>() const {
  return (kind == ActionKind::Vector2 ? glm::length(value) : std::fabs(value.x)) >= kPressPoint;
}

template <>
float InputAction::readValue<float>() const {
  return kind_ == ActionKind::Vector2 ? glm::length(value_) : value_.x;
}
template <>
vec2 InputAction::readValue<vec2>() const {
  return value_;
}
template <>
bool InputAction::readValue<bool>() const {
  return pressed_;
}

// ---------------- InputAction ----------------

InputAction::InputAction(std::string name, ActionKind kind, InputActionMap* map)
    : name_(std::move(name)), kind_(kind), map_(map) {}

// Unregisters directly instead of calling disable(), which would raise canceled from an action
// that is being destroyed.
InputAction::~InputAction() {
  if (enabled_) input::detail::unregisterAction(*this);
}

std::string InputAction::fullName() const { return map_ ? map_->name() + "/" + name_ : name_; }

// rest() sets both frames to -1, and the sign test keeps that from matching any frame. A press
// followed by disable() in the same frame therefore reads as false.
bool InputAction::wasPressedThisFrame() const { return pressFrame_ >= 0 && pressFrame_ == input::inputFrame(); }
bool InputAction::wasReleasedThisFrame() const {
  return releaseFrame_ >= 0 && releaseFrame_ == input::inputFrame();
}

// Started and Canceled are seen only in the ActionContext of a callback; this query does not
// return them.
ActionPhase InputAction::phase() const {
  if (!enabled_) return ActionPhase::Disabled;
  return active_ ? ActionPhase::Performed : ActionPhase::Waiting;
}

void InputAction::enable() {
  if (disposed_) {
    log::warning("Input: action '{0}' was disposed and cannot be enabled", fullName());
    return;
  }
  // A second enable() must not reach rest(), which would drop a held value without raising
  // canceled.
  if (enabled_) return;
  rest();
  enabled_ = true;
  input::detail::registerAction(*this);
}

void InputAction::disable() {
  if (!enabled_) return;
  enabled_ = false;
  input::detail::unregisterAction(*this);
  // Saved because rest() clears active_. By the time canceled is raised the action is off,
  // unregistered and at zero, so the handler sees the final state, and an enable() it makes is not
  // undone here.
  const bool wasActive = active_;
  rest();
  if (wasActive) raise(canceled, {}, ActionPhase::Canceled);
}

void InputAction::dispose() {
  // Comes before the handlers are cleared, so that they still receive canceled if the action was
  // active.
  disable();
  started.clear();
  performed.clear();
  canceled.clear();
  disposed_ = true;
}

void InputAction::rest() {
  // The binding caches must go too: resolve() compares all of them, so a leftover value could win
  // again at the next change of some other control.
  for (auto& b : bindings_) {
    b.value = vec2(0.f);
    b.twoD = false;
  }
  injected_ = vec2(0.f);
  injectedTwoD_ = false;
  value_ = vec2(0.f);
  active_ = false;
  pressed_ = false;
  pressFrame_ = releaseFrame_ = -1;
}

// Needed after each write to defaultPath or override, since references() and evaluate() look at
// the parsed form alone.
void InputAction::reparse(Slot& s) { s.parsed = parseControlPath(s.effective()); }

bool InputAction::checkIndex(int i, const char* what) const {
  if (i >= 0 && i < bindingCount()) return true;
  log::warning("Input: {0} on action '{1}': no binding {2} (it has {3})", what, fullName(), i, bindingCount());
  return false;
}

// A bad index is simply false here and is not logged, unlike in the path methods.
bool InputAction::isComposite(int i) const {
  return i >= 0 && i < bindingCount() && bindings_[static_cast<std::size_t>(i)].composite;
}

std::string InputAction::effectivePath(int i) const {
  if (!checkIndex(i, "effectivePath")) return {};
  const Binding& b = bindings_[static_cast<std::size_t>(i)];
  return b.composite ? std::string() : b.path.effective();
}

std::string InputAction::defaultPath(int i) const {
  if (!checkIndex(i, "defaultPath")) return {};
  const Binding& b = bindings_[static_cast<std::size_t>(i)];
  return b.composite ? std::string() : b.path.defaultPath;
}

void InputAction::overridePath(int i, std::string path) {
  if (!checkIndex(i, "overridePath")) return;
  Binding& b = bindings_[static_cast<std::size_t>(i)];
  if (b.composite) {
    log::warning("Input: binding {0} of '{1}' is a composite; rebind its parts with overridePartPath", i, fullName());
    return;
  }
  if (!path.empty() && !isValidControlPath(path)) {
    log::warning("Input: '{0}' is not a control path; binding {1} of '{2}' is unchanged", path, i, fullName());
    return;
  }
  // An empty path is stored as a present override, so it hides the default and unbinds the slot;
  // only removeOverride() brings the default back.
  b.path.override = std::move(path);
  reparse(b.path);
  rebound(i);
}

void InputAction::removeOverride(int i) {
  if (!checkIndex(i, "removeOverride")) return;
  Binding& b = bindings_[static_cast<std::size_t>(i)];
  b.path.override.reset();
  reparse(b.path);
  // Resetting both the plain slot and the parts lets one call serve either kind of binding. The
  // slots a binding does not use have empty defaults and stay unbound.
  for (auto& p : b.parts) {
    p.override.reset();
    reparse(p);
  }
  rebound(i);
}

void InputAction::removeAllOverrides() {
  for (int i = 0; i < bindingCount(); ++i) removeOverride(i);
}

// Returns null after logging the reason. The pointer leads into bindings_, so it must not be kept
// across an addBinding() or addCompositeBinding() call.
InputAction::Slot* InputAction::partSlot(int i, std::string_view part, const char* what) {
  if (!checkIndex(i, what)) return nullptr;
  Binding& b = bindings_[static_cast<std::size_t>(i)];
  if (!b.composite) {
    log::warning("Input: {0}: binding {1} of '{2}' is not a composite", what, i, fullName());
    return nullptr;
  }
  for (std::size_t k = 0; k < kPartNames.size(); ++k)
    if (equalsIgnoreCase(part, kPartNames[k])) return &b.parts[k];
  log::warning("Input: {0}: '{1}' is not a composite part (up, down, left, right)", what, part);
  return nullptr;
}

std::string InputAction::effectivePartPath(int i, std::string_view part) const {
  // partSlot() is non-const because overridePartPath() writes through its result; here the slot is
  // only read.
  auto* s = const_cast<InputAction*>(this)->partSlot(i, part, "effectivePartPath");
  return s ? s->effective() : std::string();
}

void InputAction::overridePartPath(int i, std::string_view part, std::string path) {
  Slot* s = partSlot(i, part, "overridePartPath");
  if (!s) return;
  if (!path.empty() && !isValidControlPath(path)) {
    log::warning("Input: '{0}' is not a control path; '{1}' is unchanged", path, fullName());
    return;
  }
  s->override = std::move(path);
  reparse(*s);
  rebound(i);
}

int InputAction::addBinding(std::string path) {
  if (!path.empty() && !isValidControlPath(path)) {
    log::warning("Input: '{0}' is not a control path; action '{1}' gets an unbound binding", path, fullName());
    // The binding is still appended, without a path, so the returned index is valid and later
    // bindings keep the positions they were meant to have.
    path.clear();
  }
  Binding b;
  b.path.defaultPath = std::move(path);
  reparse(b.path);
  bindings_.push_back(std::move(b));
  // Runs after the push because rebound() finds the binding by index. On an enabled action it
  // reads the control at once and may raise callbacks before this call returns.
  rebound(bindingCount() - 1);
  return bindingCount() - 1;
}

int InputAction::addCompositeBinding(std::string up, std::string down, std::string left, std::string right) {
  Binding b;
  b.composite = true;
  std::array<std::string*, 4> src{&up, &down, &left, &right};
  for (std::size_t k = 0; k < 4; ++k) {
    if (!src[k]->empty() && !isValidControlPath(*src[k])) {
      log::warning("Input: '{0}' is not a control path; part '{1}' of '{2}' is unbound", *src[k], kPartNames[k],
                   fullName());
      src[k]->clear();
    }
    b.parts[k].defaultPath = std::move(*src[k]);
    reparse(b.parts[k]);
  }
  bindings_.push_back(std::move(b));
  rebound(bindingCount() - 1);
  return bindingCount() - 1;
}

// The flag tells resolve() how to measure the value: false compares the size of x alone, true the
// length of the vector.
void InputAction::inject(float value) { input::detail::queueInjection(*this, {value, 0.f}, false); }
void InputAction::inject(vec2 value) { input::detail::queueInjection(*this, value, true); }

// Compares the base without the component, so a binding to one axis of a control is also refreshed
// when the whole control changes.
bool InputAction::references(const Binding& b, const std::string& base) const {
  if (!b.composite) return b.path.parsed.valid && b.path.parsed.base == base;
  for (auto& p : b.parts)
    if (p.parsed.valid && p.parsed.base == base) return true;
  return false;
}

void InputAction::evaluate(Binding& b) const {
  auto read = [](const ControlPath& cp, vec2& v, bool& twoD) {
    v = vec2(0.f);
    twoD = false;
    if (!cp.valid) return;
    const auto* st = input::detail::findControl(cp.base);
    // An unknown control leaves the zero set above, so the binding rests instead of keeping an old
    // value.
    if (!st) return;
    if (cp.component >= 0) {
      // A single component becomes a signed one-dimensional value: component 1 of (0.2, -0.7)
      // gives (-0.7, 0).
      v = {st->value[cp.component], 0.f};
    } else {
      v = st->twoD ? st->value : vec2(st->value.x, 0.f);
      twoD = st->twoD;
    }
  };
  if (!b.composite) {
    read(b.path.parsed, b.value, b.twoD);
    return;
  }
  std::array<float, 4> part{};
  for (std::size_t k = 0; k < 4; ++k) {
    vec2 v;
    bool twoD;
    read(b.parts[k].parsed, v, twoD);
    // A two-dimensional control used as a part counts by its length, so its direction is lost and
    // it can only push towards that part's side.
    part[k] = twoD ? glm::length(v) : v.x;
  }
  // Opposite parts cancel: left and right both at 1 give x = 0.
  vec2 v{part[3] - part[2], part[0] - part[1]};
  const float len = glm::length(v);
  // Up and right at 1 give (1, 1) with length about 1.41, scaled to about (0.71, 0.71). Shorter
  // vectors are left alone, which keeps partial deflection and avoids dividing by zero.
  if (len > 1.f) v /= len;
  b.value = v;
  b.twoD = true;
}

// Makes a binding change take effect immediately on an enabled action: if the old control was held
// and the new one is not, the action can be canceled here, and the reverse can start it. While
// disabled the caches stay at zero.
void InputAction::rebound(int i) {
  if (!enabled_) return;
  Binding& b = bindings_[static_cast<std::size_t>(i)];
  evaluate(b);
  resolve(b.composite ? std::string() : b.path.effective());
}

void InputAction::onControl(const std::string& base, const std::string& control) {
  if (!enabled_) return;
  bool hit = false;
  // All bindings that use the control are refreshed before the single resolve(), so one change is
  // judged once even when several bindings share the control.
  for (auto& b : bindings_) {
    if (!references(b, base)) continue;
    evaluate(b);
    hit = true;
  }
  if (hit) resolve(control);
}

void InputAction::onInjected(vec2 value, bool twoD) {
  if (!enabled_) return;
  // Stays in force until the next injection or rest(), and competes in each resolve() meanwhile.
  injected_ = value;
  injectedTwoD_ = twoD;
  resolve({});
}

// The context takes value_ as it is now, so callers must update it first.
void InputAction::raise(const Event<const ActionContext&>& e, const std::string& control, ActionPhase phase) {
  ActionContext ctx;
  ctx.action = this;
  ctx.control = control;
  ctx.kind = kind_;
  ctx.phase = phase;
  ctx.value = value_;
  e.raise(ctx);
}

// State is written before each raise, so a handler that queries the action sees the new value and
// press state.
void InputAction::resolve(const std::string& control) {
  // The largest magnitude wins; the injected value counts as one more binding, after the real ones.
  vec2 best{0.f};
  bool bestTwoD = false;
  // With the strict comparison below, zero bindings never win and the earlier one keeps a tie. For
  // cached values 0.6 and -0.9 the second wins: a Button gets 0.9, a Value action -0.9.
  float bestMag = 0.f;
  for (const auto& b : bindings_) {
    const float m = magnitudeOf(b.value, b.twoD);
    if (m > bestMag) {
      bestMag = m;
      best = b.value;
      bestTwoD = b.twoD;
    }
  }
  if (magnitudeOf(injected_, injectedTwoD_) > bestMag) {
    bestMag = magnitudeOf(injected_, injectedTwoD_);
    best = injected_;
    bestTwoD = injectedTwoD_;
  }

  vec2 v;
  switch (kind_) {
    case ActionKind::Button: v = {bestMag, 0.f}; break;
    // A two-dimensional winner has no single sign, so it is reduced to its length: (0.6, 0.8)
    // reads as 1.
    case ActionKind::Value: v = {bestTwoD ? bestMag : best.x, 0.f}; break;
    case ActionKind::Vector2: v = best; break;
  }
  // Kept for the change test further down, because value_ has to be overwritten before any
  // callback.
  const vec2 previous = value_;
  value_ = v;

  const std::int64_t frame = input::inputFrame();
  const bool nowPressed = bestMag >= kPressPoint;
  // Tracked for all kinds and apart from active_: a Vector2 of length 0.3 is active but not
  // pressed.
  if (nowPressed != pressed_) {
    pressed_ = nowPressed;
    (nowPressed ? pressFrame_ : releaseFrame_) = frame;
  }

  // Handlers may disable the action: each later callback checks that it is still on.
  if (kind_ == ActionKind::Button) {
    if (!active_ && nowPressed) {
      // Set before the callback so that a disable() made inside started finds the action active
      // and raises canceled itself; performed is then skipped.
      active_ = true;
      raise(started, control, ActionPhase::Started);
      if (enabled_) raise(performed, control, ActionPhase::Performed);
    } else if (active_ && !nowPressed) {
      active_ = false;
      raise(canceled, control, ActionPhase::Canceled);
    }
    // A Button moving from 0.6 to 0.9 updates its value but raises nothing, as it has no change
    // phase.
    return;
  }
  // These kinds use any non-zero magnitude, not the press point. The values 0, 0.3, 0.3, 0.4, 0
  // raise started and performed, then nothing, then performed, then canceled.
  const bool nonZero = bestMag > 0.f;
  if (!active_ && nonZero) {
    active_ = true;
    raise(started, control, ActionPhase::Started);
    if (enabled_) raise(performed, control, ActionPhase::Performed);
  } else if (active_ && nonZero && v != previous) {
    raise(performed, control, ActionPhase::Performed);
  } else if (active_ && !nonZero) {
    active_ = false;
    // value_ is already zero here, whereas a Button's canceled carries what is left, such as 0.3.
    raise(canceled, control, ActionPhase::Canceled);
  }
}

// ---------------- access for the input system ----------------

namespace input::detail {
// ActionAccess is a friend of InputAction, so the input system reaches these private methods
// without making them public.
void ActionAccess::control(InputAction& a, const std::string& base, const std::string& path) {
  a.onControl(base, path);
}
void ActionAccess::injected(InputAction& a, vec2 value, bool twoD) { a.onInjected(value, twoD); }
void ActionAccess::rest(InputAction& a) { a.rest(); }
}  // namespace input::detail

// ---------------- InputActionMap ----------------

InputAction* InputActionMap::find(std::string_view actionName) const {
  for (auto& a : actions_)
    if (equalsIgnoreCase(a->name(), actionName)) return a.get();
  return nullptr;
}

// Does not look for duplicates; find() would return the first of them. The returned reference
// survives later additions because the vector holds pointers, and the action keeps `this` as its
// map.
InputAction& InputActionMap::addAction(std::string name, ActionKind kind) {
  actions_.push_back(std::make_unique<InputAction>(std::move(name), kind, this));
  return *actions_.back();
}

void InputActionMap::enable() {
  for (auto& a : actions_) a->enable();
}
void InputActionMap::disable() {
  for (auto& a : actions_) a->disable();
}
bool InputActionMap::enabled() const {
  for (auto& a : actions_)
    if (a->enabled()) return true;
  return false;
}

// ---------------- InputActionAsset ----------------

// No disable() here: at teardown the handlers' owners may be gone. Each action unregisters as it dies.
InputActionAsset::~InputActionAsset() = default;

InputAction* InputActionAsset::find(std::string_view name) const {
  const auto slash = name.find('/');
  // "Player/Jump" is tried first as action "Jump" in map "Player". If that fails, the whole text,
  // slash included, is looked up as an action name in every map.
  if (slash != std::string_view::npos) {
    if (InputActionMap* m = findMap(name.substr(0, slash)))
      if (InputAction* a = m->find(name.substr(slash + 1))) return a;
  }
  for (auto& m : maps_)
    if (InputAction* a = m->find(name)) return a;
  return nullptr;
}

InputActionMap* InputActionAsset::findMap(std::string_view name) const {
  for (auto& m : maps_)
    if (equalsIgnoreCase(m->name(), name)) return m.get();
  return nullptr;
}

InputActionMap& InputActionAsset::addMap(std::string name) {
  maps_.push_back(std::make_unique<InputActionMap>(std::move(name)));
  return *maps_.back();
}

void InputActionAsset::enable() {
  for (auto& m : maps_) m->enable();
}
void InputActionAsset::disable() {
  for (auto& m : maps_) m->disable();
}
bool InputActionAsset::enabled() const {
  for (auto& m : maps_)
    if (m->enabled()) return true;
  return false;
}

namespace {

// A binding path from JSON: a string that is a control path, or "" (unbound). Anything else is reported
// and leaves the slot unbound.
std::string readPath(const nlohmann::json& b, std::string_view key, LoadReport& r, bool required) {
  auto it = b.find(key);
  if (it == b.end()) {
    // A plain binding must have its path, but a composite may leave out parts, which stay unbound
    // without a report.
    if (required) r.error(key, "missing");
    return {};
  }
  if (!it->is_string()) {
    r.error(key, "expected a control path string");
    return {};
  }
  std::string p = it->get<std::string>();
  if (!p.empty() && !isValidControlPath(p)) {
    r.error(key, eng::format("'{0}' is not a control path like \"<Keyboard>/space\"; left unbound", p));
    return {};
  }
  return p;
}

void loadAction(const nlohmann::json& ja, InputActionMap& map, LoadReport& r) {
  if (!ja.is_object()) {
    r.error("", "expected an object");
    return;
  }
  auto name = ja.find("name");
  // The type test has to precede get<std::string>(), which throws on a value that is not a string.
  if (name == ja.end() || !name->is_string() || name->get<std::string>().empty()) {
    r.error("name", "missing or not a non-empty string; action skipped");
    return;
  }
  const std::string actionName = name->get<std::string>();
  // The look-up ignores ASCII case, so "jump" after "Jump" is a duplicate too; find() could not
  // have told them apart.
  if (map.find(actionName)) {
    r.error("name", eng::format("duplicate action '{0}' in map '{1}'; skipped", actionName, map.name()));
    return;
  }
  ActionKind kind = ActionKind::Button;
  if (auto k = ja.find("kind"); k != ja.end()) {
    // A kind that is not a string becomes empty text here and so ends in the error branch; a
    // missing kind means Button without a report.
    const std::string ks = k->is_string() ? k->get<std::string>() : std::string();
    if (ks == "Button") kind = ActionKind::Button;
    else if (ks == "Value") kind = ActionKind::Value;
    else if (ks == "Vector2") kind = ActionKind::Vector2;
    else r.error("kind", eng::format("'{0}' is not Button, Value or Vector2; using Button", k->dump()));
  }
  InputAction& a = map.addAction(actionName, kind);
  auto bindings = ja.find("bindings");
  if (bindings == ja.end()) return;
  if (!bindings->is_array()) {
    r.error("bindings", "expected an array");
    return;
  }
  for (std::size_t i = 0; i < bindings->size(); ++i) {
    FieldScope fs(r, eng::format("bindings[{0}]", i));
    const auto& jb = (*bindings)[i];
    if (!jb.is_object()) {
      r.error("", "expected an object; left unbound");
      // Holds the place of the bad entry so that the following bindings keep their array positions
      // as indices.
      a.addBinding({});
      continue;
    }
    // The key's presence decides: with "composite" there, a "path" in the same object is not read.
    if (auto c = jb.find("composite"); c != jb.end()) {
      if (!c->is_string() || c->get<std::string>() != "2DVector")
        r.error("composite", eng::format("{0} is not a known composite (2DVector); reading it as one", c->dump()));
      std::array<std::string, 4> parts;
      for (std::size_t k = 0; k < 4; ++k) parts[k] = readPath(jb, kPartNames[k], r, false);
      a.addCompositeBinding(std::move(parts[0]), std::move(parts[1]), std::move(parts[2]), std::move(parts[3]));
    } else {
      a.addBinding(readPath(jb, "path", r, true));
    }
  }
}

}  // namespace

// Problems are reported to r and loading goes on with the next entry where it can, so the asset
// may be partly filled.
std::unique_ptr<InputActionAsset> InputActionAsset::load(const nlohmann::json& j, LoadReport& r) {
  auto asset = std::make_unique<InputActionAsset>();
  if (!j.is_object()) {
    r.error("", "expected an object with \"maps\"");
    return asset;
  }
  auto maps = j.find("maps");
  if (maps == j.end() || !maps->is_array()) {
    r.error("maps", "missing or not an array");
    return asset;
  }
  for (std::size_t i = 0; i < maps->size(); ++i) {
    FieldScope fs(r, eng::format("maps[{0}]", i));
    const auto& jm = (*maps)[i];
    if (!jm.is_object()) {
      r.error("", "expected an object; skipped");
      continue;
    }
    auto name = jm.find("name");
    if (name == jm.end() || !name->is_string() || name->get<std::string>().empty()) {
      r.error("name", "missing or not a non-empty string; map skipped");
      continue;
    }
    if (asset->findMap(name->get<std::string>())) {
      r.error("name", eng::format("duplicate map '{0}'; skipped", name->get<std::string>()));
      continue;
    }
    InputActionMap& map = asset->addMap(name->get<std::string>());
    auto actions = jm.find("actions");
    // A map without actions is kept, so findMap() still finds it.
    if (actions == jm.end()) continue;
    if (!actions->is_array()) {
      r.error("actions", "expected an array");
      continue;
    }
    for (std::size_t k = 0; k < actions->size(); ++k) {
      FieldScope as(r, eng::format("actions[{0}]", k));
      loadAction((*actions)[k], map, r);
    }
  }
  return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::fromFile(const std::filesystem::path& file, LoadReport& r) {
  // A file name the caller has already set in the report is kept.
  if (r.file().empty()) r.setFile(file.string());
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.error("", "cannot open the file");
    return std::make_unique<InputActionAsset>();
  }
  std::stringstream text;
  text << in.rdbuf();
  // The false argument turns exceptions off; a syntax error comes back as a discarded value,
  // tested next.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) {
    r.error("", "not valid JSON");
    return std::make_unique<InputActionAsset>();
  }
  return load(j, r);
}

}  // namespace eng
