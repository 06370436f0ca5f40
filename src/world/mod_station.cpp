/*
 * Sells a weapon mod at a station, from prompt text through payment to delayed delivery.
 * situationOf supplies the facts for the texts and for IsInteractable, so what the player reads
 * and what the station accepts rest on the same test. Interact charges the points and passes the
 * amount through deliver to DelayedInteractTask, which hands over the mod or refunds that amount.
 * modPending spans the wait and blocks further purchases.
 */
#include "world/mod_station.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "player/held_gun.hpp"
#include "player/player.hpp"
#include "player/player_inventory.hpp"
#include "weapons/player_viewmodel_animator.hpp"
#include "weapons/weapon_mod.hpp"
#include "world/station_points.hpp"

namespace holdout {

void HitEffectPurchaseInteractable::describe(eng::Fields<HitEffectPurchaseInteractable>& f) {
  f.field("interactionDelay", &HitEffectPurchaseInteractable::interactionDelay).min(0);
  f.field("interactionRate", &HitEffectPurchaseInteractable::interactionRate).min(0);
  f.field("m_renderer", &HitEffectPurchaseInteractable::m_renderer);
  f.field("hitEffectData", &HitEffectPurchaseInteractable::hitEffectData).required();
}

// Dresses the model once. SetHitEffectData only stores the mod, so it has to be called before this
// for its rock to show.
void HitEffectPurchaseInteractable::start() {
  const VKLWeaponMod* mod = hitEffectData.get();
  eng::MeshRenderer* r = m_renderer.get();
  if (mod && r) r->setMaterial(mod->RockMaterial());
}

HitEffectPurchaseInteractable::Situation HitEffectPurchaseInteractable::situationOf(VKLPlayer& player) const {
  Situation s;
  const VKLWeaponMod* mod = hitEffectData.get();
  const VKLPlayerInventory* inventory = player.GetInventory();
  // With no mod or no inventory both flags stay false, so the station refuses the purchase and the
  // texts fall to the "can't afford" case.
  if (!mod || !inventory) return s;
  s.owned = inventory->HasWeaponMod(mod);
  s.affordable = CanAfford(*inventory, mod->Cost());
  return s;
}

std::string HitEffectPurchaseInteractable::GetInteractionText(VKLPlayer& player) {
  // While a mod is on its way the other texts would mislead: it is paid for and not yet on the gun.
  if (modPending) return kPendingText;
  const Situation s = situationOf(player);
  // Price is tested before ownership: a player who is short of points reads that even with the mod
  // already on the gun.
  if (!s.affordable) return kCannotAffordText;
  if (s.owned) return kOwnedText;
  const VKLWeaponMod* mod = hitEffectData.get();
  return eng::format("Purchase {0} for ${1}", mod ? mod->ItemName() : std::string(), mod ? mod->Cost() : 0);
}

std::string HitEffectPurchaseInteractable::GetUnableToInteractText(VKLPlayer& player) {
  if (modPending) return kPendingText;
  const Situation s = situationOf(player);
  if (!s.affordable) return kCannotAffordText;
  return s.owned ? kOwnedText : kCannotPurchaseText;
}

// The purchase interval is not part of this test, so the prompt can offer a purchase while
// Interact still ignores the press.
bool HitEffectPurchaseInteractable::IsInteractable(VKLPlayer& player) {
  if (modPending || !hitEffectData) return false;
  const Situation s = situationOf(player);
  return !s.owned && s.affordable;
}

void HitEffectPurchaseInteractable::Interact(VKLPlayer& player) {
  // The perk machine's wording, kept so both stations read alike in the log.
  eng::log::info("alreadyHasPerk: {0}", situationOf(player).owned);
  if (!IsInteractable(player)) return;
  const double now = eng::time::now();
  if (now < nextInteractionTime) return;
  // Set before charging, so a charge that fails also uses up the interval. With a rate of 0.55, a
  // press let through at 10.0 s blocks others until 10.55 s.
  nextInteractionTime = now + static_cast<double>(interactionRate);
  const std::int32_t cost = hitEffectData->Cost();
  if (!ChargePoints(*player.GetInventory(), cost)) return;
  deliver(player, cost > 0 ? cost : 0);
}

// Started by other code, a delivery was not paid here, so it has nothing to give back.
void HitEffectPurchaseInteractable::DelayedInteract(VKLPlayer& player) { deliver(player, 0); }

void HitEffectPurchaseInteractable::deliver(VKLPlayer& player, std::int32_t paid) {
  // Must be set before the task starts, because the task is what clears it once the delay is over.
  modPending = true;
  const VKLWeaponMod* mod = hitEffectData.get();
  // Only this kind of arms animator has the rock smash; with another one, or none, the delivery
  // goes ahead without it.
  if (auto* arms = dynamic_cast<VKLPlayerViewmodelAnimator*>(player.GetPCHAnimator()); arms && mod)
    arms->PlayElementalRockSmashAnimation(mod->EmbersMaterial(), mod->RockMaterial());
  eng::runTask(DelayedInteractTask(eng::Ref<VKLPlayer>(&player), paid), gameObject());
}

eng::Task HitEffectPurchaseInteractable::DelayedInteractTask(eng::Ref<VKLPlayer> player, std::int32_t paid) {
  co_await eng::delay(interactionDelay);
  // Cleared ahead of the early exits below, so none of them leaves the station blocked.
  modPending = false;
  VKLPlayer* p = player.get();
  VKLWeaponMod* mod = hitEffectData.get();
  if (!p || !mod) co_return;
  VKLPlayerInventory* inventory = p->GetInventory();
  if (!inventory) co_return;
  // The item in hand now takes the mod: the paid-for gun, unless the player switched meanwhile.
  const bool gunInHand = dynamic_cast<IWeaponModHolder*>(inventory->GetCurrentEquipable()) != nullptr;
  if (gunInHand && !inventory->HasWeaponMod(mod)) {
    inventory->AddWeaponMod(mod);
    co_return;
  }
  RefundPoints(*inventory, paid);
  eng::log::info("HitEffectPurchaseInteractable: the item in hand can't take \"{0}\"; refunded ${1}", mod->ItemName(),
                 paid);
}

}  // namespace holdout
