#pragma once
// Settings: named, typed values the player changes in the options screens, persisted in the preferences
// store under "settings/<id>" and pushed to the systems they control through connections.
//
// set(v, propagate) stores v (after the kind's checks) and, when it differs from the current value, raises
// `changed`; with propagate it also pushes v to the connection. A change reported by the connection comes
// back with propagate = false, so it does not echo. apply() pushes the current value whatever it is.
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/log.hpp"
#include "engine/core/prefs.hpp"
#include "engine/core/text.hpp"
#include "engine/settings/connection.hpp"

namespace eng {

class InputAction;

enum class SettingKind { Bool, Int, Float, String, Option, KeyBinding };
std::string_view settingKindName(SettingKind);

enum class LoadResult { Missing, Loaded, Rejected };

class Setting {
 public:
  virtual ~Setting() = default;
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

  const std::string& id() const { return id_; }
  bool active() const { return active_; }
  void setActive(bool a) { active_ = a; }
  Event<const Setting&> changed;

  virtual SettingKind kind() const = 0;
  virtual void apply() = 0;
  virtual void resetToDefault(bool propagate = true) = 0;

  // The preferences key: "settings/<id>".
  std::string prefsKey() const { return "settings/" + id_; }
  virtual void save(Prefs&) const = 0;
  // Missing keeps the value; a stored value of the wrong kind, non-finite or out of range is Rejected:
  // one log line, and the value goes back to the default.
  virtual LoadResult load(Prefs&) = 0;

 protected:
  explicit Setting(std::string id) : id_(std::move(id)) {}

 private:
  std::string id_;
  bool active_ = true;
};

template <class T>
class TypedSetting : public Setting {
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                    std::is_same_v<T, std::string>,
                "settings hold bool, int, float or std::string");

 public:
  TypedSetting(std::string id, T def) : Setting(std::move(id)), value_(def), default_(std::move(def)) {}
  ~TypedSetting() override { disconnect(); }

  T get() const { return value_; }
  const T& defaultValue() const { return default_; }

  void set(T v, bool propagate = true) {
    if (!sanitize(v)) return;
    if (v == value_) return;
    value_ = std::move(v);
    valueChanged();
    if (propagate && connection_) connection_->set(value_);
    changed.raise(*this);
  }
  void apply() override {
    if (connection_) connection_->set(value_);
  }
  void resetToDefault(bool propagate = true) override { set(default_, propagate); }

  // Shares the connection and listens to its changes; pushes nothing (call apply, or pull).
  void setConnection(std::shared_ptr<Connection<T>> c) {
    disconnect();
    connection_ = std::move(c);
    if (connection_) connection_->changed.subscribe(*this, &TypedSetting::fromConnection);
  }
  // Binds to an asset's connection; false with a log line when it has none of this value type.
  bool connect(ConnectionAsset& asset) {
    auto c = asset.connectionAs<T>();
    if (!c) {
      log::warning("Settings: '{0}': the connection asset '{1}' has no connection of this setting's kind", id(),
                   asset.assetId());
      return false;
    }
    setConnection(std::move(c));
    return true;
  }
  void disconnect() {
    if (connection_) connection_->changed.unsubscribe(*this, &TypedSetting::fromConnection);
    connection_.reset();
  }
  Connection<T>* connection() const { return connection_.get(); }
  // Takes the connection's current value, without pushing it back.
  void pull() {
    if (connection_) set(connection_->get(), false);
  }

  SettingKind kind() const override {
    if constexpr (std::is_same_v<T, bool>) return SettingKind::Bool;
    else if constexpr (std::is_same_v<T, int>) return SettingKind::Int;
    else if constexpr (std::is_same_v<T, float>) return SettingKind::Float;
    else return SettingKind::String;
  }

  void save(Prefs& p) const override {
    if constexpr (std::is_same_v<T, bool>) p.setInt(prefsKey(), value_ ? 1 : 0);
    else if constexpr (std::is_same_v<T, int>) p.setInt(prefsKey(), value_);
    else if constexpr (std::is_same_v<T, float>) p.setFloat(prefsKey(), value_);
    else p.setString(prefsKey(), value_);
  }

  LoadResult load(Prefs& p) override {
    const std::string key = prefsKey();
    if (!p.hasKey(key)) return LoadResult::Missing;
    T v{};
    std::string why;
    bool ok = false;
    if constexpr (std::is_same_v<T, bool>) {
      const int i = p.getInt(key, INT_MIN);
      ok = i == 0 || i == 1;
      v = i == 1;
      if (!ok) why = "not 0 or 1";
    } else if constexpr (std::is_same_v<T, int>) {
      v = p.getInt(key, INT_MIN);
      ok = v != INT_MIN;
      if (!ok) why = "not a whole number";
    } else if constexpr (std::is_same_v<T, float>) {
      v = p.getFloat(key, NAN);
      if (!std::isfinite(v)) {
        // A hand-edited file may hold a whole number.
        const int i = p.getInt(key, INT_MIN);
        if (i != INT_MIN) v = static_cast<float>(i);
      }
      ok = std::isfinite(v);
      if (!ok) why = "not a finite number";
    } else {
      static const std::string kAbsent("\x01");
      v = p.getString(key, kAbsent);
      ok = v != kAbsent;
      if (!ok) why = "not text";
    }
    if (ok) ok = storedValid(v, why);
    if (!ok) {
      log::warning("Settings: preference '{0}' is {1}; keeping the default", key, why);
      set(default_);
      return LoadResult::Rejected;
    }
    set(std::move(v));
    return LoadResult::Loaded;
  }

 protected:
  // For kinds whose starting value is not the default (a binding already rebound).
  TypedSetting(std::string id, T def, T initial)
      : Setting(std::move(id)), value_(std::move(initial)), default_(std::move(def)) {}
  // Checks a value before set stores it: may adjust it (clamp) or refuse it (false, logged).
  virtual bool sanitize(T& v) const {
    if constexpr (std::is_same_v<T, float>) {
      if (!std::isfinite(v)) {
        log::warning("Settings: '{0}': ignoring a non-finite value", id());
        return false;
      }
    }
    (void)v;
    return true;
  }
  // Checks a value read from the preferences; false (with the reason) rejects it.
  virtual bool storedValid(const T&, std::string&) const { return true; }
  // After the value changed, before the connection push and the changed event.
  virtual void valueChanged() {}

 private:
  void fromConnection(T v) { set(std::move(v), false); }
  T value_;
  T default_;
  std::shared_ptr<Connection<T>> connection_;
};

// A float with an optional range; set clamps into it.
class FloatSetting : public TypedSetting<float> {
 public:
  FloatSetting(std::string id, float def, float min = -FLT_MAX, float max = FLT_MAX);
  float min() const { return min_; }
  float max() const { return max_; }

 protected:
  bool sanitize(float& v) const override;

 private:
  float min_, max_;
};

// An index into a list of labels (a dropdown). set clamps into [0, count - 1]; a stored index out of range
// is rejected by load.
class OptionSetting : public TypedSetting<int> {
 public:
  OptionSetting(std::string id, int def, std::vector<std::string> labels);
  std::span<const std::string> labels() const { return labels_; }
  int optionCount() const { return static_cast<int>(labels_.size()); }
  std::string label() const;   // of the current index; empty with no labels
  SettingKind kind() const override { return SettingKind::Option; }

 protected:
  bool sanitize(int& v) const override;
  bool storedValid(const int& v, std::string& why) const override;

 private:
  std::vector<std::string> labels_;
};

// The control path of one action binding (rebinding). Its connection rebinds the action; every change is
// written to the preferences store at once and saved, so a rebind survives a crash.
class KeyBindingSetting : public TypedSetting<std::string> {
 public:
  // Starts at the binding's effective path; the default is its path from the action asset.
  KeyBindingSetting(std::string id, InputAction* action, int bindingIndex);
  InputAction* action() const;   // null when there is none or it is gone
  int bindingIndex() const { return index_; }
  SettingKind kind() const override { return SettingKind::KeyBinding; }

 protected:
  bool sanitize(std::string& v) const override;
  bool storedValid(const std::string& v, std::string& why) const override;
  void valueChanged() override;

 private:
  int index_;
};

}  // namespace eng
