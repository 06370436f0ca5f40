// The window repair as a level wires it: a hold-use interactable whose event list calls the barricade's
// RepairOnce, used by the real player, puts one plank back per accepted use and pays into the wallet.
#include <gtest/gtest.h>

#include <string>

#include "../game/player_world.hpp"
#include "ai/barricade.hpp"
#include "engine/core/engine.hpp"
#include "player/player_inventory.hpp"
#include "world/generic_interactable.hpp"

using namespace holdout;

namespace {

class BarricadeRepair : public holdout::testing::PlayerWorld {
 protected:
  void TearDown() override {
    AIBarricade::rewardBudget = AIBarricade::kDefaultRewardBudget;
    PlayerWorld::TearDown();
  }
};

TEST_F(BarricadeRepair, HoldingInteractPutsPlanksBackOneAtATimeAndPays) {
  nlohmann::json planks = nlohmann::json::array();
  for (int i = 0; i < 5; ++i) planks.push_back(nlohmann::json::object());
  nlohmann::json objects = {
      {{"id", "window"},
       {"name", "Window"},
       {"components", {{{"type", "AIBarricade"}, {"fields", {{"barricadeModels", planks}}}}}}},
      {{"id", "repair"},
       {"components",
        {{{"type", "GenericInteractable"},
          {"fields",
           {{"isHoldInteraction", true},
            {"interactionRate", 0.55f},
            {"OnInteractEvent", {{{"target", "window"}, {"component", "AIBarricade"}, {"op", "RepairOnce"}}}}}}}}}}};
  const eng::LoadReport report = loadLevel(objects);
  ASSERT_FALSE(report.hasErrors()) << report.problems()[0].line();
  spawnPlayer({0, 0, -3});
  AIBarricade* window = eng::findFirst<AIBarricade>();
  GenericInteractable* repair = eng::findFirst<GenericInteractable>();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(repair, nullptr);
  ASSERT_EQ(window->planksLeft, 5);
  for (int i = 0; i < 4; ++i) window->Damage({});
  VKLPlayerInventory* inventory = hub->GetInventory();
  const int points = inventory->Points();

  repair->Interact(*hub);     // the first use at once, then one every 0.55 s while held
  world.stepSeconds(0.8f);
  EXPECT_EQ(window->planksLeft, 3);
  repair->OnStopInteract(*hub);
  world.stepSeconds(1.f);
  EXPECT_EQ(window->planksLeft, 3);   // released: no more planks
  EXPECT_EQ(inventory->Points() - points, 20);
  EXPECT_EQ(AIBarricade::rewardBudget, 130);
}

}  // namespace
