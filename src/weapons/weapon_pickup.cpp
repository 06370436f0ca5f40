/*
 * Hands the item to the inventory of the player who uses it, once both are known to exist;
 * otherwise it warns and changes nothing, so the pickup can be tried again.
 */
#include "weapons/weapon_pickup.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "player/player.hpp"
#include "player/player_inventory.hpp"

namespace holdout {

void WeaponPickup::describe(eng::Fields<WeaponPickup>& f) { f.field("item", &WeaponPickup::item); }

void WeaponPickup::Interact(VKLPlayer& player) {
  VKLPlayerItem* given = item.get();
  if (!given) {
    eng::log::warning("WeaponPickup on \"{0}\" has no item; nothing picked up", gameObject().name());
    return;
  }
  VKLPlayerInventory* inventory = player.GetInventory();
  if (!inventory) {
    eng::log::warning("WeaponPickup: the player has no inventory; \"{0}\" not picked up", given->itemName);
    return;
  }
  inventory->AddNewEquipable(given);
  eng::log::info("Player picked up {0}", given->itemName);
}

std::string WeaponPickup::GetInteractionText(VKLPlayer&) {
  const VKLPlayerItem* given = item.get();
  // Without an item the name is empty and the text is just " pick up ."; Interact then only warns.
  return " pick up " + (given ? given->itemName : std::string()) + ".";
}

}  // namespace holdout
