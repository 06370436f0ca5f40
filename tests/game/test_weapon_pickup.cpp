// The shotgun lying in Spawn Hall: the player picks it up, holds both guns, and "Inventory Next" and the
// wheel switch between them with the inventory's timings.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/scene/scene_registry.hpp"
#include "player/player_manager.hpp"
#include "outpost_world.hpp"
#include "weapons/player_gun.hpp"
#include "weapons/weapon_pickup.hpp"

using namespace holdout;
using holdout::testing::kHallSpawn;
using holdout::testing::OutpostWorld;

namespace {

class WeaponPickupLevel : public OutpostWorld {
 protected:
  static std::string held(VKLPlayer& p) {
    auto* e = p.GetInventory()->GetCurrentEquipable();
    return e && e->GetItemData() ? e->GetItemData()->itemName : "";
  }

};

TEST_F(WeaponPickupLevel, TheHallShotgunIsTakenAndBothGunsSwitchByNextAndWheel) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  VKLPlayerInventory& inv = *player->GetInventory();
  ASSERT_EQ(held(*player), "Rifle");

  auto* pickup = eng::findFirst<WeaponPickup>();
  ASSERT_NE(pickup, nullptr);
  EXPECT_LT(glm::length(pickup->transform().position() - kHallSpawn), 4.f);
  EXPECT_EQ(pickup->GetInteractionText(*player), " pick up Shotgun.");
  EXPECT_TRUE(pickup->IsInteractable(*player));

  // What the interaction probe does on "Interact": the item arrives after the holster.
  pickup->Interact(*player);
  EXPECT_TRUE(world.log().contains("Player picked up Shotgun"));
  world.stepSeconds(0.45f);
  EXPECT_EQ(inv.GetEquipableCount(), 1);
  world.stepSeconds(0.1f);
  ASSERT_EQ(inv.GetEquipableCount(), 2);
  EXPECT_EQ(held(*player), "Shotgun");
  EXPECT_NE(dynamic_cast<VKLPlayerGun*>(inv.GetCurrentEquipable()), nullptr);
  world.stepSeconds(0.8f);   // the add's unholster is over
  ASSERT_TRUE(inv.CanSwitch());

  // "Inventory Next": the index moves at once, the switch lasts holster + unholster.
  press("<Keyboard>/q");
  world.step();
  release("<Keyboard>/q");
  EXPECT_EQ(held(*player), "Rifle");
  EXPECT_TRUE(inv.IsSwitching());
  world.step();
  press("<Keyboard>/q");   // refused while switching
  world.step();
  release("<Keyboard>/q");
  EXPECT_EQ(held(*player), "Rifle");
  world.stepSeconds(VKLPlayerInventory::kHolsterTime + VKLPlayerInventory::kUnholsterTime - 0.1f);
  EXPECT_TRUE(inv.IsSwitching());
  world.stepSeconds(0.15f);
  EXPECT_FALSE(inv.IsSwitching());
  EXPECT_TRUE(inv.GetCurrentEquipable()->gameObject().activeSelf());

  // The wheel, either way, reaches the other gun of two.
  press("<Mouse>/scroll/y");
  world.step();
  release("<Mouse>/scroll/y");
  EXPECT_EQ(held(*player), "Shotgun");
  world.stepSeconds(1.3f);
  EXPECT_FALSE(inv.IsSwitching());
  EXPECT_EQ(inv.GetEquipableCount(), 2);

  // Not consumed: a second use at capacity replaces the gun in hand with another shotgun.
  pickup->Interact(*player);
  world.stepSeconds(1.3f);
  EXPECT_EQ(inv.GetEquipableCount(), 2);
  EXPECT_EQ(held(*player), "Shotgun");

  pickup->setEnabled(false);
  EXPECT_FALSE(pickup->IsInteractable(*player));
  EXPECT_FALSE(pickup->IsEnabled());
  EXPECT_EQ(pickup->GetUnableToInteractText(*player), "You can't pick up this weapon.");
}

}  // namespace
