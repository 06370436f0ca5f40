#pragma once
// What the inventory and the stations ask of a held gun beyond the held-item contract. The gun
// (VKLPlayerGun) implements both; an item that is not a gun implements neither and is skipped.
//
// - IAmmoReceiver: typed ammunition top-ups, the wall station's "AddAmmo" and the fill-ammunition
//   power-up's "FillAmmo". The inventory forwards AddAmmo to the gun in hand and FillAmmo to every gun.
// - IWeaponModHolder: the weapon mods the gun runs on its hits; the inventory forwards to the gun in hand.
#include <cstdint>

namespace holdout {

class VKLHitEffect;

class IAmmoReceiver {
 public:
  virtual ~IAmmoReceiver() = default;
  virtual void AddAmmo(std::int32_t amount) = 0;   // reserve += amount, no upper bound
  virtual void FillAmmo() = 0;                     // reserve = at least the starting reserve (doubled when upgraded)
};

class IWeaponModHolder {
 public:
  virtual ~IWeaponModHolder() = default;
  virtual bool HasMod(const VKLHitEffect* mod) const = 0;   // this very mod asset
  virtual void AddMod(VKLHitEffect* mod) = 0;
};

}  // namespace holdout
