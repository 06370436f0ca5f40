// The footstep tick with the floor cache warm: one sample of the walk, with a step and its clip every
// tick (the walk is long enough per sample), against the one downward ray the tick casts to find the floor.
// The ratio says what the footsteps add on top of the ray.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/gameplay_events.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player/auto_foot_steps.hpp"
#include "weapons/hit_surfaces.hpp"

namespace {

struct Floor {
  eng::testing::TestWorld world;
  holdout::FootProfile profile;
  std::vector<std::unique_ptr<eng::AudioClip>> clips;
  holdout::AutoFootSteps* feet = nullptr;

  Floor() {
    holdout::VKLGameplayEvents::ClearAll();
    eng::registerEngine(world.registry());
    holdout::registerGame(world.registry());
    for (const char* name : {"Concrete", "Wood", "Metal"}) {
      holdout::FootMaterialSpec spec;
      spec.MaterialName = name;
      for (int i = 0; i < 4; ++i) {
        clips.push_back(eng::AudioClip::fromSamples(std::vector<float>(2205, 0.1f), 1, 22050, name));
        spec.MediumSteps.push_back(clips.back().get());
      }
      profile.MaterialSpecifications.push_back(std::move(spec));
    }
    eng::GameObject& ground = eng::createObject("Floor");
    ground.transform().setPosition({0, -0.25f, 0});
    ground.addComponent<eng::BoxCollider>().setSize({1000, 0.5f, 1000});
    ground.addComponent<holdout::VKLSurface>().surfaceName = "Metal";
    eng::GameObject& g = eng::createObject("Feet");
    g.transform().setPosition({0, 0.3f, 0});
    g.addComponent<eng::AudioSource>();
    feet = &g.addComponent<holdout::AutoFootSteps>();
    feet->CurrentFootProfile = &profile;
    feet->WalkSpeed = 100;   // every step from the medium list
    world.step();
    feet->DetectFloorMaterial();   // the cache warm
  }
  ~Floor() { holdout::VKLGameplayEvents::ClearAll(); }
};

void FootstepTick_ours(benchmark::State& state) {
  Floor f;
  float x = 0;
  for (auto _ : state) {
    x = x > 400 ? -400 : x + 2;   // 2 m a sample: a step every tick
    f.feet->transform().setPosition({x, 0.3f, 0});
    f.feet->Tick();
  }
  benchmark::DoNotOptimize(f.feet->ClipCounter());
}
BENCHMARK(FootstepTick_ours)->Name("FootstepTick/ours");

void FootstepTick_floor(benchmark::State& state) {
  Floor f;
  float x = 0;
  for (auto _ : state) {
    x = x > 400 ? -400 : x + 2;
    f.feet->transform().setPosition({x, 0.3f, 0});
    auto hit = eng::physics::raycast(f.feet->transform().position(), {0, -1, 0}, eng::physics::kMaxQueryDistance);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(FootstepTick_floor)->Name("FootstepTick/floor");

}  // namespace

BENCHMARK_MAIN();
