// The light pass of a headless frame with 64 point lamps on a grid around a camera walking a circle: each
// camera's begin-rendering updates every registered lamp controller (distance test, fade, switching far
// lamps off) and the renderer then chooses its nearest lit lamps within its budget. Against it, the same
// lamps with no controller registered: the renderer choosing its nearest lights on its own.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"
#include "engine/testing/test_world.hpp"
#include "world/dynamic_lights.hpp"

namespace {

constexpr int kSide = 8;           // 8 x 8 = 64 lamps
constexpr float kSpacing = 12;     // metres: the far corners sit beyond the display distance
constexpr float kWalkRadius = 20;

void LightPass(benchmark::State& state, bool controllers) {
  eng::testing::TestWorld world;
  auto& cam = eng::createObject("Camera");
  cam.addComponent<eng::Camera>();
  for (int x = 0; x < kSide; ++x) {
    for (int z = 0; z < kSide; ++z) {
      auto& g = eng::createObject("Lamp");
      const float half = 0.5f * kSpacing * static_cast<float>(kSide - 1);
      g.transform().setPosition({static_cast<float>(x) * kSpacing - half, 3, static_cast<float>(z) * kSpacing - half});
      auto& l = g.addComponent<eng::Light>();
      l.intensity = 1.5f;
      l.range = 9;
      if (controllers) {
        auto& c = g.addComponent<holdout::DynamicLightController>();
        c.maxDisplayDistance = 40;
        c.attenuationDistance = 6;
      }
    }
  }
  world.step();
  float angle = 0;
  for (auto _ : state) {
    angle += 0.01f;
    cam.transform().setPosition({std::cos(angle) * kWalkRadius, 1.7f, std::sin(angle) * kWalkRadius});
    world.step();
    benchmark::DoNotOptimize(eng::renderer::stats().lightsShaded);
  }
  state.counters["lightsShaded"] = static_cast<double>(eng::renderer::stats().lightsShaded);
}

void LightPassOurs(benchmark::State& state) { LightPass(state, true); }
void LightPassFloor(benchmark::State& state) { LightPass(state, false); }

}  // namespace

BENCHMARK(LightPassOurs)->Name("LightPass/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(LightPassFloor)->Name("LightPass/floor")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
