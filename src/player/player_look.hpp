#pragma once
// The player's look sensitivities: each one is the look base's own value times a user setting, with a
// separate setting while the held item is aimed, plus two touch sensitivities for the look pad. Read
// every frame by the character; nothing is cached, so a setting or aim change applies on the next read.
//
// Settings, read from the provider's collection (or the global one):
//   mouse       "lookSensitivity"         / aimed "aimSensitivity"
//   controller  "lookSensitivityGamepad"  / aimed "aimSensitivityGamepad"
//   touch       "lookSensitivityMobile"   / aimed "aimSensitivityMobile"
// A missing setting is created at 1, the neutral multiplier, so a fresh install looks at the base speed.
// With no settings at all the multiplier is 1 too. Nothing is clamped: a negative setting inverts.
#include <string_view>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/movement/look.hpp"
#include "engine/settings/setting_row.hpp"

namespace eng {
class SettingsCollection;
}

namespace holdout {

class IPlayerHub;

class VKLPlayerLook : public eng::LookBase {
 public:
  static constexpr float kMissingSettingValue = 1;

  float mouseHorizontalSensitivity() const override;
  float mouseVerticalSensitivity() const override;
  float controllerHorizontalSensitivity() const override;
  float controllerVerticalSensitivity() const override;

  float MobileHorizontalSensitivity() const;
  void SetMobileHorizontalSensitivity(float v);
  float MobileVerticalSensitivity() const;
  void SetMobileVerticalSensitivity(float v);

  // The held item reports aiming (false with no hub, inventory or item).
  bool IsAiming() const;
  // The multiplier of one row: the aimed or plain setting, created at 1 when missing.
  float SettingMultiplier(std::string_view lookId, std::string_view aimId) const;

  void SetPlayer(IPlayerHub* hub);
  void setSettingsProvider(eng::SettingsProvider* p) { settingsProvider = eng::Ref<eng::SettingsProvider>(p); }

  void awake() override;

  static void describe(eng::Fields<VKLPlayerLook>& f);

 private:
  eng::SettingsCollection* settings() const;

  eng::Ref<eng::SettingsProvider> settingsProvider;
  eng::Ref<IPlayerHub> player;
  float mobileHorizontalSensitivity_ = 1;
  float mobileVerticalSensitivity_ = 1;
};

}  // namespace holdout
