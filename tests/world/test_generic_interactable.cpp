// The level-scripting interactable with the real player: texts, price, power, conditions, hold use with
// its repeat, the trigger's single use and the order in which an effect is delivered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/player_world.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "world/generic_interactable.hpp"

using namespace holdout;

namespace {

struct RecordingListener : InteractableListener {
  std::vector<std::string>* order = nullptr;
  int uses = 0;
  void OnInteracted(VKLPlayer&) override {
    ++uses;
    if (order) order->push_back("listener");
  }
};

class GenericInteractableTest : public holdout::testing::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    loadLevel(nlohmann::json::array());
    spawnPlayer();
    inventory = hub->GetInventory();
    ASSERT_NE(inventory, nullptr);
  }

  GenericInteractable& station(int cost = 0) {
    auto& g = eng::createObject("Station");
    auto& s = g.addComponent<GenericInteractable>();
    s.pointsCost = cost;
    s.OnInteractEvent.addListener({}, [this] {
      ++effects;
      effectTimes.push_back(eng::time::now());
      order.push_back("event");
    });
    listener = &g.addComponent<RecordingListener>();
    listener->order = &order;
    return s;
  }

  void setPoints(int points) { inventory->RemovePoints(inventory->Points() - points); }

  VKLPlayerInventory* inventory = nullptr;
  RecordingListener* listener = nullptr;
  int effects = 0;
  std::vector<double> effectTimes;
  std::vector<std::string> order;
};

TEST_F(GenericInteractableTest, PriceTextsAndTheRateWait) {
  GenericInteractable& free = station();
  setPoints(100);
  EXPECT_EQ(free.GetInteractionText(*hub), "do the thing. ");
  EXPECT_TRUE(free.IsInteractable(*hub));
  free.Interact(*hub);
  EXPECT_EQ(effects, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"event", "listener"}));   // the event list before the listeners
  EXPECT_EQ(inventory->Points(), 100);

  GenericInteractable& paid = station(750);
  EXPECT_EQ(paid.GetInteractionText(*hub), "do the thing. ($750)");
  setPoints(740);
  paid.Interact(*hub);
  EXPECT_EQ(inventory->Points(), 740);
  world.stepSeconds(0.3f);
  setPoints(800);
  paid.Interact(*hub);   // the refused purchase started the wait
  EXPECT_EQ(inventory->Points(), 800);
  world.stepSeconds(0.3f);
  paid.Interact(*hub);
  EXPECT_EQ(inventory->Points(), 50);
  EXPECT_EQ(effects, 2);
}

TEST_F(GenericInteractableTest, APriceAtOrBelowZeroChargesNothing) {
  for (int cost : {0, -500}) {
    GenericInteractable& s = station(cost);
    setPoints(100);
    EXPECT_EQ(s.GetInteractionText(*hub), "do the thing. ") << cost;
    s.Interact(*hub);
    EXPECT_EQ(inventory->Points(), 100) << cost;
  }
  EXPECT_EQ(effects, 2);
}

TEST_F(GenericInteractableTest, PowerAndConditionsDecideTextsAndUse) {
  GenericInteractable& s = station();
  int powered = 0;
  s.OnPoweredEvent.addListener({}, [&] { ++powered; });
  s.requiresPower = true;
  EXPECT_FALSE(s.IsInteractable(*hub));
  EXPECT_EQ(s.GetInteractionText(*hub), "This needs to be powered on first.");
  EXPECT_EQ(s.GetUnableToInteractText(*hub), "This needs to be powered on first.");
  s.Interact(*hub);
  EXPECT_EQ(effects, 0);
  s.Power();
  EXPECT_EQ(powered, 1);
  EXPECT_TRUE(s.IsInteractable(*hub));
  EXPECT_EQ(s.GetInteractionText(*hub), "do the thing. ");

  // A failing condition keeps the verb and glyph (the probe's) but replaces the text; the use is refused.
  VKLPlayerItem key;
  key.itemName = "Key";
  GenericInteractableCondition hasKey;
  hasKey.condition = ConditionType::HasItem;
  hasKey.itemValue = &key;
  hasKey.conditionNotMetText = "You need the key.";
  s.conditions = {hasKey};
  EXPECT_TRUE(s.IsInteractable(*hub));
  EXPECT_EQ(s.GetInteractionText(*hub), "You need the key.");
  s.Interact(*hub);
  EXPECT_EQ(effects, 0);

  // A value not present yet reads as 1, and the read creates it.
  GenericInteractableCondition valueIs;
  valueIs.condition = ConditionType::ValueIs;
  valueIs.conditionValueName = "Keys Found";
  valueIs.conditionValue = 1;
  ASSERT_FALSE(hub->GetPlayerValues()->ValueExists("Keys Found"));
  EXPECT_TRUE(valueIs.IsMet(*hub));
  EXPECT_TRUE(hub->GetPlayerValues()->ValueExists("Keys Found"));
  s.conditions = {valueIs};
  s.Interact(*hub);
  EXPECT_EQ(effects, 1);
}

TEST_F(GenericInteractableTest, HoldRepeatsAtRatePlusDelayUntilReleased) {
  GenericInteractable& s = station(100);
  s.isHoldInteraction = true;
  s.interactionRate = 0.55f;
  s.interactionDelay = 0.2f;
  setPoints(1000);
  const double t0 = eng::time::now();
  s.Interact(*hub);   // what the probe does on press; further presses while held change nothing
  s.Interact(*hub);
  EXPECT_EQ(inventory->Points(), 900);
  world.stepSeconds(2.f);
  EXPECT_EQ(inventory->Points(), 700);   // paid at 0, 0.75 and 1.5 s
  ASSERT_EQ(effectTimes.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(effectTimes[static_cast<std::size_t>(i)] - t0, 0.75 * i + 0.2, 0.04) << i;
  s.OnStopInteract(*hub);
  world.stepSeconds(2.f);
  EXPECT_EQ(inventory->Points(), 700);
  EXPECT_FALSE(s.IsHolding());

  // Released and pressed again while the first hold still waits: only the new hold goes on, so a long
  // delay is not halved by a second routine waking in between.
  s.interactionDelay = 2.f;
  s.Interact(*hub);   // pays
  world.stepSeconds(0.1f);
  s.OnStopInteract(*hub);
  world.stepSeconds(0.9f);
  s.Interact(*hub);   // pays, then every 2.55 s while held
  world.stepSeconds(4.f);
  s.OnStopInteract(*hub);
  world.stepSeconds(3.f);
  EXPECT_EQ(inventory->Points(), 400);
}

TEST_F(GenericInteractableTest, WalkingIntoTheTriggerIsOneUseEvenInHoldMode) {
  GenericInteractable& s = station(100);
  s.isHoldInteraction = true;
  s.interactOnEnter = true;
  auto& trigger = s.gameObject().addComponent<eng::BoxCollider>();
  trigger.setSize({2, 2, 2});
  trigger.setTrigger(true);
  s.transform().setPosition({0, 1, 6});
  setPoints(1000);
  world.stepSeconds(0.2f);
  EXPECT_EQ(inventory->Points(), 1000);   // the player is elsewhere

  character->teleport({0, 0.05f, 6});
  world.stepSeconds(3.f);
  EXPECT_EQ(inventory->Points(), 900);
  EXPECT_FALSE(s.IsHolding());
  EXPECT_EQ(effects, 1);
}

TEST_F(GenericInteractableTest, DisabledAfterUseStillDeliversAfterItsDelay) {
  GenericInteractable& s = station(100);
  s.disableAfterInteraction = true;
  s.interactionDelay = 0.5f;
  setPoints(100);
  s.Interact(*hub);
  EXPECT_FALSE(s.IsEnabled());
  EXPECT_FALSE(s.IsInteractable(*hub));
  EXPECT_EQ(inventory->Points(), 0);
  world.stepSeconds(0.4f);
  EXPECT_EQ(effects, 0);
  world.stepSeconds(0.2f);
  EXPECT_EQ(effects, 1);
  EXPECT_EQ(listener->uses, 1);
}

}  // namespace
