// One frame of the shipped player standing and looking around with a rifle in hand: the arms (animator
// update, both arms' IK) and every procedural motion with both appliers, against the same player with the
// arms object switched off and the appliers disabled.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player_floor.hpp"
#include "player/player.hpp"
#include "player/player_inventory.hpp"
#include "player/player_item.hpp"
#include "weapons/motion.hpp"

namespace {

void ArmsFrame(benchmark::State& state, bool withArms, bool withMotions = true) {
  bench::PlayerFloor arena;
  eng::testing::TestWorld& world = arena.world;
  const eng::Template* t = arena.playerTemplate;
  auto* rifle = eng::assets().load<holdout::VKLPlayerItem>("data/guns/rifle");
  if (!t || !rifle) {
    state.SkipWithError("the player template or the rifle did not load");
    return;
  }
  eng::GameObject& player = eng::instantiate(*t, {0, 0, 0}, {1, 0, 0, 0});
  auto* hub = player.getComponent<holdout::VKLPlayer>();
  holdout::VKLPlayerInventory* inventory = hub ? hub->GetInventory() : nullptr;
  if (!inventory || !inventory->CreateEquipable(*rifle)) {
    state.SkipWithError("no rifle in hand");
    return;
  }
  inventory->SetEquipableIndex(inventory->GetEquipableCount() - 1);
  if (!withArms)
    if (eng::Transform* arms = player.transform().find("Eye Pivot/Camera/View Offset/Arms")) arms->gameObject().setActive(false);
  if (!withMotions) {
    std::vector<holdout::MotionApplier*> appliers;
    player.getComponentsInChildren(appliers, true);
    for (holdout::MotionApplier* a : appliers) a->setEnabled(false);
  }
  // Turning on the spot: the look sways the item every frame.
  eng::input::setControl2("<Mouse>/delta", {4, 1});
  world.stepFrames(5);
  for (auto _ : state) world.step();
  eng::input::reset();
}

void ArmsFrame_ours(benchmark::State& state) { ArmsFrame(state, true); }
void ArmsFrame_floor(benchmark::State& state) { ArmsFrame(state, false, false); }
void ArmsFrame_noMotions(benchmark::State& state) { ArmsFrame(state, true, false); }
void ArmsFrame_noArms(benchmark::State& state) { ArmsFrame(state, false, true); }
BENCHMARK(ArmsFrame_noMotions)->Name("ArmsFrame/noMotions");
BENCHMARK(ArmsFrame_noArms)->Name("ArmsFrame/noArms");
BENCHMARK(ArmsFrame_ours)->Name("ArmsFrame/ours");
BENCHMARK(ArmsFrame_floor)->Name("ArmsFrame/floor");

}  // namespace

BENCHMARK_MAIN();
