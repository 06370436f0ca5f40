#pragma once
// Components that put settings on screen. The widget side of SettingRow (toggle, slider, dropdown, text
// field) comes with the UI; the fields are here so scenes can name them already.
#include <string>

#include "engine/core/object.hpp"
#include "engine/settings/settings_collection.hpp"

namespace eng {

// Gives the rows under it a collection: its own when set, else the global one.
class SettingsProvider : public Component {
 public:
  SettingsCollection* collection() const { return collection_ ? collection_ : globalSettings(); }
  void setCollection(SettingsCollection* c) { collection_ = c; }

 private:
  SettingsCollection* collection_ = nullptr;
};

class SettingRow : public Component {
 public:
  std::string settingId;
};

}  // namespace eng
