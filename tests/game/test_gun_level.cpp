// The shipped level's gun path end to end: the player spawns in Outpost holding the starting rifle, turns
// to the hall's damage tester and holds Fire at it for a second, and the magazine, the tester and the
// summary agree.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/render/camera_effects.hpp"
#include "engine/scene/scene_registry.hpp"
#include "player/player_manager.hpp"
#include "outpost_world.hpp"
#include "weapons/hit_surfaces.hpp"
#include "weapons/player_gun.hpp"
#include "weapons/player_summary.hpp"

using namespace holdout;
using holdout::testing::OutpostWorld;

namespace {

using GunLevel = OutpostWorld;

TEST_F(GunLevel, HoldingFireAtTheTesterSpendsOneRoundPerHitAndTheSummaryReportsTheRifle) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  auto* gun = dynamic_cast<VKLPlayerGun*>(player->GetInventory()->GetCurrentEquipable());
  ASSERT_NE(gun, nullptr) << "the player should hold the starting rifle";
  ASSERT_NE(gun->GetItemData(), nullptr);
  EXPECT_EQ(gun->GetItemData()->itemName, "Rifle");
  EXPECT_EQ(gun->GetCurrentFireMode(), FireMode::FullAuto);
  const int magazine = gun->GetBulletsLeft();
  const int reserve = gun->GetReserve();
  EXPECT_EQ(magazine, 30);
  EXPECT_EQ(reserve, 120);

  auto* tester = eng::findFirst<DamageTester>();
  ASSERT_NE(tester, nullptr);
  aimAt(*player, tester->transform().position());
  // A damage perk in effect: every hit carries data damage x "DamageMultiplier".
  player->GetPlayerValues()->SetPlayerValue("DamageMultiplier", 1.5f);

  auto* shaker = eng::findFirst<eng::CameraShaker>();
  ASSERT_NE(shaker, nullptr) << "the player's camera should carry a shaker";
  press("<Mouse>/leftButton");
  world.stepSeconds(0.05f);
  EXPECT_GT(shaker->activeShakes(), 0) << "each shot shakes the camera a little";
  world.stepSeconds(0.95f);
  release("<Mouse>/leftButton");
  world.stepFrames(3);

  const int shots = magazine - gun->GetBulletsLeft();
  // 600 rounds a minute held for one second: ten shots, eleven when the first and last frames both fire.
  EXPECT_GE(shots, 10);
  EXPECT_LE(shots, 11);
  EXPECT_FALSE(gun->IsShooting());
  EXPECT_EQ(tester->HitCount(), shots) << "every shot should land on the tester";
  EXPECT_FLOAT_EQ(tester->TotalDamage(), static_cast<float>(tester->HitCount()) * 25.f * 1.5f);
  EXPECT_EQ(gun->GetReserve(), reserve);   // no reload while rounds are left

  nlohmann::ordered_json out;
  WritePlayerSummary(out);
  ASSERT_TRUE(out.contains("player"));
  ASSERT_TRUE(out["player"].contains("item")) << out.dump();
  const auto& item = out["player"]["item"];
  EXPECT_EQ(item.value("name", ""), "Rifle");
  EXPECT_EQ(item.value("ammo", -1), magazine - shots);
  EXPECT_EQ(item.value("reserve", -1), reserve);
}

TEST_F(GunLevel, TheSummaryHasNoItemWhileNothingIsHeld) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  // Index past the list: the current-item read returns none and the summary skips the key.
  player->GetInventory()->SetEquipableIndex(player->GetInventory()->GetEquipableCount());
  nlohmann::ordered_json out;
  WritePlayerSummary(out);
  ASSERT_TRUE(out.contains("player"));
  EXPECT_FALSE(out["player"].contains("item")) << out.dump();
  EXPECT_TRUE(out["player"].contains("points"));
}

}  // namespace
