// Held items: capacity from "MaxEquipableCount", the serialised item changes and the switch timings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/game_registration.hpp"
#include "engine/core/assets.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "gun_rig.hpp"

using namespace holdout;
using namespace holdout::fakes;

namespace {

class Inventory : public ::testing::Test {
 protected:
  void SetUp() override {
    VKLGameplayEvents::ClearAll();
    registerGame(world.registry());
    for (const char* n : {"a", "b", "c"}) guns.push_back(makeGun(n));
  }
  void TearDown() override { VKLGameplayEvents::ClearAll(); }

  // Asset ids are unique per fixture: a test world may share the asset cache with the one before.
  VKLGunData* makeGun(const std::string& name) {
    static int serial = 0;
    const std::string n = name + std::to_string(++serial);
    auto data = makeGunData();
    data->itemName = "Gun " + name;
    auto* d = static_cast<VKLGunData*>(eng::assets().add("data/guns/inv_" + n, std::move(data)));
    nlohmann::json entry = {{"name", "Gun " + name},
                            {"components", {{{"type", "VKLPlayerGun"},
                                             {"fields", {{"gunData", {{"asset", "data/guns/inv_" + n}}}}}}}}};
    auto* t = static_cast<eng::Template*>(
        eng::assets().add("templates/inv_gun_" + n, eng::Template::fromEntry(entry)));
    d->itemPrefab = t;
    return d;
  }
  std::string held(PlayerRig& rig) {
    auto* e = rig.inventory->GetCurrentEquipable();
    return e && e->GetItemData() ? e->GetItemData()->itemName : "";
  }
  eng::testing::TestWorld world;
  std::vector<VKLGunData*> guns;
};

TEST_F(Inventory, CapacityComesFromTheNamedValue) {
  PlayerRig rig;
  rig.inventory->SetStartingItem(guns[0]);
  world.step();
  rig.values->SetPlayerValue("MaxEquipableCount", 2);
  rig.inventory->AddNewEquipable(guns[1]);
  world.stepSeconds(0.45f);
  EXPECT_EQ(rig.inventory->GetEquipableCount(), 1);   // still holstering
  world.stepSeconds(0.1f);
  EXPECT_EQ(rig.inventory->GetEquipableCount(), 2);
  EXPECT_EQ(held(rig), "Gun b");

  // Full: the item in hand is replaced, and the new one goes last. Two quick pickups in a row stay in
  // capacity, since each decides when it runs.
  rig.inventory->AddNewEquipable(guns[2]);
  rig.inventory->AddNewEquipable(guns[1]);
  world.stepSeconds(1.2f);
  EXPECT_EQ(rig.inventory->GetEquipableCount(), 2);
  EXPECT_EQ(held(rig), "Gun b");

  rig.values->SetPlayerValue("MaxEquipableCount", 3);
  rig.inventory->AddNewEquipable(guns[0]);
  world.stepSeconds(0.6f);
  EXPECT_EQ(rig.inventory->GetEquipableCount(), 3);
}

TEST_F(Inventory, SwitchingWrapsAndTakesItsTime) {
  PlayerRig rig;
  rig.inventory->SetStartingItem(guns[0]);
  world.step();
  EXPECT_FALSE(rig.inventory->CanSwitch());   // one item
  rig.values->SetPlayerValue("MaxEquipableCount", 3);
  rig.inventory->AddNewEquipable(guns[1]);
  rig.inventory->AddNewEquipable(guns[2]);
  EXPECT_FALSE(rig.inventory->CanSwitch());   // changes pending
  world.stepSeconds(1.1f);
  ASSERT_EQ(held(rig), "Gun c");

  rig.inventory->SwitchEquipable(0);   // forward from the last wraps to the first, at once
  EXPECT_EQ(held(rig), "Gun a");
  EXPECT_TRUE(rig.inventory->IsSwitching());
  EXPECT_FALSE(rig.inventory->CanSwitch());
  world.stepSeconds(1.15f);
  EXPECT_TRUE(rig.inventory->IsSwitching());
  world.stepSeconds(0.1f);
  EXPECT_FALSE(rig.inventory->IsSwitching());
  EXPECT_TRUE(rig.inventory->GetCurrentEquipable()->gameObject().activeSelf());

  rig.inventory->SwitchEquipable(-1);   // backward from the first wraps to the last
  EXPECT_EQ(held(rig), "Gun c");
  world.stepSeconds(1.3f);

  rig.inventory->SetEquipableIndex(0);
  rig.inventory->RemoveCurrentEquipable();   // dropping index 0 of three selects what was at index 2
  world.stepSeconds(1.8f);
  EXPECT_EQ(rig.inventory->GetEquipableCount(), 2);
  EXPECT_EQ(held(rig), "Gun c");
}

TEST_F(Inventory, TheLastItemIsKept) {
  PlayerRig rig;
  rig.inventory->SetStartingItem(guns[0]);
  world.step();
  rig.inventory->RemoveCurrentEquipable();
  world.stepSeconds(1);
  EXPECT_EQ(rig.inventory->GetEquipableCount(), 1);
  EXPECT_TRUE(world.log().contains("keeps its last item"));
}

}  // namespace
