#pragma once
// What the player's parts need from the first-person arms: the arms animator (VKLPlayerViewmodelAnimator)
// and the arm inverse kinematics, found in the player's hierarchy.

namespace eng {
class AnimatorController;
}

namespace holdout {

class IArmsAnimator {
 public:
  virtual ~IArmsAnimator() = default;
  virtual void PlayDeathAnimation() = 0;
  virtual void PlayInjectAnimation() = 0;   // the "Life Saver" revive
  // The arms take the held item's controller; null keeps the current one.
  virtual void RefreshOverrideController(const eng::AnimatorController* controller) = 0;
  virtual void PlayEquipAnimation() = 0;    // "Unholster"
  virtual void PlayUnequipAnimation() = 0;  // "Holster"
  // The stations' use animations; arms without them play nothing.
  virtual void PlayInteractAnimation() {}
  virtual void PlayUpgradeAnimation() {}
};

class IArmKinematics {
 public:
  virtual ~IArmKinematics() = default;
  virtual bool LeftHandBusy() = 0;        // the left hand is on something else (a grenade, a door)
};

}  // namespace holdout
