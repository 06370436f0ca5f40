/*
 * Turns the character's movement and the held item's state into animator parameters, and turns
 * calls from gameplay into animator states. The frame path is update, which first settles the
 * "Reloading" flag, then gathers a FrameInput and hands it to WriteParameters. The action path
 * plays a state on a layer whose index is cached per controller, so those methods call
 * lookUpLayers first; the two arm layers are looked up by name at each use. The reload flag joins
 * both paths: actions raise it and a later update lowers it. Missing references turn the affected
 * step into a no-op.
 */
#include "weapons/player_viewmodel_animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "player/player_equipable.hpp"
#include "player/player_inventory.hpp"
#include "player/player_movement.hpp"
#include "weapons/animation_event_handlers.hpp"
#include "weapons/animator_parameter_hashes.hpp"
#include "weapons/character_kinematics.hpp"

namespace holdout {

namespace P = AnimatorParameterHashes;

void VKLPlayerViewmodelAnimator::describe(eng::Fields<VKLPlayerViewmodelAnimator>& f) {
  f.field("characterAnimator", &VKLPlayerViewmodelAnimator::characterAnimator);
  f.field("characterBehaviour", &VKLPlayerViewmodelAnimator::characterBehaviour);
  f.field("inventoryBehaviour", &VKLPlayerViewmodelAnimator::inventoryBehaviour);
  f.field("characterKinematics", &VKLPlayerViewmodelAnimator::characterKinematics);
  f.field("eventHandler", &VKLPlayerViewmodelAnimator::eventHandler);
  f.field("dampTimeLocomotion", &VKLPlayerViewmodelAnimator::dampTimeLocomotion).min(0);
  f.field("dampTimeAiming", &VKLPlayerViewmodelAnimator::dampTimeAiming).min(0);
  f.field("aimingSpeedMultiplier", &VKLPlayerViewmodelAnimator::aimingSpeedMultiplier);
}

// ---- every frame ----

bool VKLPlayerViewmodelAnimator::RunningPose(const FrameInput& in) {
  // Shooting or crouching ends the running pose even while the sprint flag is still set, and so
  // does standing still with sprint held.
  return in.sprinting && !in.crouching && !in.shooting && in.moving;
}

bool VKLPlayerViewmodelAnimator::CrouchingPose(const FrameInput& in) {
  // With sprinting and crouching both set, this and RunningPose are both false, so neither pose
  // wins.
  return !in.sprinting && in.onGround && in.crouching;
}

void VKLPlayerViewmodelAnimator::WriteParameters(const FrameInput& in, float dt) {
  eng::Animator* a = characterAnimator.get();
  if (!a) return;
  const eng::vec2 move = in.move;
  // Moving backwards gives no lean: a move.y of -1 writes 0, 0.4 writes 0.4, and anything above 1
  // is cut to 1.
  a->setFloat(P::LeaningForward, move.y < 0 ? 0.f : std::min(move.y, 1.f), kDampLeaningForward, dt);
  // The two axes are added, not measured as a length: a diagonal input of (0.7, 0.7) sums to 1.4
  // and is capped at 1, the same as full forward.
  a->setFloat(P::Movement, std::min(std::fabs(move.x) + std::fabs(move.y), 1.f), dampTimeLocomotion, dt);
  a->setFloat(P::AimingSpeedMultiplier, aimingSpeedMultiplier);
  a->setFloat(P::Horizontal, in.moveSpeed.x, dampTimeLocomotion, dt);
  a->setFloat(P::Vertical, in.moveSpeed.z, dampTimeLocomotion, dt);
  a->setFloat(P::Aiming, in.aiming ? 1.f : 0.f, dampTimeAiming, dt);
  a->setFloat("Play Rate Locomotion", in.walkableGround ? 1.f : 0.f, kDampPlayRate, dt);
  a->setFloat(P::PlayRateLocomotionForward, 1.f, kDampPlayRate, dt);
  a->setFloat(P::PlayRateLocomotionSideways, 1.f, kDampPlayRate, dt);
  a->setFloat(P::PlayRateLocomotionBackwards, 1.f, kDampPlayRate, dt);
  // The Aim flag flips at once, while the Aiming float above eases towards the same state over
  // dampTimeAiming.
  a->setBool(P::Aim, in.aiming);
  a->setBool(P::Running, RunningPose(in));
  a->setBool(P::Crouching, CrouchingPose(in));
}

void VKLPlayerViewmodelAnimator::setReloading(eng::Animator* animator, bool value) {
  if (animator) animator->setBool(P::Reloading, value);
}

// Polled each frame, so no reload has to report its end. With a magazine of 8 and 5 rounds in it,
// 3 are missing and the flag stays up while the item reloads; at 8 the difference is 0 and it
// drops even if the item still says it is reloading. The arms' flag is the gate: once it is down,
// the item's animator is not touched.
void VKLPlayerViewmodelAnimator::LowerReloadingWhenDone(VKLPlayerEquipable* item) {
  eng::Animator* a = characterAnimator.get();
  if (!a || !a->getBool(P::Reloading)) return;
  if (item && item->IsReloading() && item->GetMaxAmmo() - item->GetCurrentAmmo() > 0) return;
  setReloading(a, false);
  if (item) setReloading(item->GetAnimator(), false);
}

void VKLPlayerViewmodelAnimator::update() {
  VKLPlayerCharacter* character = characterBehaviour.get();
  if (!characterAnimator.get() || !character) return;
  VKLPlayerInventory* inventory = inventoryBehaviour.get();
  VKLPlayerEquipable* item = inventory ? inventory->GetCurrentEquipable() : nullptr;
  // Runs with a null item too, so emptying the hands in the middle of a reload still lowers the
  // flag.
  LowerReloadingWhenDone(item);
  FrameInput in;
  in.move = character->GetMovementValues();
  in.moveSpeed = character->GetMovementSpeed();
  // Empty hands count as neither aiming nor shooting.
  in.aiming = item && item->IsAiming();
  in.shooting = item && item->IsShooting();
  in.sprinting = character->IsSprinting();
  in.crouching = character->isCrouching();
  in.onGround = character->isOnGround();
  in.walkableGround = character->isGrounded();
  in.moving = character->IsMoving();
  WriteParameters(in, eng::time::dt());
}

// ---- layers ----

void VKLPlayerViewmodelAnimator::start() { lookUpLayers(); }

// Layer indices belong to one controller, so they are kept until the animator's controller differs
// from the one they came from. Repeated calls cost one pointer comparison. With no controller set
// yet, both pointers are null and the indices stay at -1.
void VKLPlayerViewmodelAnimator::lookUpLayers() {
  eng::Animator* a = characterAnimator.get();
  if (!a || (layersOf && a->runtimeController() == layersOf)) return;
  layersOf = a->runtimeController();
  layerHolster = a->layerIndex("Layer Holster");
  layerActions = a->layerIndex("Layer Actions");
  layerOverlay = a->layerIndex("Layer Overlay");
}

void VKLPlayerViewmodelAnimator::play(std::string_view state, int layer) {
  if (eng::Animator* a = characterAnimator.get()) a->play(state, layer, 0);
}

// One action drives both arm layers with the same state but separate fade times, so one arm can
// reach the pose sooner than the other.
void VKLPlayerViewmodelAnimator::crossFadeArms(std::string_view state, float left, float right) {
  eng::Animator* a = characterAnimator.get();
  if (!a) return;
  a->crossFade(state, left, a->layerIndex("Layer Actions Arm Left"), 0);
  a->crossFade(state, right, a->layerIndex("Layer Actions Arm Right"), 0);
}

void VKLPlayerViewmodelAnimator::releaseLeftHand(float holdTime) {
  if (CharacterKinematics* k = characterKinematics.get()) k->DisableAlphaLeft(holdTime);
}

void VKLPlayerViewmodelAnimator::releaseLeftHand(float enterTime, float delay, float holdTime) {
  if (CharacterKinematics* k = characterKinematics.get()) k->DisableAlphaLeft(enterTime, delay, holdTime);
}

// ---- actions ----

const char* VKLPlayerViewmodelAnimator::ReloadStateFor(ReloadMechanism mechanism, int bulletsLeft) {
  // The mechanism is tested first, so a Chamber gun opens whatever its count. Otherwise 5 rounds
  // left give "Reload" and 0 give "Reload Empty", so bulletsLeft must be the count from before the
  // refill.
  if (mechanism == ReloadMechanism::Chamber) return "Reload Open";
  return bulletsLeft > 0 ? "Reload" : "Reload Empty";
}

void VKLPlayerViewmodelAnimator::PlayFireAnimation() {
  lookUpLayers();
  if (eng::Animator* a = characterAnimator.get()) a->crossFade("Fire", 0.05f, layerOverlay, 0);
}

void VKLPlayerViewmodelAnimator::PlayReloadAnimation(const VKLGunData& gun, int bulletsLeft) {
  lookUpLayers();
  const char* state = ReloadStateFor(gun.reloadMechanism, bulletsLeft);
  play(state, layerActions);
  eng::log::debug("Playing Reload Animation: {0}", state);
  // The next update lowers this again unless the held item reports IsReloading and lacks at least
  // one round by then. Only the arms' flag is raised here, not the one on the item's animator.
  setReloading(characterAnimator.get(), true);
}

void VKLPlayerViewmodelAnimator::PlayOpenAnimation() {
  lookUpLayers();
  play("Reload Open", layerActions);
  setReloading(characterAnimator.get(), true);
}

// Leaves "Reloading" as it is; the per-frame check lowers it when the item's reload ends.
void VKLPlayerViewmodelAnimator::PlayCloseAnimation() {
  lookUpLayers();
  play("Reload Close", layerActions);
}

void VKLPlayerViewmodelAnimator::PlayBoltActionAnimation(const VKLGunData&, bool) {
  lookUpLayers();
  play("Bolt Action", layerOverlay);
}

void VKLPlayerViewmodelAnimator::PlayEquipAnimation() {
  lookUpLayers();
  play("Unholster", layerHolster);
  eng::Animator* a = characterAnimator.get();
  if (a) a->setBool("Holstered", false);
  // A reload cut short by the switch is over for the arms and for the item now in hand.
  setReloading(a, false);
  // Reads the inventory's current item, so the switch must already have been made when this is
  // called, or the flag is cleared on the previous item.
  if (VKLPlayerInventory* inventory = inventoryBehaviour.get())
    if (VKLPlayerEquipable* item = inventory->GetCurrentEquipable()) setReloading(item->GetAnimator(), false);
}

void VKLPlayerViewmodelAnimator::PlayUnequipAnimation() {
  lookUpLayers();
  play("Holster", layerHolster);
  if (eng::Animator* a = characterAnimator.get()) a->setBool("Holstered", true);
}

// A null controller keeps the present one. The lookup follows the swap at once, because the old
// indices may name other layers in the new controller.
void VKLPlayerViewmodelAnimator::RefreshOverrideController(const eng::AnimatorController* controller) {
  eng::Animator* a = characterAnimator.get();
  if (!a || !controller) return;
  a->setController(controller);
  lookUpLayers();
}

// Layer 0 is the base layer, so no index has to be looked up first.
void VKLPlayerViewmodelAnimator::PlayDeathAnimation() { play("Die", 0); }

void VKLPlayerViewmodelAnimator::PlayMelee() {
  releaseLeftHand(0.15f, 0.05f, 0.7f);
  // Both arms fade in 0.05 here, unlike the other arm actions, whose left arm takes the longer
  // kArmLeftFade.
  crossFadeArms("Knife Attack", 0.05f, 0.05f);
}

void VKLPlayerViewmodelAnimator::PlayThrow() {
  releaseLeftHand(0.15f, 0.05f, 0.7f);
  crossFadeArms("Grenade Throw", kArmLeftFade, kArmRightFade);
}

void VKLPlayerViewmodelAnimator::PlayInteractAnimation() {
  releaseLeftHand(0.7f);
  crossFadeArms("Interact", kArmLeftFade, kArmRightFade);
}

void VKLPlayerViewmodelAnimator::PlayUpgradeAnimation() {
  // The effect is what sets an upgrade apart from a plain interaction; the arms play the same
  // "Interact" state.
  if (CharacterAnimationEventHandler* h = eventHandler.get()) h->PlayUpgradeVFX();
  releaseLeftHand(0.7f);
  crossFadeArms("Interact", kArmLeftFade, kArmRightFade);
}

void VKLPlayerViewmodelAnimator::PlayInjectAnimation() {
  releaseLeftHand(2.5f);
  crossFadeArms("Inject", kArmLeftFade, kArmRightFade);
}

void VKLPlayerViewmodelAnimator::PlayElementalRockSmashAnimation(const eng::Material* embersMaterial,
                                                                 const eng::Material* rockMaterial) {
  smashRock(embersMaterial, rockMaterial, true);
}

void VKLPlayerViewmodelAnimator::PlayElementalRockSmashAnimation() { smashRock(nullptr, nullptr, false); }

// setMaterials separates "no materials given" from null ones: the overload with materials passes
// even null on to the handler, while the one without leaves the handler's materials alone. The
// arms still play the action when there is no event handler.
void VKLPlayerViewmodelAnimator::smashRock(const eng::Material* embers, const eng::Material* rock, bool setMaterials) {
  CharacterAnimationEventHandler* h = eventHandler.get();
  if (h) h->PlayElementalSFX();
  releaseLeftHand(3.5f);
  if (h && setMaterials) {
    h->SetEmbersMaterial(embers);
    h->SetRockSmashMaterial(rock);
  }
  crossFadeArms("Elemental Rock Smash", kArmLeftFade, kArmRightFade);
}

void VKLPlayerViewmodelAnimator::PlayGoofyAnimation() {
  releaseLeftHand(1.75f);
  crossFadeArms("Goofy", kArmLeftFade, kArmRightFade);
}

void VKLPlayerViewmodelAnimator::SetAnimatorFloat(std::string_view name, float value) {
  // Written without damping, so the value applies at once. A name that WriteParameters also writes
  // is overwritten on the next update.
  if (eng::Animator* a = characterAnimator.get()) a->setFloat(name, value);
}

}  // namespace holdout
