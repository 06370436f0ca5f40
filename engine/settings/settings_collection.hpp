#pragma once
// A named set of settings, persisted together through the preferences store (eng::prefs()), each under
// "settings/<id>". Settings live as long as the collection; references to them stay valid.
#include <cfloat>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/settings/setting.hpp"

namespace eng {

class SettingsCollection : public Asset {
 public:
  SettingsCollection() = default;
  ~SettingsCollection() override;   // clears the global pointer when it is this
  SettingsCollection(const SettingsCollection&) = delete;
  SettingsCollection& operator=(const SettingsCollection&) = delete;

  // Returns the setting with this id, creating it with the default when absent (an existing setting keeps
  // its value, default and labels). An id already used by another kind, or an empty id, logs an error and
  // returns a stand-in that is never saved, so callers never crash.
  TypedSetting<bool>& getOrCreateBool(std::string_view id, bool def);
  FloatSetting& getOrCreateFloat(std::string_view id, float def, float min = -FLT_MAX, float max = FLT_MAX);
  TypedSetting<std::string>& getOrCreateString(std::string_view id, std::string def);
  OptionSetting& getOrCreateOption(std::string_view id, int def, std::vector<std::string> labels);
  // The default is the binding's path in the action asset; the value starts at its effective path.
  KeyBindingSetting& getOrCreateKeyBinding(std::string_view id, InputAction* action, int bindingIndex);

  Setting* find(std::string_view id);
  const Setting* find(std::string_view id) const;
  bool exists(std::string_view id) const { return find(id) != nullptr; }
  bool hasActive(std::string_view id) const;
  const std::vector<std::unique_ptr<Setting>>& settings() const { return settings_; }

  // Writes every setting to the store, then saves the store.
  void saveAll();
  // Reads every setting that has a stored value, checked (see Setting::load), pushing each change to its
  // connection.
  void loadAll();
  // Pushes every current value to its connection.
  void applyAll();

 private:
  template <class S, class Make>
  S& getOrCreate(std::string_view id, SettingKind kind, Make make);
  std::vector<std::unique_ptr<Setting>> settings_;
  std::vector<std::unique_ptr<Setting>> standIns_;
};

// Null until the bootstrap scene (or a test) sets it.
SettingsCollection* globalSettings();
void setGlobalSettings(SettingsCollection*);

}  // namespace eng
