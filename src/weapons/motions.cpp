/*
 * Turns stance, input, shot count and air time into targets for the two springs of each motion. A
 * Tick looks up the data for the present situation, stores the state or curve set it picked, and
 * passes the targets on; the settings getters later read that stored pick, so Tick has to run
 * before them. A Tick that finds a reference or the feel missing leaves both the pick and the
 * targets as they were, and the springs go on toward the last pose. A pick without settings gives
 * zero output instead.
 */
#include "weapons/motions.hpp"

#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/anim/hash.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "player/player_equipable.hpp"
#include "player/player_inventory.hpp"
#include "player/player_movement.hpp"

namespace holdout {

namespace {

constexpr int kAlphaActionOffset = eng::animHash("Alpha Action Offset");

// Longer inputs are scaled down to length 1; shorter ones stay as they are.
eng::vec2 ClampLength1(eng::vec2 v) {
  const float len = glm::length(v);
  // (3, 4) has length 5 and becomes (0.6, 0.8), while (0.3, 0) is returned untouched. The test
  // also keeps a zero vector away from the division.
  return len > 1 ? v / len : v;
}

// Gives null when the manager has no preset, so callers test the result before they ask for a
// state.
const Feel* FeelOf(const FeelManager& manager, MotionType type) {
  const FeelPreset* preset = manager.Preset();
  return preset ? preset->GetFeel(type) : nullptr;
}

VKLPlayerEquipable* HeldItem(const VKLPlayerInventory& inventory) { return inventory.GetCurrentEquipable(); }

// Sums four curve evaluations: horizontal and vertical for the look input, then the same for
// movement, each scaled by its own direction's multiplier. A missing look or movement type adds
// nothing. An input of 0 is still evaluated, so a curve that is not zero there shifts the pose at
// rest.
eng::vec3 SwaySum(const SwayData& sway, eng::vec2 look, eng::vec2 move, bool rotation) {
  eng::vec3 sum(0.f);
  auto add = [&](const SwayType* type, eng::vec2 input) {
    if (!type) return;
    for (auto [dir, value] : {std::pair{&type->horizontal, input.x}, std::pair{&type->vertical, input.y}}) {
      sum += rotation ? EvaluateCurves(dir->rotationCurves, value) * dir->rotationMultiplier
                      : EvaluateCurves(dir->locationCurves, value) * dir->locationMultiplier;
    }
  };
  add(sway.look.get(), look);
  add(sway.movement.get(), move);
  return sum;
}

}  // namespace

// ---- offsets ----

void OffsetMotion::describe(eng::Fields<OffsetMotion>& f) { StanceMotion::describe(f); }

// A stance without a feel offset has no spring settings, so the motion outputs zero even though
// Tick still sets targets from the item's own offsets.
const SpringSettings* OffsetMotion::LocationSettings() const {
  const FeelStateOffset* o = currentState ? currentState->offset.get() : nullptr;
  return o ? &o->springSettingsLocation : nullptr;
}

const SpringSettings* OffsetMotion::RotationSettings() const {
  const FeelStateOffset* o = currentState ? currentState->offset.get() : nullptr;
  return o ? &o->springSettingsRotation : nullptr;
}

void OffsetMotion::Tick() {
  if (!HasReferences()) {
    eng::log::error("ReferenceError: One or more references are missing.");
    return;
  }
  eng::Animator* animator = characterAnimator.get();
  // Each lookup passes a null on to the next, so one test at the end covers the whole chain. It
  // returns before currentState changes, which keeps the settings of the last complete tick in
  // use.
  const Feel* feel = FeelOf(*feelManager, motionType);
  VKLPlayerEquipable* item = feel ? HeldItem(*inventoryBehaviour) : nullptr;
  ItemAnimationDataBehaviour* data = item ? item->GetEquipableAnimationData() : nullptr;
  const ItemOffsets* offsets = data ? data->GetItemOffsets() : nullptr;
  if (!offsets) return;

  const FeelStance stance = StanceOf(animator);
  // The standing pose is the starting value, and the other stances replace it in the switch.
  eng::vec3 location = offsets->standingLocation, rotation = offsets->standingRotation;
  switch (stance) {
    case FeelStance::Running: location = offsets->runningLocation, rotation = offsets->runningRotation; break;
    case FeelStance::Aiming: location = offsets->aimingLocation, rotation = offsets->aimingRotation; break;
    case FeelStance::Crouching: location = offsets->crouchingLocation, rotation = offsets->crouchingRotation; break;
    case FeelStance::Standing: break;
  }
  currentState = &feel->GetState(stance);

  // The animator's float blends the action pose in: at 0 it adds nothing, at 0.5 an actionLocation
  // z of -0.1 adds -0.05. The feel's offset below is added in full, whatever this value is.
  const float a = animator->getFloat(kAlphaActionOffset);
  location += a * offsets->actionLocation;
  rotation += a * offsets->actionRotation;
  if (const FeelStateOffset* o = currentState->offset.get()) {
    location += o->offsetLocation;
    rotation += o->offsetRotation;
  }
  SetTargets(location, rotation);
}

// ---- sway ----

void SwayMotion::describe(eng::Fields<SwayMotion>& f) { StanceMotion::describe(f); }

const SpringSettings* SwayMotion::LocationSettings() const {
  const SwayData* sway = currentState ? currentState->swayData.get() : nullptr;
  return sway ? &sway->springSettings : nullptr;
}

void SwayMotion::Tick() {
  if (!HasReferences()) {
    eng::log::error("Reference Error. Please check the references in the SwayMotion component.");
    return;
  }
  const eng::vec2 look = ClampLength1(characterBehaviour->GetLookValues());
  const eng::vec2 move = ClampLength1(characterBehaviour->GetMovementValues());
  const Feel* feel = FeelOf(*feelManager, motionType);
  if (!feel) return;
  // Stored before the sway data is tested: a state without sway data then yields no settings, and
  // the output is zero rather than the sway of the previous stance.
  currentState = &feel->GetState(characterAnimator.get());
  const SwayData* sway = currentState->swayData.get();
  if (!sway) return;
  SetTargets(SwaySum(*sway, look, move, false), SwaySum(*sway, look, move, true));
}

// ---- recoil ----

void RecoilMotion::describe(eng::Fields<RecoilMotion>& f) {
  SpringMotion::describe(f);
  f.field("inventoryBehaviour", &RecoilMotion::inventoryBehaviour);
  f.field("characterBehaviour", &RecoilMotion::characterBehaviour);
}

// The targets are the curves at the burst's shot count, not increments: the springs carry the kick in game
// time, so it is the same at any frame rate.
void RecoilMotion::Tick() {
  VKLPlayerInventory* inventory = inventoryBehaviour.get();
  if (!inventory || !characterBehaviour) {
    eng::log::error("RecoilMotion: Reference Error. Please assign the necessary components.");
    return;
  }
  VKLPlayerEquipable* item = HeldItem(*inventory);
  ItemAnimationDataBehaviour* data = item ? item->GetEquipableAnimationData() : nullptr;
  const RecoilData* recoil = data ? data->GetRecoilData(motionType) : nullptr;
  // With no item in hand, or none of this data on it, the last curves and targets stay in force.
  if (!recoil) return;

  const float s = static_cast<float>(item->GetShotsFired());
  const bool aiming = item->IsAiming();
  // Curves and multiplier are both picked by the same aiming flag, so a change of aim in the
  // middle of a burst switches them together at the current shot count.
  activeCurves = aiming ? recoil->aimingState.get() : recoil->standingState.get();
  const float m = aiming ? recoil->aimingStateMultiplier : recoil->standingStateMultiplier;
  if (!activeCurves) {
    SetTargets(eng::vec3(0.f), eng::vec3(0.f));
    return;
  }
  const eng::vec3 location = EvaluateCurves(activeCurves->locationCurves, s);
  eng::vec3 rotation(0.f);
  // Rotation needs exactly three curves. Any other count leaves it at zero, even with useSin,
  // which does not evaluate the curves at all.
  if (activeCurves->rotationCurves.size() == 3) {
    if (!recoil->useSin) {
      rotation = EvaluateCurves(activeCurves->rotationCurves, s);
    } else if (s >= 1) {
      const float t = static_cast<float>(eng::time::now());
      // The shot count is taken as radians: shots 1 to 4 give about 0.84, 0.91, 0.14 and -0.76, so
      // x and y vary in size and sign but hold still between shots. The z part follows game time
      // and keeps swinging while the count is at least 1.
      rotation = {std::sin(s) * recoil->sinXMultiplier, std::sin(s) * recoil->sinYMultiplier,
                  std::sin(200 * t) * recoil->sinZMultiplier};
    }
  }
  SetTargets(location * m * activeCurves->locationMultiplier, rotation * m * activeCurves->rotationMultiplier);
}

// ---- jump and landing ----

const FeelState* AirMotion::StanceState() {
  FeelManager* manager = feelManager.get();
  if (!manager || !movementBehaviour) {
    eng::log::error("ReferenceError: feelManager or movementBehaviour is null.");
    return nullptr;
  }
  const Feel* feel = FeelOf(*manager, motionType);
  if (!feel) {
    eng::log::error("ReferenceError: feel is null.");
    return nullptr;
  }
  return &feel->GetState(characterAnimator.get());
}

void JumpMotion::describe(eng::Fields<JumpMotion>& f) { AirMotion::describe(f); }
void LandMotion::describe(eng::Fields<LandMotion>& f) { AirMotion::describe(f); }

void JumpMotion::Tick() {
  const FeelState* state = StanceState();
  if (!state) return;
  VKLPlayerCharacter& character = *movementBehaviour;
  const double now = eng::time::now();
  if (character.isGrounded()) {
    lastGroundedTime = now;
    // activeCurves is kept on purpose of its springs: with their settings still available they
    // ease back to rest, where a null would cut the output to zero at once.
    SetTargets(eng::vec3(0.f), eng::vec3(0.f));
    return;
  }
  float t = 0;
  if (character.isJumping()) {
    const ACurves* jumping = state->jumpingCurves.get();
    t = static_cast<float>(now - character.GetLastJumpTime());
    const float d = jumping ? jumping->LongestDuration() : 0.f;
    // With a longest jump curve of 0.4 s, a tick 0.5 s after take-off reads the falling curves at
    // 0.1 s. Without jump curves d is 0, and the falling curves run from take-off.
    if (d <= t) {
      activeCurves = state->fallingCurves.get();
      t -= d;
    } else {
      activeCurves = jumping;
    }
  } else {
    activeCurves = state->fallingCurves.get();
    // Leaving the ground without a jump skips the jump curves and counts from the last tick that
    // was still grounded.
    t = static_cast<float>(now - lastGroundedTime);
  }
  if (!activeCurves) return;
  SetTargets(EvaluateCurves(activeCurves->locationCurves, t), EvaluateCurves(activeCurves->rotationCurves, t));
}

void LandMotion::Tick() {
  const FeelState* state = StanceState();
  if (!state) return;
  const double now = eng::time::now();
  const bool grounded = movementBehaviour->isGrounded();
  // Only the change from air to ground restarts the curve: after a touch-down at 12.0 a tick at
  // 12.25 reads it at 0.25. The flag starts as true, so a character that begins on the ground does
  // not count as landing.
  if (grounded && !groundedAtLastTick) landTime = now;
  groundedAtLastTick = grounded;
  // Picked in the air as well, where the curve simply runs on from the previous touch-down until
  // the next one resets landTime.
  activeCurves = state->landingCurves.get();
  if (!activeCurves) return;
  const float t = static_cast<float>(now - landTime);
  SetTargets(EvaluateCurves(activeCurves->locationCurves, t), EvaluateCurves(activeCurves->rotationCurves, t));
}

}  // namespace holdout
