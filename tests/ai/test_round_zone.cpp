// Spawn zones: the player walking into a zone's trigger moves the spawning there; spawn points come from
// the zone's children; a zone no director reads is reported at load.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider.hpp"
#include "test_round_world.hpp"

using namespace holdout;
using holdout::testing::RoundWorld;

namespace {

nlohmann::json zoneEntry(const std::string& id, eng::vec3 centre, nlohmann::json director) {
  nlohmann::json fields = nlohmann::json::object();
  if (!director.is_null()) fields["waveSystem"] = director;
  return {{"id", id},
          {"name", id},
          {"layer", "IgnoreRaycast"},
          {"transform", {{"position", {centre.x, centre.y, centre.z}}}},
          {"components",
           {{{"type", "eng.BoxCollider"}, {"fields", {{"isTrigger", true}, {"size", {6, 3, 6}}}}},
            {{"type", "AISpawnZone"}, {"fields", fields}}}},
          {"children",
           {{{"id", id + "-a"}, {"transform", {{"position", {4, -1.5, 0}}}}},
            {{"id", id + "-b"}, {"transform", {{"position", {-4, -1.5, 0}}}}}}}};
}

TEST_F(RoundWorld, PlayerEnteringATriggerMakesItsZoneActive) {
  AIWaveData& wave = makeWave("w", {agentTemplate.get()});
  nlohmann::json objects = {
      {{"id", "director"},
       {"components",
        {{{"type", "AIWaveSystem"},
          {"fields", {{"waves", waveList({&wave})}, {"activeSpawnZone", {{"object", "west"}}}}}}}},
       // The east zone finds its director above it.
       {"children", {zoneEntry("east", {20, 1.5f, 0}, nullptr)}}},
      zoneEntry("west", {-20, 1.5f, 0}, {{"object", "director"}})};
  ASSERT_FALSE(loadLevel(objects).hasErrors()) << world.log().dump();
  director = eng::findFirst<AIWaveSystem>(true);
  ASSERT_NE(director, nullptr);
  std::vector<AISpawnZone*> zones;
  eng::findAll(zones);
  ASSERT_EQ(zones.size(), 2u);
  AISpawnZone* east = zones[0]->gameObject().name() == "east" ? zones[0] : zones[1];
  AISpawnZone* west = east == zones[0] ? zones[1] : zones[0];
  EXPECT_EQ(director->GetActiveSpawnZone(), west);

  spawnPlayer({20, 0, 0});
  world.stepFrames(3);
  EXPECT_EQ(director->GetActiveSpawnZone(), east);
  EXPECT_EQ(east->WaveSystem(), director);
  // The children are the spawn points, in order.
  ASSERT_EQ(east->SpawnPoints().size(), 2u);
  EXPECT_EQ(east->SpawnPoints()[0].get()->gameObject().name(), "east-a");
  const std::optional<eng::vec3> p = east->GetRandomSpawnPoint();
  ASSERT_TRUE(p);
  EXPECT_NEAR(std::abs(p->x - 20.f), 4.f, 1e-4f);

  character->teleport({-20, 0, 0});
  world.stepFrames(3);
  EXPECT_EQ(director->GetActiveSpawnZone(), west);

  // Something else walking in changes nothing.
  eng::GameObject& crate = eng::createObject("Crate");
  crate.transform().setPosition({20, 1, 0});
  crate.addComponent<eng::BoxCollider>();
  world.stepFrames(3);
  EXPECT_EQ(director->GetActiveSpawnZone(), west);
}

TEST_F(RoundWorld, ZoneWithoutADirectorIsReportedAtLoad) {
  eng::LoadReport r = loadLevel({zoneEntry("lost", {0, 1.5f, 0}, nullptr)});
  bool reported = false;
  for (const auto& p : r.problems()) reported = reported || p.message.find("no round director") != std::string::npos;
  EXPECT_TRUE(reported);
  world.stepFrames(2);  // and nothing breaks while it sits there
}

}  // namespace
