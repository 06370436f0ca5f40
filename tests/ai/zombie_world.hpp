#pragma once
// A small arena for agent and zombie tests: a 40 x 40 floor with a wall across part of it, a pillar no
// zombie can climb, and its baked
// navigation mesh, the shipped player spawned at the origin by a player manager, and zombies taken from
// the shipped zombie template through the pool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "../game/player_world.hpp"
#include "ai/ai_agent.hpp"
#include "ai/zombie_ai.hpp"
#include "engine/core/assets.hpp"
#include "engine/nav/nav.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template.hpp"
#include "player/player_manager.hpp"

namespace holdout::testing {

class ZombieWorld : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    cache = ownNavCache("ai");
    eng::nav::setCacheFolder(cache);
  }
  void TearDown() override {
    PlayerWorld::TearDown();
    removeNavCache(cache);
  }

  // The arena with the player standing at `playerAt`; one frame has run.
  VKLPlayer* loadArena(eng::vec3 playerAt = {0, 0.05f, 0}) {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back(boxEntry("floor", {0, -0.5f, 0}, {40, 1, 40}));
    objects.push_back(boxEntry("wall", {0, 1, 6}, {8, 2, 0.4f}));
    objects.push_back(boxEntry("pillar", {12, 1, -12}, {2, 2, 2}));   // out of a zombie's reach
    objects.push_back({{"id", "spawn"}, {"name", "Player Spawn"},
                       {"transform", {{"position", {playerAt.x, playerAt.y, playerAt.z}}}}});
    objects.push_back({{"id", "manager"},
                       {"name", "Player Manager"},
                       {"components",
                        {{{"type", "VKLPlayerManager"},
                          {"fields",
                           {{"playerPrefab", {{"template", "templates/player"}}},
                            {"playerSpawnPoints", {{{"object", "spawn"}}}}}}}}}});
    nlohmann::json doc = {{"format", 1},
                          {"name", "Zombie Arena"},
                          {"navigation", {{"agentRadius", 0.35}, {"agentHeight", 1.8}, {"layers", {"Default"}}}},
                          {"objects", objects}};
    eng::LoadReport report;
    eng::Scene* scene = eng::scenes::loadFromJson(doc, "Zombie Arena", report);
    EXPECT_NE(scene, nullptr) << world.log().dump();
    if (!scene) return nullptr;
    if (!eng::NavMesh::active()) {
      if (const nlohmann::json* nav = eng::scenes::navigationSettings(*scene)) eng::nav::bakeScene(*scene, *nav);
    }
    EXPECT_NE(eng::NavMesh::active(), nullptr);
    hub = VKLPlayerManager::Instance() ? VKLPlayerManager::Instance()->GetPlayer() : nullptr;
    EXPECT_NE(hub, nullptr);
    if (hub) {
      character = hub->GetPlayerCharacter();
      vitals = hub->GetPlayerVitals();
    }
    world.step();
    return hub;
  }

  const eng::Template& zombieTemplate() {
    const eng::Template* t = eng::assets().load<eng::Template>("templates/zombie");
    EXPECT_NE(t, nullptr);
    return *t;
  }

  // A zombie from the pool at `at`, spawned for the round the way the round director does it.
  VKLZombieAI& spawnZombie(eng::vec3 at, AISpawnArgs args = {0, 150, 0}) {
    eng::GameObject& g = eng::pool::spawn(zombieTemplate(), at, eng::kIdentityQuat);
    VKLZombieAI* z = g.getComponent<VKLZombieAI>();
    EXPECT_NE(z, nullptr);
    z->Spawn(args);
    return *z;
  }

  // A hit as a gun ray hands it to a hit zone.
  static HitInfo rayHit(float damage) {
    HitInfo h;
    h.damage = damage;
    h.showImpact = true;
    h.reportLimbHit = true;
    return h;
  }

  std::filesystem::path cache;
};

}  // namespace holdout::testing
