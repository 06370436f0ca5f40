// Held items: capacity from "MaxEquipableCount", the serialised item changes and the switch timings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/assets.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "game_test.hpp"
#include "player/perk_data.hpp"
#include "player/player_input.hpp"
#include "gun_rig.hpp"

using namespace holdout;
using namespace holdout::fakes;

namespace {

class Inventory : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (const char* n : {"a", "b", "c"}) guns.push_back(makeGun(n));
  }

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

// The mouse wheel is bound as one value; a stick-like binding gives two floats. Either way a scroll down
// steps back through three items and a scroll up steps forward.
TEST_F(Inventory, TheWheelStepsBothWays) {
  struct Case {
    const char* name;
    eng::ActionKind kind;
    const char* binding;
  };
  for (const Case c : {Case{"one value", eng::ActionKind::Value, "<Mouse>/scroll/y"},
                       Case{"two floats", eng::ActionKind::Vector2, "<Mouse>/scroll"}}) {
    SCOPED_TRACE(c.name);
    eng::InputActionAsset actions;
    actions.addMap("Player").addAction("Inventory Next Wheel", c.kind).addBinding(c.binding);
    PlayerRig rig;
    rig.vitals->Health().currentValue = 100;
    rig.inventory->SetStartingItem(guns[0]);
    auto& input = rig.root->addComponent<VKLPlayerInput>();
    input.setEnabled(false);
    input.vklPlayerInputActions = &actions;
    input.setEnabled(true);
    world.step();
    rig.values->SetPlayerValue("MaxEquipableCount", 3);
    rig.inventory->AddNewEquipable(guns[1]);
    rig.inventory->AddNewEquipable(guns[2]);
    world.stepSeconds(1.1f);
    ASSERT_EQ(held(rig), "Gun c");
    auto scroll = [&](float y) {
      eng::input::setControl2("<Mouse>/scroll", {0, y});
      world.step();
      eng::input::setControl2("<Mouse>/scroll", {0, 0});
      world.stepSeconds(1.3f);   // the switch is over
    };
    scroll(-1);
    EXPECT_EQ(held(rig), "Gun b");
    scroll(-1);
    EXPECT_EQ(held(rig), "Gun a");
    scroll(-1);
    EXPECT_EQ(held(rig), "Gun c");   // wraps to the last
    scroll(1);
    EXPECT_EQ(held(rig), "Gun a");
    eng::destroy(*rig.root);
    world.step();
  }
}

struct RecordingEffect : VKLHitEffect {
  std::vector<eng::vec3> spawnedAt;
  void SpawnAt(eng::vec3 position) override { spawnedAt.push_back(position); }
};

TEST_F(Inventory, PerksByAssetAndTheHeadshotEffect) {
  PlayerRig rig;
  world.step();
  RecordingEffect effect;
  VKLPerkData heratic, sameName, streak;
  heratic.itemName = sameName.itemName = VKLPerkData::kHeadshotPerk;
  heratic.hitEffect = &effect;
  streak.itemName = "Streak Striker";

  // Not owned yet: a head hit spawns nothing.
  VKLGameplayEvents::ZombieLimbDamaged({LimbType::Head, {1, 2, 3}});
  EXPECT_TRUE(effect.spawnedAt.empty());

  rig.inventory->AddPerk(streak);
  rig.inventory->AddPerk(heratic);
  rig.inventory->AddPerk(heratic);   // owned already: not listed again
  EXPECT_EQ(rig.inventory->PlayerPerks().size(), 2u);
  EXPECT_TRUE(rig.inventory->HasPerk(&heratic));
  EXPECT_FALSE(rig.inventory->HasPerk(&sameName));   // by asset, not by name
  EXPECT_EQ(rig.inventory->GetPerk(VKLPerkData::kHeadshotPerk), &heratic);
  EXPECT_EQ(rig.inventory->GetPerk("Headshot"), nullptr);

  VKLGameplayEvents::ZombieLimbDamaged({LimbType::Torso, {4, 5, 6}});
  VKLGameplayEvents::ZombieLimbDamaged({LimbType::Head, {1, 2, 3}});
  EXPECT_EQ(effect.spawnedAt, std::vector<eng::vec3>{eng::vec3(1, 2, 3)});   // once, at the head

  rig.inventory->RemovePerk(&heratic);
  EXPECT_FALSE(rig.inventory->HasPerk(&heratic));
  EXPECT_EQ(rig.inventory->PlayerPerks().size(), 1u);

  // A headshot perk without an effect is reported, not followed.
  rig.inventory->AddPerk(sameName);
  VKLGameplayEvents::ZombieLimbDamaged({LimbType::Head, {1, 2, 3}});
  EXPECT_EQ(effect.spawnedAt.size(), 1u);
  EXPECT_TRUE(world.log().contains("has no hit effect"));
}

// A HUD that records what the guns write.
struct AmmoHud : FakeHud, IWeaponHud {
  std::vector<std::pair<int, int>> ammo;
  void UpdateAmmoText(int bullets, int reserve) override { ammo.emplace_back(bullets, reserve); }
  void UpdateFireModeText(std::string_view) override {}
};

TEST_F(Inventory, FillAmmoRefillsEveryHeldGunAndOnlyTheOneInHandWritesTheHud) {
  auto& hud = eng::createObject("HUD").addComponent<AmmoHud>();
  PlayerRig rig(false);
  rig.inventory->SetStartingItem(guns[0]);
  world.step();
  rig.values->SetPlayerValue("MaxEquipableCount", 2);
  rig.inventory->AddNewEquipable(guns[1]);
  world.stepSeconds(0.6f);
  rig.inventory->SwitchEquipable(1);   // back to the first: the one in hand is not the last in the list
  world.stepSeconds(1.3f);
  ASSERT_EQ(held(rig), "Gun a");
  auto* inHand = dynamic_cast<VKLPlayerGun*>(rig.inventory->GetCurrentEquipable());
  auto* holstered = dynamic_cast<VKLPlayerGun*>(rig.inventory->FindEquipable(guns[1]));
  ASSERT_TRUE(inHand && holstered);

  inHand->OnUse();   // 30 / 90 becomes n / 90, with n below 30
  world.stepSeconds(0.25f);
  inHand->OnStopUse();
  const int left = inHand->GetCurrentAmmo();
  ASSERT_LT(left, 30);
  holstered->Upgrade();
  holstered->AddAmmo(-50);   // drained, so the refill shows
  inHand->AddAmmo(-50);

  hud.ammo.clear();
  rig.inventory->FillAmmo();
  EXPECT_EQ(inHand->GetReserve(), 90);
  EXPECT_EQ(holstered->GetReserve(), 180);   // upgraded: twice the starting reserve
  EXPECT_EQ(hud.ammo, (std::vector<std::pair<int, int>>{{left, 90}}));

  hud.ammo.clear();
  holstered->AddAmmo(-10);
  holstered->FillAmmo();
  EXPECT_TRUE(hud.ammo.empty()) << "a holstered gun stays off the HUD";

  rig.inventory->SwitchEquipable(1);   // taken in hand, it shows its own numbers
  world.stepSeconds(0.6f);
  ASSERT_FALSE(hud.ammo.empty());
  EXPECT_EQ(hud.ammo.back(), std::make_pair(30, 180));
}

}  // namespace
