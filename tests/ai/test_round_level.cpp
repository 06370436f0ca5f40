// The shipped level's rounds: the director with its wave data and HUD, three spawn zones around the three
// player spawns, and navigation from every zombie spawn point into the room it serves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/outpost_world.hpp"
#include "ai/ai_spawn_zone.hpp"
#include "ai/ai_wave_data.hpp"
#include "ai/ai_wave_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/collider.hpp"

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

// Every zone holds its player spawn inside its trigger, and every one of its spawn points has a whole
// path (ending where it should, not at the closest reachable point) to that player spawn, in at most 40 m.
TEST_F(RoundLevel, ZombiesPathFromEverySpawnPointIntoTheirRoom) {
  load();
  const eng::NavMesh* mesh = eng::NavMesh::active();
  ASSERT_NE(mesh, nullptr);
  struct Room {
    const char* zone;
    const char* playerSpawn;
  };
  for (const Room& room : {Room{"Spawn Zone Hall", "Spawn Hall"}, Room{"Spawn Zone Corridor", "Spawn Corridor"},
                           Room{"Spawn Zone Office", "Spawn Office"}}) {
    SCOPED_TRACE(room.zone);
    AISpawnZone* zone = zoneNamed(room.zone);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->WaveSystem(), director);
    auto* trigger = zone->gameObject().getComponent<eng::BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    eng::GameObject* spawn = eng::findObject(room.playerSpawn);
    ASSERT_NE(spawn, nullptr);
    const eng::vec3 target = spawn->transform().position();
    eng::vec3 lo, hi;
    ASSERT_TRUE(trigger->worldBounds(lo, hi));
    EXPECT_TRUE(glm::all(glm::lessThan(lo, target + eng::vec3(0, 0.5f, 0))) && glm::all(glm::greaterThan(hi, target)));

    const std::optional<eng::vec3> goal = mesh->nearestPoint(target);
    ASSERT_TRUE(goal);
    ASSERT_GE(zone->SpawnPoints().size(), 2u);
    for (const auto& point : zone->SpawnPoints()) {
      const eng::vec3 from = point.get()->position();
      // Outside the building, which spans x -14..14 and z -10..16.
      EXPECT_TRUE(from.x < -14 || from.x > 14 || from.z < -10 || from.z > 16) << point.get()->gameObject().name();
      const std::vector<eng::vec3> path = mesh->findPath(from, target);
      ASSERT_GE(path.size(), 2u) << point.get()->gameObject().name();
      EXPECT_LT(glm::length(path.back() - *goal), 0.5f) << point.get()->gameObject().name() << " ends short";
      // Through the room's own doors, not around the building.
      EXPECT_LT(length(path), 40.f) << point.get()->gameObject().name();
    }
  }
}

}  // namespace
