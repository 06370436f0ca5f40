/*
 * Sells an upgrade for the item in the player's hand, with a delay between payment and delivery.
 * Interact checks, charges and records the price, then DelayedInteract raises upgradePending and
 * starts a task. After interactionDelay the task upgrades whatever is then in hand, or refunds the
 * price if that item can't take it. The station refuses use until Power has been called.
 */
#include "world/upgrade_station.hpp"

#include "core/upgradable.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "player/arms_animator.hpp"
#include "player/player.hpp"
#include "player/player_equipable.hpp"
#include "player/player_inventory.hpp"
#include "player/player_item.hpp"
#include "world/station_points.hpp"

namespace holdout {

void UpgradeWeaponPurchaseInteractable::describe(eng::Fields<UpgradeWeaponPurchaseInteractable>& f) {
  f.field("interactionDelay", &UpgradeWeaponPurchaseInteractable::interactionDelay).min(0);
  f.field("interactionRate", &UpgradeWeaponPurchaseInteractable::interactionRate).min(0);
  f.field("cost", &UpgradeWeaponPurchaseInteractable::cost);
  f.field("OnInteract", &UpgradeWeaponPurchaseInteractable::OnInteract);
  f.field("OnPowered", &UpgradeWeaponPurchaseInteractable::OnPowered);
}

// Null covers both a player without an inventory and a held item that can't be upgraded.
IUpgradable* UpgradeWeaponPurchaseInteractable::upgradableOf(VKLPlayer& player) {
  VKLPlayerInventory* inventory = player.GetInventory();
  return inventory ? inventory->GetCurrentUpgradable() : nullptr;
}

std::string UpgradeWeaponPurchaseInteractable::GetInteractionText(VKLPlayer& player) {
  // While an upgrade is on its way the other reasons would mislead: the price has just been paid and the
  // gun is not upgraded yet.
  if (upgradePending) return kUpgradingText;
  VKLPlayerInventory* inventory = player.GetInventory();
  // Price is checked before power, so a player short of points sees this text even at an unpowered
  // station.
  if (!inventory || !CanAfford(*inventory, cost)) return eng::format("You can't afford this. (${0})", cost);
  if (!isPowered) return kNeedsPowerText;
  IUpgradable* upgradable = upgradableOf(player);
  if (upgradable && upgradable->IsUpgraded()) return kAlreadyUpgradedText;
  if (!upgradable) return kCannotUpgradeText;
  VKLPlayerEquipable* held = inventory->GetCurrentEquipable();
  const VKLPlayerItem* data = held ? held->GetItemData() : nullptr;
  return eng::format("Upgrade {0} for ${1}", data ? data->itemName : std::string(), cost);
}

// The wait set by interactionRate is not part of this answer; Interact tests it separately.
bool UpgradeWeaponPurchaseInteractable::IsInteractable(VKLPlayer& player) {
  if (upgradePending || !isPowered || !enabled()) return false;
  VKLPlayerInventory* inventory = player.GetInventory();
  if (!inventory || !CanAfford(*inventory, cost)) return false;
  IUpgradable* upgradable = upgradableOf(player);
  return upgradable && !upgradable->IsUpgraded();
}

void UpgradeWeaponPurchaseInteractable::Interact(VKLPlayer& player) {
  if (!IsInteractable(player)) return;
  const double now = eng::time::now();
  if (now < nextInteractionTime) return;
  // With a rate of 0.5, a use at 10.0 s blocks further ones until 10.5 s.
  nextInteractionTime = now + static_cast<double>(interactionRate);
  if (!ChargePoints(*player.GetInventory(), cost)) return;
  // A cost of -50 charged nothing, so it is recorded as 0 and can't produce a refund.
  paidForNext = cost > 0 ? cost : 0;
  DelayedInteract(player);
}

void UpgradeWeaponPurchaseInteractable::DelayedInteract(VKLPlayer& player) {
  upgradePending = true;
  if (IArmsAnimator* arms = player.GetPCHAnimator()) arms->PlayUpgradeAnimation();
  // Only what Interact took can be given back; a delivery started by other code refunds nothing.
  const std::int32_t paid = paidForNext;
  // The amount now travels with the task, so a later change of cost leaves this refund as it was.
  paidForNext = 0;
  eng::runTask(DelayedInteractTask(eng::Ref<VKLPlayer>(&player), paid), gameObject());
}

eng::Task UpgradeWeaponPurchaseInteractable::DelayedInteractTask(eng::Ref<VKLPlayer> player, std::int32_t paid) {
  co_await eng::delay(interactionDelay);
  // Lowered before the event and the early exits, so each path past the delay reopens the station.
  upgradePending = false;
  // Raised for every delivery, even one that ends in a refund or finds the player gone.
  OnInteract.invoke();
  VKLPlayer* p = player.get();
  if (!p) co_return;
  // The item in hand now takes the upgrade: the paid-for gun, unless the player switched meanwhile.
  IUpgradable* upgradable = upgradableOf(*p);
  if (upgradable && !upgradable->IsUpgraded()) {
    upgradable->Upgrade();
    co_return;
  }
  if (VKLPlayerInventory* inventory = p->GetInventory(); inventory && paid > 0) {
    RefundPoints(*inventory, paid);
    eng::log::info("UpgradeWeaponPurchaseInteractable: the item in hand can't take the upgrade; refunded ${0}", paid);
  }
}

// Nothing here clears isPowered again; a repeated call only raises the event once more.
void UpgradeWeaponPurchaseInteractable::Power() {
  OnPowered.invoke();
  isPowered = true;
}

}  // namespace holdout
