/*
 * Turns user settings into look multipliers at the moment of the read. Each sensitivity getter
 * goes through SettingMultiplier, which asks IsAiming which of two rows applies and settings()
 * which collection holds it; the result scales the base class's value or, for touch, a number
 * stored here. The hub, wired in the data, found in awake or given by SetPlayer, is the link to
 * the held item, and without it the plain rows apply.
 */
#include "player/player_look.hpp"

#include <cmath>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/settings/settings_collection.hpp"
#include "player/player_equipable.hpp"
#include "player/player_hub.hpp"
#include "player/player_inventory.hpp"

namespace holdout {

void VKLPlayerLook::describe(eng::Fields<VKLPlayerLook>& f) {
  eng::LookBase::describe(f);
  f.field("settingsProvider", &VKLPlayerLook::settingsProvider);
  f.field("player", &VKLPlayerLook::player);
  f.field("mobileHorizontalSensitivity", &VKLPlayerLook::mobileHorizontalSensitivity_)
      .oldKey("mobileHorizontalSenstivity");
  f.field("mobileVerticalSensitivity", &VKLPlayerLook::mobileVerticalSensitivity_)
      .oldKey("mobileVerticalSenstivity");
}

void VKLPlayerLook::awake() {
  // A hub already wired or set is kept; the search fills an empty reference only.
  if (!player) player = eng::Ref<IPlayerHub>(FindPlayerHub(*this));
}

void VKLPlayerLook::SetPlayer(IPlayerHub* hub) { player = eng::Ref<IPlayerHub>(hub); }

// The global collection stands in only while there is no provider. A provider whose collection is
// null yields null, and the multiplier is then 1.
eng::SettingsCollection* VKLPlayerLook::settings() const {
  if (eng::SettingsProvider* p = settingsProvider.get()) return p->collection();
  return eng::globalSettings();
}

bool VKLPlayerLook::IsAiming() const {
  IPlayerHub* hub = player.get();
  VKLPlayerInventory* inventory = hub ? hub->GetInventory() : nullptr;
  VKLPlayerEquipable* item = inventory ? inventory->GetCurrentEquipable() : nullptr;
  return item && item->IsAiming();
}

float VKLPlayerLook::SettingMultiplier(std::string_view lookId, std::string_view aimId) const {
  eng::SettingsCollection* collection = settings();
  if (!collection) return kMissingSettingValue;
  const std::string_view id = IsAiming() ? aimId : lookId;
  eng::Setting* found = collection->find(id);
  // Only the row asked for is created, so the aimed row appears on the first read made while
  // aiming.
  if (!found) return collection->getOrCreateFloat(id, kMissingSettingValue).get();
  if (auto* f = dynamic_cast<eng::TypedSetting<float>*>(found)) return f->get();
  // Asking the collection again would make a new stand-in on every read: say it once and look at 1.
  eng::log::warnOnce(std::string("VKLPlayerLook.settingKind:") + std::string(id),
                     "VKLPlayerLook: the setting '{0}' is not a number; looking at sensitivity 1", id);
  return kMissingSettingValue;
}

float VKLPlayerLook::mouseHorizontalSensitivity() const {
  return SettingMultiplier("lookSensitivity", "aimSensitivity") * eng::LookBase::mouseHorizontalSensitivity();
}

float VKLPlayerLook::mouseVerticalSensitivity() const {
  return SettingMultiplier("lookSensitivity", "aimSensitivity") * eng::LookBase::mouseVerticalSensitivity();
}

float VKLPlayerLook::controllerHorizontalSensitivity() const {
  return SettingMultiplier("lookSensitivityGamepad", "aimSensitivityGamepad") *
         eng::LookBase::controllerHorizontalSensitivity();
}

float VKLPlayerLook::controllerVerticalSensitivity() const {
  return SettingMultiplier("lookSensitivityGamepad", "aimSensitivityGamepad") *
         eng::LookBase::controllerVerticalSensitivity();
}

float VKLPlayerLook::MobileHorizontalSensitivity() const {
  // Touch has no base value, so the stored field takes its place: a setting of 1.5 and a field of
  // 2 give 3.
  return SettingMultiplier("lookSensitivityMobile", "aimSensitivityMobile") * mobileHorizontalSensitivity_;
}

float VKLPlayerLook::MobileVerticalSensitivity() const {
  return SettingMultiplier("lookSensitivityMobile", "aimSensitivityMobile") * mobileVerticalSensitivity_;
}

void VKLPlayerLook::SetMobileHorizontalSensitivity(float v) {
  // A NaN or infinity would pass through the product into the yaw input, so the previous value
  // stays. Zero and negative values are accepted.
  if (!std::isfinite(v)) {
    eng::log::warning("VKLPlayerLook: '{0}' ignores a non-finite touch sensitivity", path());
    return;
  }
  mobileHorizontalSensitivity_ = v;
}

void VKLPlayerLook::SetMobileVerticalSensitivity(float v) {
  if (!std::isfinite(v)) {
    eng::log::warning("VKLPlayerLook: '{0}' ignores a non-finite touch sensitivity", path());
    return;
  }
  mobileVerticalSensitivity_ = v;
}

}  // namespace holdout
