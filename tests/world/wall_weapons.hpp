#pragma once
// The loaded level's wall weapon that sells a gun, by the gun's item name; none when no wall sells it.
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "weapons/gun_data.hpp"
#include "world/weapon_purchase.hpp"

namespace holdout::testing {

inline WeaponPurchaseInteractable* wallSelling(std::string_view gun) {
  std::vector<WeaponPurchaseInteractable*> walls;
  eng::findAll(walls);
  for (WeaponPurchaseInteractable* w : walls)
    if (w->GunData() && w->GunData()->itemName == gun) return w;
  return nullptr;
}

}  // namespace holdout::testing
