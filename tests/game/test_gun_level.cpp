// The shipped level's gun path end to end: the player spawns in Outpost holding the starting rifle, holds
// Fire at the hall's damage tester for a second, and the magazine, the tester and the summary agree.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/scene/scene_registry.hpp"
#include "player/player_manager.hpp"
#include "player/player_summary.hpp"
#include "player_world.hpp"
#include "weapons/hit_surfaces.hpp"
#include "weapons/player_gun.hpp"

using namespace holdout;
using holdout::testing::PlayerWorld;

namespace {

// Spawn Hall faces the damage tester across the hall.
constexpr eng::vec3 kHallSpawn{2.3f, 0.05f, -8.2f};

class GunLevel : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    cache = std::filesystem::temp_directory_path() / "holdout-gun-level-navcache";
    eng::nav::setCacheFolder(cache);
  }
  void TearDown() override {
    PlayerWorld::TearDown();
    std::filesystem::remove_all(cache);
  }

  // Loads Outpost until the random spawn is the hall one; the player is woken and has run one frame.
  VKLPlayer* loadAtHall() {
    auto file = eng::scenes::fileFor("Outpost");
    EXPECT_TRUE(file);
    if (!file) return nullptr;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      eng::testing::seedRandom(seed);
      eng::LoadReport report;
      if (!eng::scenes::loadFromFile(*file, report)) return nullptr;
      EXPECT_FALSE(report.hasErrors()) << world.log().dump();
      VKLPlayer* p = VKLPlayerManager::Instance() ? VKLPlayerManager::Instance()->GetPlayer() : nullptr;
      if (!p) return nullptr;
      if (glm::length(p->transform().position() - kHallSpawn) < 0.1f) {
        world.step();
        return p;
      }
    }
    ADD_FAILURE() << "no seed in 1..40 spawned the player in the hall";
    return nullptr;
  }

  std::filesystem::path cache;
};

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
  // A damage perk in effect: every hit carries data damage x "DamageMultiplier".
  player->GetPlayerValues()->SetPlayerValue("DamageMultiplier", 1.5f);

  press("<Mouse>/leftButton");
  world.stepSeconds(1);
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
