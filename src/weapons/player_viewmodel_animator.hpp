#pragma once
// VKLPlayerViewmodelAnimator: drives the first-person arms' layered animator. Every frame it writes the
// locomotion and aiming parameters from the character and the held item; the weapons, the inventory, the
// vitals and the stations call one operation per arm action. Actions that take the left hand off the item
// release it through the arm kinematics for their time.
//
// Layers: the base layer (locomotion, "Die"), "Layer Holster" ("Holster", "Unholster"), "Layer Actions"
// (the reloads), "Layer Overlay" ("Fire", "Bolt Action") and the one-handed actions on both
// "Layer Actions Arm Left" and "Layer Actions Arm Right". A missing layer makes its plays do nothing.
//
// "Reloading" is raised by the reload actions and lowered once the held item is no longer reloading or
// its magazine is full (whichever comes first: a reload cut short by a switch or an empty reserve must
// not leave the arms in the reload pose), and on every equip.
#include <string>
#include <string_view>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "player/arms_animator.hpp"
#include "weapons/gun_data.hpp"
#include "weapons/gun_seams.hpp"

namespace eng {
class Animator;
class AnimatorController;
class Material;
}  // namespace eng

namespace holdout {

class VKLPlayerCharacter;
class VKLPlayerInventory;
class VKLPlayerEquipable;
class CharacterKinematics;
class CharacterAnimationEventHandler;

class VKLPlayerViewmodelAnimator : public eng::Component, public IArmsAnimator, public IGunArms {
 public:
  static constexpr float kDampLeaningForward = 0.5f;
  static constexpr float kDampPlayRate = 0.2f;
  static constexpr float kArmLeftFade = 0.15f;    // cross-fades on "Layer Actions Arm Left"
  static constexpr float kArmRightFade = 0.05f;   // and on "Layer Actions Arm Right"

  // ---- serialized ----
  eng::Ref<eng::Animator> characterAnimator;
  eng::Ref<VKLPlayerCharacter> characterBehaviour;
  eng::Ref<VKLPlayerInventory> inventoryBehaviour;
  eng::Ref<CharacterKinematics> characterKinematics;
  eng::Ref<CharacterAnimationEventHandler> eventHandler;
  float dampTimeLocomotion = 0.15f;
  float dampTimeAiming = 0.3f;
  float aimingSpeedMultiplier = 1;
  static void describe(eng::Fields<VKLPlayerViewmodelAnimator>& f);

  // What one frame's parameters are made of: the character's movement and the held item's state.
  struct FrameInput {
    eng::vec2 move{0.f};        // the movement input
    eng::vec3 moveSpeed{0.f};   // the character's local speed
    bool aiming = false, shooting = false;
    bool sprinting = false, crouching = false, onGround = false, walkableGround = false, moving = false;
  };
  static bool RunningPose(const FrameInput& in);
  static bool CrouchingPose(const FrameInput& in);
  // Writes every per-frame parameter for this input, damped over dt.
  void WriteParameters(const FrameInput& in, float dt);
  // The held item's reload is over (or there is none): "Reloading" drops on the arms and on the item.
  void LowerReloadingWhenDone(VKLPlayerEquipable* item);

  static const char* ReloadStateFor(ReloadMechanism mechanism, int bulletsLeft);

  // ---- actions ----
  void PlayFireAnimation() override;
  void PlayReloadAnimation(const VKLGunData& gun, int bulletsLeft) override;
  void PlayOpenAnimation() override;
  void PlayCloseAnimation();
  void PlayBoltActionAnimation(const VKLGunData& gun, bool cycling) override;
  void PlayEquipAnimation() override;
  void PlayUnequipAnimation() override;
  void RefreshOverrideController(const eng::AnimatorController* controller) override;
  void PlayDeathAnimation() override;
  void PlayMelee();
  void PlayThrow();
  void PlayInteractAnimation() override;
  void PlayUpgradeAnimation() override;
  void PlayInjectAnimation() override;
  void PlayElementalRockSmashAnimation(const eng::Material* embersMaterial, const eng::Material* rockMaterial);
  void PlayElementalRockSmashAnimation();
  void PlayGoofyAnimation();
  void SetAnimatorFloat(std::string_view name, float value) override;

  void start() override;
  void update() override;

 private:
  void lookUpLayers();
  void play(std::string_view state, int layer);
  void crossFadeArms(std::string_view state, float left, float right);
  void releaseLeftHand(float holdTime);
  void releaseLeftHand(float enterTime, float delay, float holdTime);
  void setReloading(eng::Animator* animator, bool value);
  void smashRock(const eng::Material* embers, const eng::Material* rock, bool setMaterials);

  int layerHolster = -1;
  int layerActions = -1;
  int layerOverlay = -1;
  const eng::AnimatorController* layersOf = nullptr;   // the controller the indices were looked up in
};

}  // namespace holdout
