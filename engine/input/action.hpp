#pragma once
// Input actions: named game inputs ("Jump", "Move") bound to control paths, grouped in maps, loaded from
// JSON: {"maps": [{"name", "actions": [{"name", "kind", "bindings": [...]}]}]} where kind is "Button",
// "Value" (a float) or "Vector2", and a binding is {"path": "<Keyboard>/space"} or
// {"composite": "2DVector", "up": ..., "down": ..., "left": ..., "right": ...}.
//
// Phases. A Button presses when its value reaches 0.5 (started, then performed) and releases below 0.5
// (canceled). A Value or Vector2 action starts when its value leaves zero (started, then performed), fires
// performed on every later change, and canceled when the value returns to zero.
//
// Several bindings: each binding has a value and the one with the largest magnitude drives the action
// (the earlier binding on a tie). A 2DVector composite reads (right - left, up - down), scaled back to
// length 1 when longer (diagonals). Values injected with inject() count as one more binding.
//
// Actions only hear control changes while enabled; enable() starts at rest, without reading controls that
// are already held. Binding index is the position in "bindings"; by the game's convention index 0 is
// keyboard and mouse and index 1 the gamepad.
#include <array>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/event.hpp"
#include "engine/core/types.hpp"
#include "engine/input/control_path.hpp"

namespace eng {

class LoadReport;
class InputAction;
class InputActionMap;
namespace input::detail {
struct ActionAccess;
}

enum class ActionKind { Button, Value, Vector2 };
enum class ActionPhase { Disabled, Waiting, Started, Performed, Canceled };
std::string_view actionKindName(ActionKind);

struct ActionContext {
  InputAction* action = nullptr;
  std::string control;        // path of the control whose change caused the callback; empty for disable()
  ActionKind kind = ActionKind::Button;
  ActionPhase phase = ActionPhase::Waiting;   // Started, Performed or Canceled
  vec2 value{0.f};            // Button and Value: (value, 0)
  template <class T> T readValue() const;   // float, vec2 or bool, as InputAction::readValue
};

class InputAction {
 public:
  InputAction(std::string name, ActionKind kind, InputActionMap* map = nullptr);
  ~InputAction();
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  Event<const ActionContext&> started, performed, canceled;

  const std::string& name() const { return name_; }
  std::string fullName() const;   // "Map/Action"
  ActionKind kind() const { return kind_; }
  InputActionMap* map() const { return map_; }

  // float: the value (a Vector2 reads as its length); vec2: the value (Button, Value: (v, 0));
  // bool: isPressed(). Zero while disabled.
  template <class T> T readValue() const;
  bool isPressed() const { return pressed_; }          // magnitude >= 0.5
  bool wasPressedThisFrame() const;                    // crossed 0.5 upwards in this input frame
  bool wasReleasedThisFrame() const;                   // fell below 0.5 in this input frame
  ActionPhase phase() const;   // Disabled, Waiting, or Performed while actuated

  void enable();
  void disable();   // fires canceled when actuated, then rests
  bool enabled() const { return enabled_; }
  // Disables, drops every handler and refuses later enables.
  void dispose();
  bool disposed() const { return disposed_; }

  // ---- bindings ----
  int bindingCount() const { return static_cast<int>(bindings_.size()); }
  bool isComposite(int bindingIndex) const;
  // Paths of a plain binding; empty for a composite, an unbound binding or a bad index (logged).
  std::string effectivePath(int bindingIndex) const;
  std::string defaultPath(int bindingIndex) const;
  // Rebinding. An empty path leaves the binding unbound; a malformed path is refused with a log line.
  void overridePath(int bindingIndex, std::string path);
  void removeOverride(int bindingIndex);
  void removeAllOverrides();
  // Composite parts are "up", "down", "left" and "right".
  std::string effectivePartPath(int bindingIndex, std::string_view part) const;
  void overridePartPath(int bindingIndex, std::string_view part, std::string path);

  // Building in code (loaders and tests). Returns the new binding's index.
  int addBinding(std::string path);
  int addCompositeBinding(std::string up, std::string down, std::string left, std::string right);

  // Drives the action as if one more binding had fired with this value; inject(0) lets go. Queued like the
  // virtual device and processed in the input phase through the same phase logic. The script player uses
  // it for actions whose first binding is a composite.
  void inject(float value);
  void inject(vec2 value);

  // Lets queued work and connections find out whether the action still exists.
  std::weak_ptr<void> lifeToken() const { return life_; }

 private:
  friend struct input::detail::ActionAccess;
  struct Slot {
    std::string defaultPath;
    std::optional<std::string> override;
    ControlPath parsed;   // of the effective path
    const std::string& effective() const { return override ? *override : defaultPath; }
  };
  struct Binding {
    bool composite = false;
    Slot path;
    std::array<Slot, 4> parts;   // up, down, left, right
    vec2 value{0.f};
    bool twoD = false;
  };
  static void reparse(Slot&);
  bool checkIndex(int bindingIndex, const char* what) const;
  Slot* partSlot(int bindingIndex, std::string_view part, const char* what);
  bool references(const Binding&, const std::string& base) const;
  void evaluate(Binding&) const;
  // A control with this lower-cased base path changed; `control` is the path as written.
  void onControl(const std::string& base, const std::string& control);
  void onInjected(vec2 value, bool twoD);
  void resolve(const std::string& control);
  void rest();
  void raise(const Event<const ActionContext&>& e, const std::string& control, ActionPhase phase);
  void rebound(int bindingIndex);

  std::string name_;
  ActionKind kind_;
  InputActionMap* map_;
  std::vector<Binding> bindings_;
  vec2 injected_{0.f};
  bool injectedTwoD_ = false;
  vec2 value_{0.f};
  bool active_ = false;    // Value/Vector2: non-zero; Button: pressed
  bool pressed_ = false;
  bool enabled_ = false;
  bool disposed_ = false;
  std::int64_t pressFrame_ = -1, releaseFrame_ = -1;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

template <> float InputAction::readValue<float>() const;
template <> vec2 InputAction::readValue<vec2>() const;
template <> bool InputAction::readValue<bool>() const;
template <> float ActionContext::readValue<float>() const;
template <> vec2 ActionContext::readValue<vec2>() const;
template <> bool ActionContext::readValue<bool>() const;

class InputActionMap {
 public:
  explicit InputActionMap(std::string name) : name_(std::move(name)) {}
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  InputAction* find(std::string_view actionName) const;   // ASCII case-insensitive; null when missing
  InputAction& addAction(std::string name, ActionKind kind);
  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
  void enable();
  void disable();
  bool enabled() const;   // any action enabled

 private:
  std::string name_;
  std::vector<std::unique_ptr<InputAction>> actions_;
};

class InputActionAsset : public Asset {
 public:
  InputActionAsset() = default;
  ~InputActionAsset() override;   // actions leave the input system without callbacks
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  // Never null: bad entries are reported and skipped (a bad binding path stays as an unbound binding, so
  // the indices of the others hold).
  static std::unique_ptr<InputActionAsset> load(const nlohmann::json& j, LoadReport& report);
  static std::unique_ptr<InputActionAsset> fromFile(const std::filesystem::path& file, LoadReport& report);

  // "Action" (the first map that has it) or "Map/Action"; ASCII case-insensitive; null when missing.
  InputAction* find(std::string_view name) const;
  InputActionMap* findMap(std::string_view name) const;
  InputActionMap& addMap(std::string name);
  const std::vector<std::unique_ptr<InputActionMap>>& maps() const { return maps_; }

  void enable();
  void disable();
  bool enabled() const;   // any action enabled

 private:
  std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace eng
