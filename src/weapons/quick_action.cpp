/*
 * Lets the quick action through unless something reports a switch, a reload or a busy left hand; a
 * missing inventory, item or arm kinematics does not block it.
 */
#include "weapons/quick_action.hpp"

#include "player/arms_animator.hpp"
#include "player/player.hpp"
#include "player/player_equipable.hpp"

namespace holdout {

bool QuickActionAllowed(VKLPlayer& hub) {
  if (VKLPlayerInventory* inventory = hub.GetInventory()) {
    if (inventory->IsSwitching()) return false;
    if (VKLPlayerEquipable* item = inventory->GetCurrentEquipable(); item && item->IsReloading()) return false;
  }
  auto* arms = dynamic_cast<IArmKinematics*>(hub.GetCharacterKinematics());
  return !(arms && arms->LeftHandBusy());
}

}  // namespace holdout
