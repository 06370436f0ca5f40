/*
 * Takes a use from a key press, a hold or a trigger and turns it into a paid, delayed effect. All
 * three paths meet in InteractOnce, which tests time, conditions and reload, takes the points and
 * then hands over to DelayedInteract. That starts a task that waits, fires the bound events and
 * then tells the listeners. The points are gone before the delay begins, and nothing here gives
 * them back. isHolding ties Interact, the hold routine and stopHolding together: clearing it ends
 * the hold.
 */
#include "world/generic_interactable.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "player/arms_animator.hpp"
#include "player/player.hpp"
#include "player/player_equipable.hpp"
#include "player/player_inventory.hpp"
#include "player/player_values.hpp"
#include "world/station_points.hpp"

namespace holdout {

void GenericInteractableCondition::describe(eng::Fields<GenericInteractableCondition>& f) {
  f.field("condition", &GenericInteractableCondition::condition);
  f.field("conditionValueName", &GenericInteractableCondition::conditionValueName);
  f.field("conditionValue", &GenericInteractableCondition::conditionValue);
  f.field("itemValue", &GenericInteractableCondition::itemValue);
  f.field("conditionNotMetText", &GenericInteractableCondition::conditionNotMetText);
}

void GenericInteractable::describe(eng::Fields<GenericInteractable>& f) {
  f.field("interactionText", &GenericInteractable::interactionText);
  f.field("conditions", &GenericInteractable::conditions);
  f.field("interactionDelay", &GenericInteractable::interactionDelay).min(0);
  f.field("interactionRate", &GenericInteractable::interactionRate).min(0);
  f.field("playInteractAnimation", &GenericInteractable::playInteractAnimation);
  f.field("interactOnEnter", &GenericInteractable::interactOnEnter);
  f.field("disableAfterInteraction", &GenericInteractable::disableAfterInteraction);
  f.field("isHoldInteraction", &GenericInteractable::isHoldInteraction);
  f.field("requiresPower", &GenericInteractable::requiresPower);
  f.field("pointsCost", &GenericInteractable::pointsCost);
  f.field("OnInteractEvent", &GenericInteractable::OnInteractEvent);
  f.field("OnPoweredEvent", &GenericInteractable::OnPoweredEvent);
}

// ---- conditions ----

bool GenericInteractableCondition::IsMet(VKLPlayer& player) const {
  VKLPlayerInventory* inventory = player.GetInventory();
  VKLPlayerValues* values = player.GetPlayerValues();
  // A player without an inventory counts as not having the item, so DoesNotHaveItem passes.
  const bool hasItem = inventory && inventory->HasItem(itemValue.get());
  // Kept in a lambda so that just the four comparisons read the value. Since reading creates a
  // missing one, a comparison listed before a HasValue test on the same name makes that test pass.
  auto value = [&] { return values ? values->GetPlayerValue(conditionValueName, 1).value : 1.f; };
  switch (condition) {
    case ConditionType::DoesNotHaveItem: return !hasItem;
    case ConditionType::HasItem: return hasItem;
    case ConditionType::HasValue: return values && values->ValueExists(conditionValueName);
    case ConditionType::DoesNotHaveValue: return !(values && values->ValueExists(conditionValueName));
    // The comparison is exact, so a value reached through fractional sums may miss its target by a
    // rounding error.
    case ConditionType::ValueIsNot: return value() != conditionValue;
    case ConditionType::ValueIs: return value() == conditionValue;
    case ConditionType::ValueIsGreaterThan: return value() > conditionValue;
    case ConditionType::ValueIsLessThan: return value() < conditionValue;
  }
  // Reached by a number outside the enum, for example from level data: such a condition is never
  // met and blocks the use.
  return false;
}

// ---- texts ----

bool GenericInteractable::AreConditionsMet(VKLPlayer& player) {
  // Tested first, so no condition is evaluated, and no missing value created, while the power is
  // off.
  if (requiresPower && !isPowered) return false;
  for (const GenericInteractableCondition& c : conditions)
    if (!c.IsMet(player)) return false;
  return true;
}

std::string GenericInteractable::GetCostText() const {
  if (pointsCost <= 0) return {};
  return "($" + std::to_string(pointsCost) + ")";
}

std::string GenericInteractable::GetFirstUnmetConditionText(VKLPlayer& player) {
  for (const GenericInteractableCondition& c : conditions)
    if (!c.IsMet(player)) return c.conditionNotMetText;
  return {};
}

std::string GenericInteractable::GetInteractionText(VKLPlayer& player) {
  if (!AreConditionsMet(player) || (requiresPower && !isPowered) || !enabled()) return GetUnableToInteractText(player);
  return interactionText + " " + GetCostText();
}

// Empty when power and conditions are fine, as for a component that is merely disabled, and also
// when the failed condition has no text.
std::string GenericInteractable::GetUnableToInteractText(VKLPlayer& player) {
  if (requiresPower && !isPowered) return kNeedsPowerText;
  return GetFirstUnmetConditionText(player);
}

// Conditions are not considered: with one unmet this still returns true, while GetInteractionText
// returns that condition's text.
bool GenericInteractable::IsInteractable(VKLPlayer&) {
  if (requiresPower && !isPowered) return false;
  return enabled();
}

// ---- use ----

void GenericInteractable::Interact(VKLPlayer& player) {
  if (isHoldInteraction) {
    if (isHolding) return;
    // A hold that was released and pressed again replaces its routine: never two charging at once.
    holdRoutine.stop();
    // Set before the routine starts, because its first pass runs at once and its loop ends when
    // the flag is false.
    isHolding = true;
    holdRoutine = startRoutine(HoldInteractRoutine(eng::Ref<VKLPlayer>(&player)));
    if (!holdRoutine) isHolding = false;   // refused on an inactive object
    return;
  }
  InteractOnce(player);
}

// Refusals for time, conditions or reloading leave nextInteractionTime alone, so the next try may
// follow at once. From the price test on, a use at 10.0 with a rate of 0.55 blocks further ones
// until 10.55.
void GenericInteractable::InteractOnce(VKLPlayer& player) {
  if (eng::time::now() < nextInteractionTime) return;
  if (!AreConditionsMet(player)) return;
  VKLPlayerInventory* inventory = player.GetInventory();
  // Reloading blocks the use just when the arms animation is to play; otherwise a reloading player
  // may interact.
  if (playInteractAnimation && inventory) {
    if (VKLPlayerEquipable* held = inventory->GetCurrentEquipable(); held && held->IsReloading()) return;
  }
  if (requiresPower && !isPowered) return;

  // The wait starts before the price test, so a refused purchase waits too.
  nextInteractionTime = eng::time::now() + static_cast<double>(interactionRate);
  if (pointsCost > 0) {
    // The last point of refusal: beyond it the use is paid for and goes through. A player without
    // an inventory can still make a free use.
    if (!inventory || !ChargePoints(*inventory, pointsCost)) return;
  }
  DelayedInteract(player);
  if (disableAfterInteraction) setEnabled(false);
}

void GenericInteractable::OnStopInteract(VKLPlayer&) { stopHolding(); }

void GenericInteractable::onDisable() { stopHolding(); }

void GenericInteractable::stopHolding() {
  isHolding = false;
  holdRoutine.stop();
}

// Holds the player by handle, since the player may be destroyed during a wait; the hold then ends.
eng::Routine GenericInteractable::HoldInteractRoutine(eng::Ref<VKLPlayer> player) {
  while (isHolding) {
    VKLPlayer* p = player.get();
    if (!p) break;
    InteractOnce(*p);
    // The use may have disabled this component, and onDisable clears the flag.
    if (!isHolding) break;
    // Adding the delay lets one effect arrive before the next charge: a rate of 0.55 and a delay
    // of 1 give a try every 1.55 seconds. A refused try waits as long, and the hold goes on.
    co_await eng::seconds(interactionRate + interactionDelay);
  }
  isHolding = false;
  co_await eng::nextFrame();
}

// The animation plays at once; the delay holds back just the effect.
void GenericInteractable::DelayedInteract(VKLPlayer& player) {
  if (playInteractAnimation) {
    if (IArmsAnimator* arms = player.GetPCHAnimator()) arms->PlayInteractAnimation();
  }
  eng::runTask(DelayedInteractTask(eng::Ref<VKLPlayer>(&player)), gameObject());
}

eng::Task GenericInteractable::DelayedInteractTask(eng::Ref<VKLPlayer> player) {
  co_await eng::delay(interactionDelay);
  OnInteractEvent.invoke();
  // The bound events fire even if the player is gone by now, but the listeners need a player and
  // are skipped.
  if (VKLPlayer* p = player.get()) onInteract.raise(*p);
}

// The flag is set first, so handlers of the event already see the power on. A repeated call fires
// the event again.
void GenericInteractable::Power() {
  isPowered = true;
  OnPoweredEvent.invoke();
}

// Walking in is a single use, even in hold mode: no release ever comes from a trigger, so a hold started
// here would charge for as long as the game runs.
void GenericInteractable::onTriggerEnter(eng::Collider& other) {
  if (!interactOnEnter) return;
  if (VKLPlayer* player = other.gameObject().getComponent<VKLPlayer>()) InteractOnce(*player);
}

}  // namespace holdout
