// The kill-all power-up at 64 live zombies: the cost of the frame it runs in (the 64 killing hits, their
// death events, points, drop rolls, ragdolls, then the rest of that frame). Against it, the same 64 deaths
// spread one a frame over 64 frames, summed: the work the kill-all gathers into one frame.
//
// Zombies come from the shipped template through the pool on a flat arena with a baked navigation mesh and
// the shipped player; each iteration puts 64 fresh ones in place (not timed) and measures only the deaths.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai_wave_data.hpp"
#include "ai/zombie_ai.hpp"
#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/platform/services.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "floor_arena.hpp"
#include "game_registration.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"
#include "world/powerup.hpp"
#include "world/powerup_data.hpp"
#include "world/powerup_system.hpp"

namespace {

constexpr int kZombies = 64;
constexpr float kDt = 1.f / 60.f;

struct Arena : bench::FloorArena {
  holdout::VKLPowerupSystem* director = nullptr;
  holdout::AIWaveData* wave = nullptr;
  holdout::VKLPowerupData* killAll = nullptr;
  const eng::Template* zombie = nullptr;
  std::vector<holdout::VKLZombieAI*> zombies;

  Arena() : bench::FloorArena("Kill-all Arena") {
    if (!player) return;
    zombie = eng::assets().load<eng::Template>("templates/zombie");
    wave = static_cast<holdout::AIWaveData*>(
        eng::assets().add("bench/powerups/wave", std::make_unique<holdout::AIWaveData>()));
    auto kind = std::make_unique<holdout::VKLPowerupData>();
    kind->powerUpName = "Kill All";
    kind->killAllAI = true;
    kind->waveDatas.emplace_back(wave);
    killAll = static_cast<holdout::VKLPowerupData*>(eng::assets().add("bench/powerups/kill_all", std::move(kind)));
    // The level's drops roll on every death, as in play.
    auto* points = eng::assets().load<holdout::VKLPowerupData>("data/powerups/double_points");
    director = &eng::createObject("Power-ups").addComponent<holdout::VKLPowerupSystem>();
    if (points) director->powerups.emplace_back(points);
    world.step(kDt);
  }

  bool ok() const { return player && zombie && eng::NavMesh::active(); }

  // 64 zombies alive on a ring round the player, registered with the wave data the kill-all reaches.
  void raise() {
    wave->ResetWave();
    zombies.clear();
    for (int i = 0; i < kZombies; ++i) {
      const float a = 2.399963f * static_cast<float>(i);
      const float r = 8.f + static_cast<float>(i % 8);
      eng::GameObject& g = eng::pool::spawn(*zombie, {std::cos(a) * r, 0, std::sin(a) * r}, eng::kIdentityQuat);
      auto* z = g.getComponent<holdout::VKLZombieAI>();
      z->Spawn({0, 150, 0});
      wave->RegisterAI(*z);
      zombies.push_back(z);
    }
    world.step(kDt);
  }

  // Back to an empty level: the corpses go back to the pool now rather than after their 5 s.
  void clear() {
    for (holdout::VKLZombieAI* z : zombies) eng::pool::despawn(z->gameObject());
    for (holdout::VKLPowerup* p : pickups()) eng::pool::despawn(p->gameObject());
    world.step(kDt);
  }

  int dead() const {
    int n = 0;
    for (const holdout::VKLZombieAI* z : zombies) n += z->IsDead() ? 1 : 0;
    return n;
  }

  static std::vector<holdout::VKLPowerup*> pickups() {
    std::vector<holdout::VKLPowerup*> all;
    eng::findAll(all);
    return all;
  }
};

void KillAllOurs(benchmark::State& state) {
  Arena arena;
  if (!arena.ok()) {
    state.SkipWithError("the arena did not load with a player, the zombie template and a navmesh");
    return;
  }
  int killed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    arena.raise();
    state.ResumeTiming();
    arena.director->ActivatePowerup(*arena.killAll, *arena.player);
    arena.world.step(kDt);
    state.PauseTiming();
    killed = arena.dead();
    arena.clear();
    state.ResumeTiming();
  }
  state.counters["zombies"] = kZombies;
  state.counters["killed"] = killed;
}

void KillAllFloor(benchmark::State& state) {
  Arena arena;
  if (!arena.ok()) {
    state.SkipWithError("the arena did not load with a player, the zombie template and a navmesh");
    return;
  }
  holdout::HitInfo lethal;
  lethal.damage = 1e9f;
  int killed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    arena.raise();
    state.ResumeTiming();
    for (holdout::VKLZombieAI* z : arena.zombies) {
      z->Hit(lethal);
      arena.world.step(kDt);
    }
    state.PauseTiming();
    killed = arena.dead();
    arena.clear();
    state.ResumeTiming();
  }
  state.counters["zombies"] = kZombies;
  state.counters["killed"] = killed;
}

}  // namespace

BENCHMARK(KillAllOurs)->Name("KillAll/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(KillAllFloor)->Name("KillAll/floor")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
