#pragma once
// A test world with the game registered, a settings collection of its own and a wide floor: where the
// player benches put the shipped player. The settings are handed back on every way out of a benchmark.
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

namespace bench {

struct PlayerFloor {
  eng::testing::TestWorld world;
  eng::SettingsCollection settings;
  const eng::Template* playerTemplate = nullptr;

  PlayerFloor() {
    eng::registerEngine(world.registry());
    holdout::registerGame(world.registry());
    eng::setGlobalSettings(&settings);
    eng::GameObject& floor = eng::createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<eng::BoxCollider>().setSize({200, 1, 200});
    playerTemplate = eng::assets().load<eng::Template>("templates/player");
  }
  ~PlayerFloor() { eng::setGlobalSettings(nullptr); }
  PlayerFloor(const PlayerFloor&) = delete;
  PlayerFloor& operator=(const PlayerFloor&) = delete;
};

}  // namespace bench
