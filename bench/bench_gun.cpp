// One shot of an eight-pellet gun through the game's hit path (spread, cast, hit delivery) against a
// scene of 24 hittable boxes, against the same eight rays cast straight on the physics world.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/hittable.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "weapons/gun_data.hpp"
#include "weapons/player_gun.hpp"

namespace {

constexpr int kPellets = 8;
constexpr float kSpread = 0.07f;

struct Target : eng::Component, holdout::IHittable {
  int hits = 0;
  void Hit(holdout::HitInfo) override { ++hits; }
};

// 24 boxes the size of a zombie's hit zones, in a 6 x 4 block ahead along +z.
void placeTargets() {
  for (int i = 0; i < 24; ++i) {
    eng::GameObject& g = eng::createObject("Target");
    g.transform().setPosition({static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) * 0.5f - 0.75f,
                               8.f + static_cast<float>(i % 3)});
    g.addComponent<eng::BoxCollider>().setSize({0.5f, 0.4f, 0.3f});
    g.addComponent<Target>();
  }
}

std::unique_ptr<holdout::VKLGunData> shotgunData() {
  auto d = std::make_unique<holdout::VKLGunData>();
  d->itemName = "Bench Shotgun";
  d->rayCount = kPellets;
  d->rpm = 1e7f;   // every update fires: the cadence never gates the measured shot
  d->fireModes = {holdout::FireMode::FullAuto};
  d->magazineSize = 1'000'000'000;
  d->range = 40;
  d->damage = 1;
  d->hitLayer = eng::kDefaultRaycastMask;
  d->hipSpread.spread = d->aimSpread.spread = eng::vec3(kSpread);
  return d;
}

void GunShot8Pellets_ours(benchmark::State& state) {
  eng::testing::TestWorld world;
  eng::registerEngine(world.registry());
  holdout::registerGame(world.registry());
  placeTargets();
  auto data = shotgunData();
  eng::GameObject& g = eng::createObject("Gun");
  auto& gun = g.addComponent<holdout::VKLPlayerGun>();
  gun.gunData = data.get();
  world.step();
  gun.InitializeValues();
  gun.OnUse();
  for (auto _ : state) gun.update();
  state.counters["rays"] = kPellets;
  state.counters["shotsFired"] = gun.GetShotsFired();
}
BENCHMARK(GunShot8Pellets_ours)->Name("GunShot8Pellets/ours");

void GunShot8Pellets_floor(benchmark::State& state) {
  eng::testing::TestWorld world;
  eng::registerEngine(world.registry());
  holdout::registerGame(world.registry());
  placeTargets();
  world.step();
  std::vector<eng::vec3> dirs;
  for (int i = 0; i < kPellets; ++i) {
    const float a = static_cast<float>(i) * 0.785f;
    dirs.push_back(glm::normalize(eng::vec3(std::cos(a) * kSpread, std::sin(a) * kSpread, 1.f)));
  }
  int hits = 0;
  for (auto _ : state) {
    for (const eng::vec3& d : dirs) {
      auto hit = eng::physics::raycast({0, 0, 0}, d, 40.f);
      benchmark::DoNotOptimize(hit);
      hits += hit ? 1 : 0;
    }
  }
  state.counters["rays"] = kPellets;
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(GunShot8Pellets_floor)->Name("GunShot8Pellets/floor");

}  // namespace

BENCHMARK_MAIN();
