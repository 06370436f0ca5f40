#include "engine/settings/settings_collection.hpp"

#include "engine/core/log.hpp"

namespace eng {

namespace {
SettingsCollection* gGlobal = nullptr;
}

SettingsCollection* globalSettings() { return gGlobal; }
void setGlobalSettings(SettingsCollection* c) { gGlobal = c; }

SettingsCollection::~SettingsCollection() {
  // Another collection may have become the global one since, and that pointer must stay.
  if (gGlobal == this) gGlobal = nullptr;
}

// S must be the type that make builds and that reports this kind, because the downcasts rest on
// the kind check alone. Settings are held by unique_ptr, so the returned references survive growth
// of the vectors.
template <class S, class Make>
S& SettingsCollection::getOrCreate(std::string_view id, SettingKind kind, Make make) {
  if (id.empty()) {
    log::error("Settings: a {0} setting with an empty id; returning an unsaved stand-in", settingKindName(kind));
    standIns_.push_back(make(std::string()));
    return static_cast<S&>(*standIns_.back());
  }
  if (Setting* s = find(id)) {
    if (s->kind() == kind) return static_cast<S&>(*s);
    log::error("Settings: '{0}' is a {1} setting, asked for as {2}; returning an unsaved stand-in", id,
               settingKindName(s->kind()), settingKindName(kind));
    standIns_.push_back(make(std::string(id)));
    return static_cast<S&>(*standIns_.back());
  }
  settings_.push_back(make(std::string(id)));
  return static_cast<S&>(*settings_.back());
}

TypedSetting<bool>& SettingsCollection::getOrCreateBool(std::string_view id, bool def) {
  return getOrCreate<TypedSetting<bool>>(
      id, SettingKind::Bool, [&](std::string i) { return std::make_unique<TypedSetting<bool>>(std::move(i), def); });
}

FloatSetting& SettingsCollection::getOrCreateFloat(std::string_view id, float def, float min, float max) {
  return getOrCreate<FloatSetting>(id, SettingKind::Float, [&](std::string i) {
    return std::make_unique<FloatSetting>(std::move(i), def, min, max);
  });
}

TypedSetting<std::string>& SettingsCollection::getOrCreateString(std::string_view id, std::string def) {
  return getOrCreate<TypedSetting<std::string>>(id, SettingKind::String, [&](std::string i) {
    return std::make_unique<TypedSetting<std::string>>(std::move(i), def);
  });
}

OptionSetting& SettingsCollection::getOrCreateOption(std::string_view id, int def, std::vector<std::string> labels) {
  return getOrCreate<OptionSetting>(id, SettingKind::Option, [&](std::string i) {
    return std::make_unique<OptionSetting>(std::move(i), def, labels);
  });
}

KeyBindingSetting& SettingsCollection::getOrCreateKeyBinding(std::string_view id, InputAction* action,
                                                             int bindingIndex) {
  return getOrCreate<KeyBindingSetting>(id, SettingKind::KeyBinding, [&](std::string i) {
    return std::make_unique<KeyBindingSetting>(std::move(i), action, bindingIndex);
  });
}

// A linear scan; getOrCreate calls it before adding, which keeps ids unique in settings_.
Setting* SettingsCollection::find(std::string_view id) {
  for (auto& s : settings_)
    if (s->id() == id) return s.get();
  return nullptr;
}

const Setting* SettingsCollection::find(std::string_view id) const {
  return const_cast<SettingsCollection*>(this)->find(id);
}

bool SettingsCollection::hasActive(std::string_view id) const {
  const Setting* s = find(id);
  return s && s->active();
}

void SettingsCollection::saveAll() {
  Prefs& p = prefs();
  for (auto& s : settings_) s->save(p);
  if (!p.save()) log::warning("Settings: the preferences could not be saved");
}

void SettingsCollection::loadAll() {
  Prefs& p = prefs();
  // A load may run handlers that add settings; index so that new ones are read too.
  for (std::size_t i = 0; i < settings_.size(); ++i) settings_[i]->load(p);
}

void SettingsCollection::applyAll() {
  // Indexed as in loadAll, since pushing to a connection may run code that adds settings and
  // reallocates the vector.
  for (std::size_t i = 0; i < settings_.size(); ++i) settings_[i]->apply();
}

}  // namespace eng
