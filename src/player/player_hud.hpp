#pragma once
// What the player's parts show on the HUD (VKLPlayerUI). The HUD claims the slot when it wakes (execution
// order -10, so before the player manager spawns the player); every caller tolerates there being none.
#include <string>
#include <string_view>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/tween/ease.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"

namespace holdout {

class IPlayerHud {
 public:
  virtual ~IPlayerHud() = default;

  // The stat bars: SetValue jumps, TweenValue eases; values are normalized (0 to 1 at full).
  virtual void SetHealthBarValue(float normalized) = 0;
  virtual void TweenHealthBarValue(float normalized) = 0;
  virtual void SetStaminaBarValue(float normalized) = 0;
  virtual void TweenStaminaBarValue(float normalized) = 0;
  virtual void PulseBlood() = 0;
  virtual void DespawnPerkUI(const std::string& perkName) = 0;
  virtual void UpdatePointsText(int points) = 0;

  // The live HUD, or null. A HUD claims it in awake: `if (!IPlayerHud::Slot().claim(*this)) { ... }`.
  static eng::InstanceSlot<IPlayerHud>& Slot();
  static IPlayerHud* Instance() { return Slot().get(); }
};

// The HUD's weapon half, which the gun in hand writes.
class IWeaponHud {
 public:
  virtual ~IWeaponHud() = default;
  virtual void UpdateAmmoText(int bulletsLeft, int reserve) = 0;
  virtual void UpdateFireModeText(std::string_view modeName) = 0;
};

// The live HUD's weapon half, or null.
IWeaponHud* WeaponHud();

// An owned perk's icon under the HUD's perk holder; the perk machine's icon component implements it.
class IPerkIcon {
 public:
  virtual ~IPerkIcon() = default;
  virtual const std::string& PerkName() const = 0;
};

// A two-layer bar: the main fill follows the value quickly, the trailing fill catches up afterwards and so
// shows for a moment how much was lost. Both fills are filled images; their tweens belong to their objects.
struct UIStatBar {
  eng::Ref<eng::ui::Image> mainSlider;
  eng::Ease mainEaseType = eng::Ease::NotUsed;
  float mainSliderTweenSpeed = 0.15f;
  eng::Ref<eng::ui::Image> tweenSlider;
  eng::Ease tweenEaseType = eng::Ease::NotUsed;
  float tweenSliderTweenSpeed = 0.5f;

  // Both fills at once. While a TweenValue is in flight its fills are left to it: the vitals set the bars
  // every frame, and writing over a running tween would make the eased drop and the trailing fill invisible.
  void SetValue(float value);
  // Cancels the bar's running tweens, eases the main fill to the value, then the trailing fill.
  void TweenValue(float value);

  static void describe(eng::Fields<UIStatBar>& f);
};

// The level's HUD canvas: points, ammunition, fire mode, the interaction prompt, the stat bars, the
// throwable counter, the perk and power-up icon holders and two full-screen flashes. It only shows what it
// is told; it holds no game state. Every reference is optional: a missing widget is skipped.
class VKLPlayerUI : public eng::Component, public IPlayerHud, public IWeaponHud {
 public:
  static constexpr int kExecutionOrder = -10;
  static constexpr float kFlashAlpha = 0.5f;
  static constexpr float kFlashSeconds = 0.75f;

  // The live HUD, or null.
  static VKLPlayerUI* Get() { return dynamic_cast<VKLPlayerUI*>(IPlayerHud::Instance()); }

  // ---- IPlayerHud ----
  void SetHealthBarValue(float normalized) override { healthBar.SetValue(normalized); }
  void TweenHealthBarValue(float normalized) override { healthBar.TweenValue(normalized); }
  void SetStaminaBarValue(float normalized) override { staminaBar.SetValue(normalized); }
  void TweenStaminaBarValue(float normalized) override { staminaBar.TweenValue(normalized); }
  void PulseBlood() override { Flash(bloodScreen.get()); }
  // The first live icon under the perk holder, in child order, whose perk name equals the name goes back
  // to the pool (destroyed when the pool did not make it). Icons already despawned are skipped.
  void DespawnPerkUI(const std::string& perkName) override;
  void UpdatePointsText(int points) override;   // "$1250", "$-10"

  // ---- IWeaponHud ----
  void UpdateAmmoText(int bulletsLeft, int reserve) override;   // "30 / 120"
  void UpdateFireModeText(std::string_view modeName) override;

  // ---- the rest of the HUD ----
  void PulseVignette() { Flash(vignetteScreen.get()); }
  void SetInteractionText(std::string text);
  void SetInteractionTextSpriteAsset(const eng::ui::SpriteSet* sprites);
  void EnableInteractionText();
  void DisableInteractionText();
  // Clears the throwable counter, then shows `count` icons of the template with this sprite.
  void UpdateThrowables(const eng::ui::Sprite* icon, int count);

  UIStatBar& HealthBar() { return healthBar; }
  UIStatBar& StaminaBar() { return staminaBar; }
  eng::Transform* PerkUIHolder() const { return perkUIHolder.get(); }
  eng::Transform* PowerupUIHolder() const { return powerupUIHolder.get(); }

  void awake() override;
  void onDestroy() override;

  static void describe(eng::Fields<VKLPlayerUI>& f);

  eng::Ref<eng::ui::Text> pointsText;
  eng::Ref<eng::ui::Text> interactionText;
  eng::Ref<eng::ui::Text> ammoText;
  eng::Ref<eng::ui::Text> fireModeText;
  UIStatBar staminaBar;
  UIStatBar healthBar;
  eng::Ref<eng::ui::CanvasGroup> vignetteScreen;
  eng::Ref<eng::ui::CanvasGroup> bloodScreen;
  eng::Ref<eng::Transform> perkUIHolder;
  eng::Ref<eng::Transform> powerupUIHolder;
  eng::Ref<eng::Transform> throwableUIHolder;
  eng::TemplateRef throwableUIPrefab;

 private:
  void Flash(eng::ui::CanvasGroup* group);
  bool claimed_ = false;
};

}  // namespace holdout
