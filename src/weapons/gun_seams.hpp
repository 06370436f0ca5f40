#pragma once
// What the gun asks of the player's other parts. Each is optional: a gun in a rig without arms, arm
// kinematics, recoil or a HUD still fires, reloads and aims.
//
// - IGunArms: the first-person arms animator (VKLPlayerViewmodelAnimator), reached by casting the hub's
//   GetPCHAnimator().
// - IArmKinematics: the arm inverse kinematics, found in the player's hierarchy.
// - IRecoilReceiver: the movement character, reached by casting the hub's GetPlayerCharacter().
// - IWeaponHud: the HUD (VKLPlayerUI), reached by casting IPlayerHud::Instance().
#include <string_view>

#include "engine/tween/ease.hpp"

namespace holdout {

class VKLGunData;

class IGunArms {
 public:
  virtual ~IGunArms() = default;
  virtual void PlayFireAnimation() = 0;
  virtual void PlayBoltActionAnimation(const VKLGunData& gun, bool cycling) = 0;
  virtual void PlayReloadAnimation(const VKLGunData& gun, int bulletsLeft) = 0;
  virtual void PlayOpenAnimation() = 0;   // the first step of a shell-by-shell reload
  virtual void SetAnimatorFloat(std::string_view name, float value) = 0;
};

class IArmKinematics {
 public:
  virtual ~IArmKinematics() = default;
  virtual bool LeftHandBusy() = 0;        // the left hand is on something else (a grenade, a door)
};

class IRecoilReceiver {
 public:
  virtual ~IRecoilReceiver() = default;
  // Degrees of view kick tweened from `from` to `to` over `duration` seconds.
  virtual void AddVerticalRecoil(float from, float to, float duration, eng::Ease ease) = 0;
  virtual void AddHorizontalRecoil(float from, float to, float duration, eng::Ease ease) = 0;
};

class IWeaponHud {
 public:
  virtual ~IWeaponHud() = default;
  virtual void UpdateAmmoText(int bulletsLeft, int reserve) = 0;
  virtual void UpdateFireModeText(std::string_view modeName) = 0;
};

// The live HUD's weapon half, or null.
IWeaponHud* WeaponHud();

}  // namespace holdout
