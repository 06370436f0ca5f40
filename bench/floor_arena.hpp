/*
 * Writes a small scene as JSON in memory and loads it through the ordinary scene loader, so the
 * player is set up by its manager as in a level. The constructor does everything in order:
 * register types, seed the random generator, load, bake navigation if needed, then fetch the
 * player. A failed load ends it early, so users must check the player pointer for null.
 */
#pragma once
// A flat 60 m floor with the shipped player on it and a baked navigation mesh, in a test world of its own:
// the ground the zombie benches that need no level (a grenade blast, a kill-all) spread their zombies on.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/gameplay_events.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"

namespace bench {

struct FloorArena {
  eng::testing::TestWorld world;
  holdout::VKLPlayer* player = nullptr;

  explicit FloorArena(const std::string& name) {
    // The events are static and outlive any one arena, so they are cleared both here and in the
    // destructor; handlers from one benchmark do not reach the next.
    holdout::VKLGameplayEvents::ClearAll();
    eng::registerEngine(world.registry());
    holdout::registerGame(world.registry());
    eng::nav::setCacheFolder(std::filesystem::temp_directory_path() / "holdout-bench-navcache");
    // A fixed seed, so that runs start from the same random sequence.
    eng::testing::seedRandom(7);
    // Centred at y = -0.5 and 1 thick, which puts the walkable top at y = 0; the spawn point sits
    // 0.05 above it.
    nlohmann::json floor = {{"id", "floor"},
                            {"name", "floor"},
                            {"transform", {{"position", {0, -0.5, 0}}, {"scale", {60, 1, 60}}}},
                            {"components", {{{"type", "eng.BoxCollider"}, {"fields", nlohmann::json::object()}}}}};
    nlohmann::json spawn = {{"id", "spawn"}, {"name", "Player Spawn"}, {"transform", {{"position", {0, 0.05, 0}}}}};
    // Refers to the spawn point by its "id", so that string must match the one in the object
    // above.
    nlohmann::json manager = {{"id", "manager"},
                              {"name", "Player Manager"},
                              {"components",
                               {{{"type", "VKLPlayerManager"},
                                 {"fields",
                                  {{"playerPrefab", {{"template", "templates/player"}}},
                                   {"playerSpawnPoints", {{{"object", "spawn"}}}}}}}}}};
    nlohmann::json doc = {{"format", 1},
                          {"name", name},
                          {"navigation", {{"agentRadius", 0.35}, {"agentHeight", 1.8}, {"layers", {"Default"}}}},
                          {"objects", {floor, spawn, manager}}};
    eng::LoadReport report;
    eng::Scene* scene = eng::scenes::loadFromJson(doc, name, report);
    if (!scene) return;
    // Bakes only when loading has not already left a navigation mesh active.
    if (!eng::NavMesh::active())
      if (const nlohmann::json* nav = eng::scenes::navigationSettings(*scene)) eng::nav::bakeScene(*scene, *nav);
    player = holdout::VKLPlayerManager::Instance() ? holdout::VKLPlayerManager::Instance()->GetPlayer() : nullptr;
  }
  ~FloorArena() { holdout::VKLGameplayEvents::ClearAll(); }
  FloorArena(const FloorArena&) = delete;
  FloorArena& operator=(const FloorArena&) = delete;
};

}  // namespace bench
