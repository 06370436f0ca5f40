#pragma once
// The level-scripting station: a configurable interactable with a points price, conditions on the
// player, an optional power requirement, press or hold use and an optional delay. Its effect goes to the
// event list bound in the level (OnInteractEvent) and then to the InteractableListener components on the
// same object (OnInteract).
#include <cstdint>
#include <string>
#include <vector>

#include "core/interactable.hpp"
#include "core/powerable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/collider.hpp"
#include "player/player_item.hpp"

namespace holdout {

enum class ConditionType : std::int32_t {
  DoesNotHaveItem = 0,
  HasItem = 1,
  HasValue = 2,
  DoesNotHaveValue = 3,
  ValueIsNot = 4,
  ValueIs = 5,
  ValueIsGreaterThan = 6,
  ValueIsLessThan = 7,
};

// One test on the player; every condition of an interactable must hold for it to be offered and accepted.
struct GenericInteractableCondition {
  ConditionType condition = ConditionType::DoesNotHaveItem;
  std::string conditionValueName;          // a player value, for the value tests
  float conditionValue = 0;
  eng::AssetRef<VKLPlayerItem> itemValue;  // for the item tests; none matches no held item
  std::string conditionNotMetText;         // the prompt while this condition fails

  // The value tests read with default 1, which creates a missing value: it counts as 1 from then on.
  bool IsMet(VKLPlayer& player) const;

  static void describe(eng::Fields<GenericInteractableCondition>& f);
};

class GenericInteractable : public eng::Component,
                            public IInteractable,
                            public IPowerable,
                            public IInteractNotifier,
                            public eng::ITriggerReceiver {
 public:
  static constexpr const char* kNeedsPowerText = "This needs to be powered on first.";

  std::string interactionText = "do the thing.";
  std::vector<GenericInteractableCondition> conditions;
  float interactionDelay = 0;       // seconds between the paid use and its effect
  float interactionRate = 0.55f;    // minimum seconds between two accepted uses
  bool playInteractAnimation = false;
  bool interactOnEnter = false;
  bool disableAfterInteraction = false;
  bool isHoldInteraction = false;
  bool requiresPower = false;
  std::int32_t pointsCost = 0;      // 0 or less is free
  eng::EventList OnInteractEvent;
  eng::EventList OnPoweredEvent;

  // ---- IInteractable ----
  // Hold mode starts the hold routine (which makes the first use at once); press mode is one use.
  void Interact(VKLPlayer& player) override;
  void OnStopInteract(VKLPlayer& player) override;
  std::string GetInteractionText(VKLPlayer& player) override;
  std::string GetUnableToInteractText(VKLPlayer& player) override;
  bool IsInteractable(VKLPlayer& player) override;
  bool IsEnabled() override { return enabled(); }
  bool IsHoldInteraction() const override { return isHoldInteraction; }

  // ---- IPowerable ----
  void Power() override;

  // ---- IInteractNotifier: the listeners, raised with the player after OnInteractEvent ----
  InteractHandler& OnInteract() override { return onInteract; }

  bool IsPowered() const { return isPowered; }
  bool IsHolding() const { return isHolding; }
  double NextInteractionTime() const { return nextInteractionTime; }

  // The effect, after interactionDelay of scaled time. Runs as a task, so it is delivered even when the
  // component is disabled meanwhile.
  void DelayedInteract(VKLPlayer& player);

  bool AreConditionsMet(VKLPlayer& player);
  std::string GetCostText() const;   // "($750)", or empty when free
  std::string GetFirstUnmetConditionText(VKLPlayer& player);

  void onTriggerEnter(eng::Collider& other) override;
  void onDisable() override;

  static void describe(eng::Fields<GenericInteractable>& f);

 private:
  // One use under every rule but the hold mode: rate, conditions, reload, power, price. The hold routine
  // and the trigger come here, so neither can start a second hold.
  void InteractOnce(VKLPlayer& player);
  eng::Routine HoldInteractRoutine(eng::Ref<VKLPlayer> player);
  eng::Task DelayedInteractTask(eng::Ref<VKLPlayer> player);
  void stopHolding();

  InteractHandler onInteract;
  double nextInteractionTime = 0;
  bool isPowered = false;
  bool isHolding = false;
  eng::RoutineHandle holdRoutine;
};

}  // namespace holdout
