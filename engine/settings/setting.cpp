/*
 * Implements the float, option and key-binding settings through the hooks that TypedSetting's set
 * and load call. A value read from preferences must first pass storedValid, then goes through set,
 * where sanitize may clamp or refuse it. Only a value that differs from the current one reaches
 * valueChanged, then the connection, then the changed event. The float and option constructors
 * clamp the default themselves, since the base constructor stores it unchecked.
 */
#include "engine/settings/setting.hpp"

#include <algorithm>

#include "engine/input/action.hpp"
#include "engine/input/control_path.hpp"

namespace eng {

std::string_view settingKindName(SettingKind k) {
  switch (k) {
    case SettingKind::Bool: return "Bool";
    case SettingKind::Int: return "Int";
    case SettingKind::Float: return "Float";
    case SettingKind::String: return "String";
    case SettingKind::Option: return "Option";
    case SettingKind::KeyBinding: return "KeyBinding";
  }
  return "Bool";
}

// ---------------- FloatSetting ----------------

namespace {
float clampDefault(float def, float lo, float hi) {
  // Comparisons with NaN are false, so std::clamp would let one through; it is replaced here
  // first.
  if (!std::isfinite(def)) return std::isfinite(lo) ? lo : 0.f;
  return std::clamp(def, lo, hi);
}
}  // namespace

// Bounds given in reverse are swapped: min 10 and max 0 give the range 0 to 10, and a default of
// 12 becomes 10.
FloatSetting::FloatSetting(std::string id, float def, float min, float max)
    : TypedSetting<float>(std::move(id), clampDefault(def, std::min(min, max), std::max(min, max))),
      min_(std::isfinite(min) ? std::min(min, max) : -FLT_MAX),
      max_(std::isfinite(max) ? std::max(min, max) : FLT_MAX) {}

bool FloatSetting::sanitize(float& v) const {
  if (!TypedSetting<float>::sanitize(v)) return false;
  v = std::clamp(v, min_, max_);
  return true;
}

// ---------------- OptionSetting ----------------

namespace {
int clampIndex(int v, std::size_t count) {
  // With no labels the upper bound would be -1, below the lower one, which std::clamp does not
  // allow.
  if (count == 0) return 0;
  return std::clamp(v, 0, static_cast<int>(count) - 1);
}
}  // namespace

// The base reads the label count before labels is moved away, so the body must use labels_. A
// default of 5 with three labels becomes 2.
OptionSetting::OptionSetting(std::string id, int def, std::vector<std::string> labels)
    : TypedSetting<int>(std::move(id), clampIndex(def, labels.size())), labels_(std::move(labels)) {
  if (clampIndex(def, labels_.size()) != def)
    log::warning("Settings: option '{0}': default {1} is outside its {2} labels; using {3}", this->id(), def,
                 labels_.size(), clampIndex(def, labels_.size()));
}

std::string OptionSetting::label() const {
  const int i = get();
  return i >= 0 && i < optionCount() ? labels_[static_cast<std::size_t>(i)] : std::string();
}

bool OptionSetting::sanitize(int& v) const {
  const int c = clampIndex(v, labels_.size());
  if (c != v) log::warning("Settings: option '{0}': index {1} is out of range; using {2}", id(), v, c);
  v = c;
  return true;
}

// Stricter than sanitize: with three labels set(7) stores 2, but a 7 found in preferences sends
// load back to the default.
bool OptionSetting::storedValid(const int& v, std::string& why) const {
  if (v >= 0 && v < optionCount()) return true;
  why = eng::format("index {0}, outside 0..{1}", v, optionCount() - 1);
  return false;
}

// ---------------- KeyBindingSetting ----------------

namespace {
std::shared_ptr<Connection<std::string>> bindingConnection(InputAction* action, int index) {
  if (!action) return nullptr;
  return std::make_shared<InputBindingConnection>(*action, index);
}
std::string pathOf(InputAction* action, int index, bool effective) {
  if (!action || index < 0 || index >= action->bindingCount() || action->isComposite(index)) return {};
  return effective ? action->effectivePath(index) : action->defaultPath(index);
}
}  // namespace

KeyBindingSetting::KeyBindingSetting(std::string id, InputAction* action, int bindingIndex)
    : TypedSetting<std::string>(std::move(id), pathOf(action, bindingIndex, false),
                                pathOf(action, bindingIndex, true)),
      index_(bindingIndex) {
  if (!action)
    log::warning("Settings: key binding '{0}' has no action; it only stores its path", this->id());
  else if (bindingIndex < 0 || bindingIndex >= action->bindingCount() || action->isComposite(bindingIndex))
    log::warning("Settings: key binding '{0}': action '{1}' has no plain binding {2}", this->id(),
                 action->fullName(), bindingIndex);
  setConnection(bindingConnection(action, bindingIndex));
}

InputAction* KeyBindingSetting::action() const {
  // The connection can be replaced by one of another type, or by none; the cast then gives null.
  auto* c = dynamic_cast<InputBindingConnection*>(connection());
  return c ? c->action() : nullptr;
}

bool KeyBindingSetting::sanitize(std::string& v) const {
  if (v.empty() || isValidControlPath(v)) return true;
  log::warning("Settings: key binding '{0}': '{1}' is not a control path; ignored", id(), v);
  return false;
}

bool KeyBindingSetting::storedValid(const std::string& v, std::string& why) const {
  if (v.empty() || isValidControlPath(v)) return true;
  why = eng::format("'{0}', not a control path", v);
  return false;
}

// Called by set before the connection push, so the new path is in the store before the action is
// rebound. Changes reported by the connection are saved too.
void KeyBindingSetting::valueChanged() {
  Prefs& p = prefs();
  p.setString(prefsKey(), get());
  p.save();
}

}  // namespace eng
