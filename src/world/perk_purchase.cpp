#include "world/perk_purchase.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "player/arms_animator.hpp"
#include "player/perk_data.hpp"
#include "player/player.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "world/station_points.hpp"

namespace holdout {

void PerkPurchaseInteractable::describe(eng::Fields<PerkPurchaseInteractable>& f) {
  f.field("interactionDelay", &PerkPurchaseInteractable::interactionDelay).min(0);
  f.field("interactionRate", &PerkPurchaseInteractable::interactionRate).min(0);
  f.field("perkData", &PerkPurchaseInteractable::perkData).required();
}

PerkPurchaseInteractable::Situation PerkPurchaseInteractable::situationOf(VKLPlayer& player) const {
  Situation s;
  const VKLPerkData* perk = perkData.get();
  const VKLPlayerInventory* inventory = player.GetInventory();
  if (!perk || !inventory) return s;
  s.owned = inventory->HasPerk(perk);
  s.affordable = CanAfford(*inventory, perk->Cost());
  return s;
}

std::string PerkPurchaseInteractable::affordText() const {
  const VKLPerkData* perk = perkData.get();
  return eng::format("You can't afford this. (${0})", perk ? perk->Cost() : 0);
}

std::string PerkPurchaseInteractable::GetInteractionText(VKLPlayer& player) {
  // While a perk is on its way the other texts would mislead: it is paid for and not yet owned.
  if (perkPending) return kPendingText;
  const Situation s = situationOf(player);
  if (!s.affordable) return affordText();
  if (s.owned) return kOwnedText;
  const VKLPerkData* perk = perkData.get();
  return eng::format("Purchase {0} for ${1}", perk ? perk->itemName : std::string(), perk ? perk->Cost() : 0);
}

std::string PerkPurchaseInteractable::GetUnableToInteractText(VKLPlayer& player) {
  if (perkPending) return kPendingText;
  const Situation s = situationOf(player);
  if (!s.affordable) return affordText();
  return s.owned ? kOwnedText : kCannotPurchaseText;
}

bool PerkPurchaseInteractable::IsInteractable(VKLPlayer& player) {
  if (perkPending || !perkData) return false;
  const Situation s = situationOf(player);
  return !s.owned && s.affordable;
}

void PerkPurchaseInteractable::Interact(VKLPlayer& player) {
  const Situation s = situationOf(player);
  eng::log::info("alreadyHasPerk: {0}", s.owned);
  if (!IsInteractable(player)) return;
  const double now = eng::time::now();
  if (now < nextInteractionTime) return;
  nextInteractionTime = now + static_cast<double>(interactionRate);
  const std::int32_t cost = perkData->Cost();
  if (!ChargePoints(*player.GetInventory(), cost)) return;
  deliver(player, cost > 0 ? cost : 0);
}

// Started by other code, a delivery was not paid here, so it has nothing to give back.
void PerkPurchaseInteractable::DelayedInteract(VKLPlayer& player) { deliver(player, 0); }

void PerkPurchaseInteractable::deliver(VKLPlayer& player, std::int32_t paid) {
  perkPending = true;
  if (IArmsAnimator* arms = player.GetPCHAnimator()) arms->PlayInjectAnimation();
  eng::runTask(DelayedInteractTask(eng::Ref<VKLPlayer>(&player), paid), gameObject());
}

eng::Task PerkPurchaseInteractable::DelayedInteractTask(eng::Ref<VKLPlayer> player, std::int32_t paid) {
  co_await eng::delay(interactionDelay);
  perkPending = false;
  VKLPlayer* p = player.get();
  VKLPerkData* perk = perkData.get();
  if (!p || !perk) co_return;
  VKLPlayerInventory* inventory = p->GetInventory();
  // Another machine of the same perk may have delivered it meanwhile: a second copy would set the values,
  // the sound and the icon again for nothing, so the points go back instead.
  if (inventory && inventory->HasPerk(perk)) {
    RefundPoints(*inventory, paid);
    eng::log::info("PerkPurchaseInteractable: \"{0}\" is already owned; refunded ${1}", perk->itemName, paid);
    co_return;
  }
  if (VKLPlayerUI* hud = VKLPlayerUI::Get()) hud->PulseVignette();
  perk->ApplyPerk(*p);
}

}  // namespace holdout
