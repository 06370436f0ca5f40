// The player's actions reach the held item and the inventory by name; a missing name is skipped.
#include <gtest/gtest.h>

#include "core/game_registration.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/testing/test_world.hpp"
#include "player/player_input.hpp"
#include "gun_rig.hpp"

using namespace holdout;
using namespace holdout::fakes;

namespace {

struct FakeMelee : eng::Component, IQuickMelee {
  int melees = 0;
  void TryMelee() override { ++melees; }
};

class InputRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    VKLGameplayEvents::ClearAll();
    registerGame(world.registry());
    data->fireModes = {FireMode::FullAuto, FireMode::SemiAuto};
    auto& map = actions.addMap("Player");
    // Every routed action but "Grenade".
    const char* keys[] = {"<Keyboard>/f", "<Keyboard>/r", "<Mouse>/rightButton", "", "<Keyboard>/e",
                          "<Keyboard>/b", "<Keyboard>/q", "<Keyboard>/v"};
    for (int i = 0; i < 8; ++i) {
      auto& a = map.addAction(std::string(VKLPlayerInput::kActionNames[static_cast<std::size_t>(i)]),
                              i == 3 ? eng::ActionKind::Vector2 : eng::ActionKind::Button);
      if (*keys[i]) a.addBinding(keys[i]);
    }
  }
  void TearDown() override { VKLGameplayEvents::ClearAll(); }
  void tap(const char* path) {
    eng::input::setControl(path, 1);
    world.step();
    eng::input::setControl(path, 0);
    world.step();
  }
  eng::testing::TestWorld world;
  std::unique_ptr<VKLGunData> data = makeGunData();
  eng::InputActionAsset actions;
};

TEST_F(InputRouting, EachActionByName) {
  GunRig rig(*data);
  rig.vitals->Health().currentValue = 100;
  auto& melee = rig.root->addComponent<FakeMelee>();
  // The rig's gun is not held by the inventory; hold it as the current item.
  data->itemPrefab = nullptr;
  auto& input = rig.root->addComponent<VKLPlayerInput>();
  input.setEnabled(false);
  input.vklPlayerInputActions = &actions;
  input.playerQuickMelee = &melee;
  input.setEnabled(true);
  EXPECT_TRUE(world.log().contains("\"Grenade\" is missing"));
  world.step();
  EXPECT_EQ(rig.inventory->GetCurrentEquipable(), nullptr);   // nothing held: routed calls do nothing
  tap("<Keyboard>/f");
  tap("<Keyboard>/v");
  EXPECT_EQ(melee.melees, 1);

  // Hold the gun and route again.
  rig.inventory->SetStartingItem(nullptr);
  const_cast<std::vector<eng::Ref<VKLPlayerEquipable>>&>(rig.inventory->PlayerItems()).emplace_back(rig.gun);
  eng::input::setControl("<Keyboard>/f", 1);
  world.step();
  EXPECT_TRUE(rig.gun->IsShooting());
  world.stepSeconds(0.25f);
  eng::input::setControl("<Keyboard>/f", 0);
  world.step();
  EXPECT_FALSE(rig.gun->IsShooting());
  EXPECT_LT(rig.gun->GetCurrentAmmo(), 30);

  eng::input::setControl("<Mouse>/rightButton", 1);
  world.step();
  EXPECT_TRUE(rig.gun->IsAiming());
  eng::input::setControl("<Mouse>/rightButton", 0);
  world.step();
  EXPECT_FALSE(rig.gun->IsAiming());

  tap("<Keyboard>/b");
  EXPECT_EQ(rig.gun->GetCurrentFireMode(), FireMode::SemiAuto);
  const int before = rig.gun->GetCurrentAmmo();
  tap("<Keyboard>/r");
  EXPECT_TRUE(rig.gun->IsReloading());
  world.stepSeconds(1.1f);
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 31);
  EXPECT_LT(before, 31);

  // A dead player's presses route nowhere.
  rig.vitals->Health().currentValue = 0;
  tap("<Keyboard>/v");
  EXPECT_EQ(melee.melees, 1);
}

}  // namespace
