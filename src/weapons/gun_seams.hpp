#pragma once
// What the gun asks of the player's other parts. Each is optional: a gun in a rig without arms, arm
// kinematics, recoil or a HUD still fires, reloads and aims.
//
// - IGunArms (here): the first-person arms animator (VKLPlayerViewmodelAnimator), reached by casting the
//   hub's GetPCHAnimator().
// - IArmKinematics (player/arms_animator.hpp): the arm inverse kinematics, found in the player's hierarchy.
// - IRecoilReceiver (player/player_character.hpp): the movement character, reached by casting the hub's
//   GetPlayerCharacter().
// - IWeaponHud (player/player_hud.hpp): the HUD (VKLPlayerUI), reached through WeaponHud().
#include <string_view>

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

}  // namespace holdout
