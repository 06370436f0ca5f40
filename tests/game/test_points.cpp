// The points wallet: awards through the event hub, the truncated multiplier, spending and the HUD.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/gameplay_events.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "fake_item.hpp"
#include "game_registration.hpp"
#include "game_test.hpp"
#include "player/perk_data.hpp"
#include "player_rig.hpp"

using namespace holdout;
using holdout::fakes::PlayerRig;

namespace {

using Points = holdout::testing::GameTest;

// The wallet is not emptied between cases, so each award is measured as a difference. The
// multiplier loses its fraction before it is applied: 1.9 counts as 1 and a hit still pays 10,
// while 0.5 counts as 0 and pays nothing at all.
TEST_F(Points, AwardsScaleByTheWholePartOfTheMultiplier) {
  PlayerRig rig(false);   // no HUD: the wallet does not need one
  world.step();
  struct Case {
    float multiplier;
    int hit, kill, reward;
  };
  for (Case c : {Case{1, 10, 50, 10}, Case{2, 20, 100, 20}, Case{1.5f, 10, 50, 10}, Case{1.9f, 10, 50, 10},
                 Case{0.5f, 0, 0, 0}}) {
    SCOPED_TRACE(c.multiplier);
    rig.values->SetPlayerValue("PointsMultiplier", c.multiplier);
    int before = rig.inventory->Points();
    VKLGameplayEvents::ZombieDamaged();
    EXPECT_EQ(rig.inventory->Points() - before, c.hit);
    before = rig.inventory->Points();
    VKLGameplayEvents::ZombieDied({});
    EXPECT_EQ(rig.inventory->Points() - before, c.kill);
    before = rig.inventory->Points();
    VKLGameplayEvents::RewardPoints({10});
    EXPECT_EQ(rig.inventory->Points() - before, c.reward);
  }
}

// A multiplier set before the first award applies to it as well: 500 at 2 gives 1000, and the
// HUD's latest number is the scaled total, not the amount passed in.
TEST_F(Points, StartingPointsPassThroughTheSameAward) {
  PlayerRig rig;
  rig.values->SetPlayerValue("PointsMultiplier", 2);
  rig.inventory->AddPoints(500);   // what the hub does with the spawn record
  EXPECT_EQ(rig.inventory->Points(), 1000);
  EXPECT_EQ(rig.hud->pointsShown.back(), 1000);
}

// PointsCheck is inclusive, so a balance of 250 covers a price of 250 but not 251. RemovePoints
// does not consult it: 250 - 400 leaves -150, and a caller that wants no debt has to check first.
TEST_F(Points, SpendingIsUncheckedAndShown) {
  PlayerRig rig;
  rig.inventory->AddPoints(250);
  EXPECT_TRUE(rig.inventory->PointsCheck(250));
  EXPECT_FALSE(rig.inventory->PointsCheck(251));
  rig.inventory->RemovePoints(400);
  EXPECT_EQ(rig.inventory->Points(), -150);
  EXPECT_EQ(rig.hud->pointsShown.back(), -150);

  // Starting from -150, the award is 1000 * 1e9 = 1e12, far beyond a 32-bit integer, so the
  // balance must stop at the largest one.
  rig.values->SetPlayerValue("PointsMultiplier", 1e9f);   // saturates instead of wrapping
  rig.inventory->AddPoints(1000);
  EXPECT_EQ(rig.inventory->Points(), INT32_MAX);
}

// At a multiplier of 1 this kill would pay 50.
TEST_F(Points, ADisabledInventoryEarnsNothing) {
  PlayerRig rig;
  rig.inventory->setEnabled(false);
  VKLGameplayEvents::ZombieDied({});
  EXPECT_EQ(rig.inventory->Points(), 0);
}

// ---- the starting item ----

// Records the start-up calls the inventory makes on the starting item.
struct ItemProbe : holdout::testing::FakeAimItem {
  // Kept in call order, because the test compares the sequence as well as the number of calls.
  std::vector<std::string> calls;
  // Not owned. It stays null until SetItemData is called, and the item must outlive the probe's
  // use of it.
  VKLPlayerItem* data = nullptr;
  void InitializeReferences() override { calls.push_back("references"); }
  void InitializeValues() override { calls.push_back("values"); }
  void SoftReset() override { calls.push_back("reset"); }
  VKLPlayerItem* GetItemData() override { return data; }
  void SetItemData(VKLPlayerItem* item) override { data = item; }
};

// Overrides the view offset with a fixed value that can be recognised when it arrives at the hub.
struct OffsetItem : VKLPlayerItem {
  std::optional<eng::vec3> GetViewOffset() const override { return eng::vec3(0, -0.1f, 0.2f); }
};

// The starting item goes from item data to template to live component: the inventory instantiates
// the item's prefab when it starts, runs the set-up calls and selects the result.
TEST_F(Points, TheStartingItemIsCreatedSetUpAndSelectedAtStart) {
  // The template below names its component by this string, so the type has to be registered first.
  world.registry().component<ItemProbe>("test.ItemProbe");
  auto tmpl = eng::Template::fromEntry(
      nlohmann::json::parse(R"({"id": "gun", "name": "Gun", "components": [{"type": "test.ItemProbe"}]})"));
  // The item refers to the template through a raw pointer, so both stay alive in this scope for as
  // long as the inventory uses them.
  OffsetItem item;
  item.itemName = "M1911";
  item.itemPrefab = eng::TemplateRef(tmpl.get());

  PlayerRig rig;
  // Given before the first step, because the item is created when the inventory starts.
  rig.inventory->SetStartingItem(&item);
  rig.inventory->AddPoints(500);
  world.step();

  // The cast succeeds only if the held object carries the component from the template.
  auto* held = dynamic_cast<ItemProbe*>(rig.inventory->GetCurrentEquipable());
  ASSERT_NE(held, nullptr);
  // Set up once created, reset again when selected.
  EXPECT_EQ(held->calls, (std::vector<std::string>{"references", "values", "reset", "reset"}));
  EXPECT_TRUE(held->gameObject().activeSelf());
  // The log is emptied so that the next check sees the reselection alone: it resets the item but
  // does not repeat the two initialisation calls.
  held->SetItemData(&item);
  held->calls.clear();
  rig.inventory->SelectEquipable();
  EXPECT_EQ(held->calls, (std::vector<std::string>{"reset"}));
  EXPECT_EQ(held->transform().parent(), &rig.inventoryObject->transform());   // no weapon holder set
  EXPECT_EQ(rig.hub->overrides.back(), eng::vec3(0, -0.1f, 0.2f));
  EXPECT_EQ(rig.hud->pointsShown.back(), 500);
  EXPECT_EQ(rig.values->GetPlayerValue("MaxEquipableCount", 1).value, 0);   // maxEquipables as authored
}

// Life Saver is added twice, yet one removal leaves just the other perk. The final size of 1 holds
// whether a duplicate is dropped on adding or both copies go on removal. Names match
// case-sensitively.
TEST_F(Points, PerksAreFoundAndRemovedByName) {
  PlayerRig rig;
  VKLPerkData lifeSaver, striker;
  lifeSaver.itemName = "Life Saver";
  striker.itemName = "Streak Striker";
  rig.inventory->AddPerk(lifeSaver);
  rig.inventory->AddPerk(striker);
  rig.inventory->AddPerk(lifeSaver);
  EXPECT_TRUE(rig.inventory->HasPerk("Life Saver"));
  EXPECT_FALSE(rig.inventory->HasPerk("life saver"));
  rig.inventory->RemovePerk("Life Saver");
  EXPECT_FALSE(rig.inventory->HasPerk("Life Saver"));
  EXPECT_EQ(rig.inventory->PlayerPerks().size(), 1u);
}

}  // namespace
