#pragma once
// Typed ammunition top-ups: the wall station's "AddAmmo" and the fill-ammunition power-up's "FillAmmo".
// The gun implements both; the inventory forwards AddAmmo to the gun in hand and FillAmmo to every gun.
#include <cstdint>

namespace holdout {

class IAmmoReceiver {
 public:
  virtual ~IAmmoReceiver() = default;
  virtual void AddAmmo(std::int32_t amount) = 0;   // reserve += amount, no upper bound
  virtual void FillAmmo() = 0;                     // reserve = the starting reserve (doubled when upgraded)
};

}  // namespace holdout
