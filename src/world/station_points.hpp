#pragma once
// How every station takes its price from the wallet. A price of 0 or less is free: it never pays the
// player (a negative price in level data would otherwise turn a station into a points fountain).
#include <cstdint>

#include "player/player_inventory.hpp"

namespace holdout {

inline bool CanAfford(const VKLPlayerInventory& inventory, std::int32_t price) {
  return price <= 0 || inventory.PointsCheck(price);
}

// Takes the price when the player can pay it; false, and nothing taken, otherwise.
inline bool ChargePoints(VKLPlayerInventory& inventory, std::int32_t price) {
  if (price <= 0) return true;
  if (!inventory.PointsCheck(price)) return false;
  inventory.RemovePoints(price);
  return true;
}

// Gives back points that were spent, unscaled: a refund is not income, so "PointsMultiplier" stays out.
inline void RefundPoints(VKLPlayerInventory& inventory, std::int32_t price) {
  if (price > 0) inventory.RemovePoints(-price);
}

}  // namespace holdout
