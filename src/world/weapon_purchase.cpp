/*
 * Sells one gun and its ammunition, with each decision resting on one reading of the player's
 * state. situationOf works out whether the gun is owned, whether it is in hand and which price
 * applies; the prompts, the availability check and the purchase all branch on that result, so the
 * text shown and the deal made follow the same rules. Interact hands over the goods first and
 * charges afterwards. A separate component passes the gun's outline index to a renderer when it
 * starts.
 */
#include "world/weapon_purchase.hpp"

#include <algorithm>
#include <climits>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "player/held_gun.hpp"
#include "player/player.hpp"
#include "player/player_equipable.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "weapons/player_gun.hpp"
#include "world/station_points.hpp"

namespace holdout {

void WeaponPurchaseInteractable::describe(eng::Fields<WeaponPurchaseInteractable>& f) {
  f.field("weapon", &WeaponPurchaseInteractable::weapon).required();
}

// Multiplies in 64 bits so the product cannot overflow before the clamp: a magazine of 30 gives
// 90, one of 800,000,000 gives 2,147,483,647, and a negative size gives 0.
std::int32_t WeaponPurchaseInteractable::RoundsPerPurchase(const VKLGunData& gun) {
  const long long rounds = static_cast<long long>(gun.magazineSize) * kMagazinesPerPurchase;
  return static_cast<std::int32_t>(std::clamp<long long>(rounds, 0, INT32_MAX));
}

WeaponPurchaseInteractable::Situation WeaponPurchaseInteractable::situationOf(VKLPlayer& player) const {
  Situation s;
  const VKLGunData* gun = weapon.get();
  VKLPlayerInventory* inventory = player.GetInventory();
  // Without a gun or an inventory the defaults stand, not owned at price 0, so a caller that acts
  // on the price has to check for both itself.
  if (!gun || !inventory) return s;
  s.owned = inventory->HasItem(gun) || inventory->IsAddPending(gun);
  VKLPlayerEquipable* held = inventory->GetCurrentEquipable();
  s.inHand = s.owned && held && held->GetItemData() == gun && !inventory->IsAddPending(gun);
  s.price = s.owned ? gun->ammoCost : gun->cost;
  return s;
}

std::string WeaponPurchaseInteractable::affordText() const {
  const VKLGunData* gun = weapon.get();
  if (!gun) return kCannotPurchaseText;
  return eng::format("You can't afford this. (Weapon Cost ${0}) (Ammo Cost ${1})", gun->cost, gun->ammoCost);
}

std::string WeaponPurchaseInteractable::GetInteractionText(VKLPlayer& player) {
  const VKLGunData* gun = weapon.get();
  if (!gun) return kCannotPurchaseText;
  const Situation s = situationOf(player);
  if (!s.owned) return eng::format("purchase {0} for ${1}", gun->itemName, gun->cost);
  if (s.inHand)
    return eng::format("purchase {0} {1} ammo for ${2}", RoundsPerPurchase(*gun), gun->itemName, gun->ammoCost);
  return "You already have " + gun->itemName + ".";
}

std::string WeaponPurchaseInteractable::GetUnableToInteractText(VKLPlayer& player) {
  const VKLGunData* gun = weapon.get();
  VKLPlayerInventory* inventory = player.GetInventory();
  if (!gun || !inventory) return kCannotPurchaseText;
  const Situation s = situationOf(player);
  // Affordability is tested first: with ammunition at 750 and only 500 points, a player whose gun
  // is put away reads the prices, not that the gun is already owned.
  if (!CanAfford(*inventory, s.price)) return affordText();
  if (s.owned && !s.inHand) return "You already have " + gun->itemName + ".";
  // Reached when neither reason above applies, for instance while the component is disabled.
  return kCannotPurchaseText;
}

// Interact relies on a true result here to dereference the gun and the inventory without checking
// them again.
bool WeaponPurchaseInteractable::IsInteractable(VKLPlayer& player) {
  VKLPlayerInventory* inventory = player.GetInventory();
  if (!weapon || !inventory || !enabled()) return false;
  const Situation s = situationOf(player);
  return CanAfford(*inventory, s.price) && !(s.owned && !s.inHand);
}

void WeaponPurchaseInteractable::Interact(VKLPlayer& player) {
  if (!IsInteractable(player)) return;
  const double now = eng::time::now();
  // The limit belongs to the station, not to a player: after a purchase at 10.0 s, a use at 10.3 s
  // is dropped and one at 10.5 s passes.
  if (now < nextPurchaseTime) return;
  nextPurchaseTime = now + static_cast<double>(kPurchaseRate);

  VKLGunData* gun = weapon.get();
  VKLPlayerInventory& inventory = *player.GetInventory();
  const Situation s = situationOf(player);
  if (!CanAfford(inventory, s.price)) return;

  if (!s.owned) {
    inventory.AddNewEquipable(gun);
    ChargePoints(inventory, gun->cost);
    eng::log::info("Player bought {0} for ${1}", gun->itemName, gun->cost);
    return;
  }

  // Owned, and so in hand (IsInteractable refuses the rest).
  VKLPlayerEquipable* held = inventory.GetCurrentEquipable();
  const std::int32_t rounds = RoundsPerPurchase(*gun);
  if (auto* receiver = held ? held->gameObject().getComponent<IAmmoReceiver>() : nullptr)
    receiver->AddAmmo(rounds);
  else
    eng::log::warning("WeaponPurchaseInteractable: the item in hand takes no ammunition; \"AddAmmo\" had no receiver");
  ChargePoints(inventory, gun->ammoCost);
  eng::log::info("Player bought {0} {1} ammo for ${2}", rounds, gun->itemName, gun->ammoCost);
  if (VKLPlayerUI* hud = VKLPlayerUI::Get()) {
    // Runs after AddAmmo so the counts read are those after delivery; a held item of another type
    // casts to null and skips the update.
    if (auto* heldGun = dynamic_cast<VKLPlayerGun*>(held)) hud->UpdateAmmoText(heldGun->GetCurrentAmmo(), heldGun->GetReserve());
  }
}

// Reads the gun once, so a later SetGunData does not change the outline by itself.
void WeaponPurchaseOutline::start() {
  auto* station = gameObject().getComponentInParent<WeaponPurchaseInteractable>();
  auto* renderer = gameObject().getComponent<eng::MeshRenderer>();
  if (!station || !station->GunData()) {
    eng::log::warning("WeaponPurchaseOutline: '{0}' has no wall station with a gun above it; no outline", path());
    return;
  }
  if (!renderer) {
    eng::log::warning("WeaponPurchaseOutline: '{0}' has no renderer to draw the outline", path());
    return;
  }
  renderer->setPropertyInt("_Index", station->GunData()->gunOutlineArrayIndex);
}

}  // namespace holdout
