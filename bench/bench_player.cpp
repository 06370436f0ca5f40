// One frame of the shipped player walking in circles on a floor (movement step, vitals, look with its
// settings reads, hub and inventory), against the empty object loop with as many components.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/value_channels.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/platform/services.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player_floor.hpp"
#include "player/player.hpp"

namespace {

struct Empty : eng::Component {
  void update() override {}
};

int componentCount(eng::GameObject& root) {
  std::vector<eng::Component*> all;
  root.getComponentsInChildren(all, true);
  return static_cast<int>(all.size());
}

void PlayerFrame_ours(benchmark::State& state) {
  bench::PlayerFloor arena;
  eng::testing::TestWorld& world = arena.world;
  const eng::Template* t = arena.playerTemplate;
  if (!t) {
    state.SkipWithError("templates/player did not load");
    return;
  }
  eng::GameObject& player = eng::instantiate(*t, {0, 0, 0}, {1, 0, 0, 0});
  // Forward while turning: circles, so the player never meets a wall.
  if (auto* move = eng::assets().load<holdout::Vector2Variable>("data/input/mobile_move")) move->SetValue({0, 1});
  if (auto* look = eng::assets().load<holdout::Vector2Variable>("data/input/mobile_look")) look->SetValue({4, 0});
  world.stepFrames(5);
  for (auto _ : state) world.step();
  state.counters["components"] = componentCount(player) + 1;
  holdout::resetTouchChannels();
}
BENCHMARK(PlayerFrame_ours)->Name("PlayerFrame/ours");

void PlayerFrame_floor(benchmark::State& state) {
  // The player's objects and components (root 7, eye pivot 0, camera 2, view offset 1, inventory 1,
  // weapon holder 0) and the floor's collider, as empty components: 7 objects, 12 components.
  eng::testing::TestWorld world;
  constexpr int objects = 7;
  const int perObject[objects] = {7, 0, 2, 1, 1, 0, 1};
  for (int i = 0; i < objects; ++i) {
    eng::GameObject& g = eng::createObject("E");
    for (int k = 0; k < perObject[i]; ++k) g.addComponent<Empty>();
  }
  world.stepFrames(5);
  for (auto _ : state) world.step();
  state.counters["components"] = 12;
}
BENCHMARK(PlayerFrame_floor)->Name("PlayerFrame/floor");

}  // namespace

BENCHMARK_MAIN();
