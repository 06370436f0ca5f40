// The shipped level's rounds: the director with its wave data and HUD, three spawn zones with their points
// outside the building, navigation from every zombie spawn point into the room it serves, and rounds that
// grow from one to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/outpost_world.hpp"
#include "ai/ai_spawn_zone.hpp"
#include "ai/ai_wave_data.hpp"
#include "ai/ai_wave_system.hpp"
#include "ai/zombie_ai.hpp"
#include "ai/zombie_profiles.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/collider.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"

using namespace holdout;
using holdout::testing::OutpostWorld;

namespace {

class RoundLevel : public OutpostWorld {
 protected:
  void load() {
    auto file = eng::scenes::fileFor("Outpost");
    ASSERT_TRUE(file);
    eng::LoadReport report;
    ASSERT_TRUE(eng::scenes::loadFromFile(*file, report));
    ASSERT_FALSE(report.hasErrors()) << world.log().dump();
    director = eng::findFirst<AIWaveSystem>(true);
    ASSERT_NE(director, nullptr);
    world.step();
  }
  AISpawnZone* zoneNamed(const std::string& name) {
    std::vector<AISpawnZone*> zones;
    eng::findAll(zones, true);
    for (AISpawnZone* z : zones)
      if (z->gameObject().name() == name) return z;
    return nullptr;
  }
  static float length(const std::vector<eng::vec3>& path) {
    float l = 0;
    for (std::size_t i = 1; i < path.size(); ++i) l += glm::length(path[i] - path[i - 1]);
    return l;
  }

  AIWaveSystem* director = nullptr;
};

TEST_F(RoundLevel, DirectorPlaysTwoWavesAndShowsTheFirstRound) {
  load();
  EXPECT_TRUE(director->enabled());
  ASSERT_GE(director->waves.size(), 2u);
  for (const auto& w : director->waves) {
    ASSERT_TRUE(w);
    EXPECT_NE(w->GetRandomSpawnData(), nullptr);
    EXPECT_NE(w->HealthProfile(), nullptr);
  }
  EXPECT_EQ(director->GetActiveSpawnZone(), zoneNamed("Spawn Zone Hall"));
  const AIWaveUI& ui = director->WaveUI();
  ASSERT_TRUE(ui.currentWaveText && ui.aiAliveText && ui.aiLeftText && ui.waveCountdownText);
  EXPECT_EQ(ui.currentWaveText.get()->text(), "1");
}

// Every zone's spawn points stand outside the building (which spans x -14..14 and z -10..16) on the
// navigation mesh, and each has a whole path (ending where it should, not at the closest reachable
// point) of at most 40 m into the room the zone covers: to the player's start in the hall, to the middle
// of the other rooms.
TEST_F(RoundLevel, ZombiesPathFromEverySpawnPointIntoTheirRoom) {
  load();
  const eng::NavMesh* mesh = eng::NavMesh::active();
  ASSERT_NE(mesh, nullptr);
  eng::GameObject* start = eng::findObject("Spawn Hall");
  ASSERT_NE(start, nullptr);
  for (const char* name : {"Spawn Zone Hall", "Spawn Zone Corridor", "Spawn Zone Office"}) {
    SCOPED_TRACE(name);
    AISpawnZone* zone = zoneNamed(name);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->WaveSystem(), director);
    auto* trigger = zone->gameObject().getComponent<eng::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    eng::vec3 lo, hi;
    ASSERT_TRUE(trigger->worldBounds(lo, hi));
    const bool hall = std::string(name) == "Spawn Zone Hall";
    const eng::vec3 target = hall ? start->transform().position() : eng::vec3((lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2);
    if (hall) {
      EXPECT_TRUE(glm::all(glm::lessThan(lo, target + eng::vec3(0, 0.5f, 0))) && glm::all(glm::greaterThan(hi, target)));
    }

    const std::optional<eng::vec3> goal = mesh->nearestPoint(target);
    ASSERT_TRUE(goal);
    ASSERT_GE(zone->SpawnPoints().size(), 2u);
    for (const auto& point : zone->SpawnPoints()) {
      const std::string what = point.get()->gameObject().name();
      const eng::vec3 from = point.get()->position();
      EXPECT_TRUE(from.x < -14 || from.x > 14 || from.z < -10 || from.z > 16) << what;
      const std::optional<eng::vec3> onMesh = mesh->nearestPoint(from);
      ASSERT_TRUE(onMesh) << what;
      EXPECT_LT(glm::length(eng::vec2(onMesh->x - from.x, onMesh->z - from.z)), 0.1f) << what << " is off the mesh";
      const std::vector<eng::vec3> path = mesh->findPath(from, target);
      ASSERT_GE(path.size(), 2u) << what;
      EXPECT_LT(glm::length(path.back() - *goal), 0.5f) << what << " ends short";
      // Through the room's own doors, not around the building.
      EXPECT_LT(length(path), 40.f) << what;
    }
  }
}

// Round by round through the shipped data: the zombie count and the alive cap never fall from one round
// to the next, and the two wave data differ in what they are named for: in every round the
// runners' zombies are faster on average than the shamblers'.
TEST_F(RoundLevel, RoundsOneToThirtyGrowAndRunnersOutpaceShamblers) {
  load();
  AIWaveData* shamblers = nullptr;
  AIWaveData* runners = nullptr;
  for (const auto& w : director->waves) {
    if (w->assetId() == "data/waves/wave_shamblers") shamblers = w.get();
    if (w->assetId() == "data/waves/wave_runners") runners = w.get();
  }
  ASSERT_TRUE(shamblers && runners);
  ASSERT_EQ(director->GetCurrentWaveCounter(), 0);

  // The mean speed a wave data's zombies draw in a round: uniform over the profiles that suit it, the
  // first of the list when none does.
  auto meanSpeed = [](const AIWaveData& wave, int round) {
    float sum = 0;
    int templates = 0;
    for (const auto& set : wave.spawnableAI) {
      for (const auto& t : set->aiTemplates) {
        eng::GameObject& g = eng::pool::spawn(*t.get(), {0, -50, 0}, eng::kIdentityQuat);
        const VKLZombieAI* z = g.getComponent<VKLZombieAI>();
        if (!z || z->PossibleSpeedProfiles().empty()) {
          ADD_FAILURE() << t.get()->file() << " has no speed profiles";
          continue;
        }
        std::vector<const VKLZombieAISpeedProfile*> suit;
        for (const auto& p : z->PossibleSpeedProfiles())
          if (p->Suits(round)) suit.push_back(p.get());
        if (suit.empty()) suit.push_back(z->PossibleSpeedProfiles().front().get());
        float mean = 0;
        for (const VKLZombieAISpeedProfile* p : suit) mean += (p->minSpeed + p->maxSpeed) / 2;
        sum += mean / static_cast<float>(suit.size());
        ++templates;
        eng::pool::despawn(g);
      }
    }
    return templates ? sum / static_cast<float>(templates) : 0.f;
  };

  int lastQuota = 0, lastCap = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const AIWaveData* wave = director->GetCurrentWave();
    ASSERT_NE(wave, nullptr);
    const int quota = director->GetRoundQuota();
    EXPECT_GE(quota, lastQuota);
    EXPECT_GE(wave->MaxSpawnCount(), lastCap);
    EXPECT_GT(meanSpeed(*runners, round), meanSpeed(*shamblers, round));
    lastQuota = quota;
    lastCap = wave->MaxSpawnCount();
    director->AdvanceWave();
  }
}

}  // namespace
