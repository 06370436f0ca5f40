#pragma once
// The procedural motions, each one layer of the first-person weapon or camera motion, placed beside a
// MotionApplier with a motionType saying which half of the data it reads (Item for the weapon, Camera for
// the camera):
// - OffsetMotion: the stance pose from the held item's offsets, the action offset and the feel's offset;
// - SwayMotion: sway from look and movement input through the feel's curves;
// - RecoilMotion: the kick of the held item's recoil curves, indexed by the shots of the current burst;
// - JumpMotion: the jump curves from take-off, then the falling curves;
// - LandMotion: the landing curve from touch-down.
// Each Tick sets the two spring targets; the springs smooth every change.
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "weapons/feel_data.hpp"
#include "weapons/motion.hpp"

namespace eng {
class Animator;
}

namespace holdout {

class VKLPlayerCharacter;
class VKLPlayerInventory;
class VKLPlayerEquipable;

// The offset and the sway: both read the stance's state of the feel and need the same four references;
// each logs its own message and does nothing while one is missing.
class StanceMotion : public SpringMotion {
 public:
  const FeelState* CurrentState() const { return currentState; }

  // Compiled where the offset's and the sway's describe call it, beside the character's definition.
  template <class S> static void describe(eng::Fields<S>& f) {
    SpringMotion::describe(f);
    f.field("feelManager", &StanceMotion::feelManager);
    f.field("characterAnimator", &StanceMotion::characterAnimator);
    f.field("characterBehaviour", &StanceMotion::characterBehaviour);
    f.field("inventoryBehaviour", &StanceMotion::inventoryBehaviour);
  }

  eng::Ref<FeelManager> feelManager;
  eng::Ref<eng::Animator> characterAnimator;   // the arms'
  eng::Ref<VKLPlayerCharacter> characterBehaviour;
  eng::Ref<VKLPlayerInventory> inventoryBehaviour;

 protected:
  bool HasReferences() const { return feelManager && characterAnimator && characterBehaviour && inventoryBehaviour; }

  const FeelState* currentState = nullptr;
};

class OffsetMotion : public StanceMotion {
 public:
  void Tick() override;
  static void describe(eng::Fields<OffsetMotion>& f);

 protected:
  const SpringSettings* LocationSettings() const override;
  const SpringSettings* RotationSettings() const override;
};

class SwayMotion : public StanceMotion {
 public:
  void Tick() override;
  static void describe(eng::Fields<SwayMotion>& f);

 protected:
  const SpringSettings* LocationSettings() const override;
  const SpringSettings* RotationSettings() const override { return LocationSettings(); }
};

// The curves' motions: output zero while no curves are chosen.
class CurvesMotion : public SpringMotion {
 public:
  const ACurves* ActiveCurves() const { return activeCurves; }

 protected:
  const SpringSettings* LocationSettings() const override {
    return activeCurves ? &activeCurves->locationSpring : nullptr;
  }
  const SpringSettings* RotationSettings() const override {
    return activeCurves ? &activeCurves->rotationSpring : nullptr;
  }
  const ACurves* activeCurves = nullptr;
};

class RecoilMotion : public CurvesMotion {
 public:
  void Tick() override;
  static void describe(eng::Fields<RecoilMotion>& f);

  eng::Ref<VKLPlayerInventory> inventoryBehaviour;
  eng::Ref<VKLPlayerCharacter> characterBehaviour;
};

// The jump and the landing read the stance's curves of the feel for their motionType; both log and stop
// while a reference or the feel is missing.
class AirMotion : public CurvesMotion {
 public:
  // Compiled where the jump's and the landing's describe call it, beside the character's definition.
  template <class S> static void describe(eng::Fields<S>& f) {
    SpringMotion::describe(f);
    f.field("feelManager", &AirMotion::feelManager);
    f.field("movementBehaviour", &AirMotion::movementBehaviour);
    f.field("characterAnimator", &AirMotion::characterAnimator);
  }

  eng::Ref<FeelManager> feelManager;
  eng::Ref<VKLPlayerCharacter> movementBehaviour;
  eng::Ref<eng::Animator> characterAnimator;   // the arms'

 protected:
  const FeelState* StanceState();   // none after logging what is missing
};

class JumpMotion : public AirMotion {
 public:
  void Tick() override;
  static void describe(eng::Fields<JumpMotion>& f);

 private:
  // The fall curve of a step off a ledge runs from the moment the feet left the ground.
  double lastGroundedTime = 0;
};

class LandMotion : public AirMotion {
 public:
  void Tick() override;
  static void describe(eng::Fields<LandMotion>& f);
  double LandTime() const { return landTime; }

 private:
  double landTime = 0;
  // Touch-down is a change seen from one tick to the next: physics may step several times in a frame, or
  // not at all.
  bool groundedAtLastTick = true;
};

}  // namespace holdout
