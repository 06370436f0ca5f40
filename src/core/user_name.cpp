/*
 * Reads the setting afresh on each call, so a changed name shows at the next one.
 */
#include "core/user_name.hpp"

#include "engine/settings/settings_collection.hpp"

namespace holdout {

std::string CurrentUsername() {
  eng::SettingsCollection* settings = eng::globalSettings();
  if (!settings) return kDefaultUsername;
  // A missing setting or one of another type fails the cast and gives the default.
  if (auto* text = dynamic_cast<eng::TypedSetting<std::string>*>(settings->find("username"))) return text->get();
  return kDefaultUsername;
}

}  // namespace holdout
