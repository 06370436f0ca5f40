// Frames of a small arena (floor, walls, boxes, a few lights, a particle fountain) at 1280x720, drawn for
// real through the offscreen GLES context, with the frame split into update and render time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/testing/test_world.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Some per-frame game work, so that the update share is not empty.
struct Spinner : eng::Component {
  float speed = 45;
  void update() override { transform().rotate({0, 1, 0}, speed * eng::time::dt()); }
};

struct Arena {
  eng::Material floor, wall, crate, spark;

  void build() {
    floor.color = {0.55f, 0.55f, 0.5f, 1};
    wall.color = {0.7f, 0.65f, 0.6f, 1};
    crate.color = {0.6f, 0.4f, 0.2f, 1};
    spark.color = {1, 0.8f, 0.3f, 1};
    spark.transparent = spark.additive = true;

    auto& cam = eng::createObject("Main Camera");
    cam.transform().setPosition({0, 1.7f, -12});
    cam.transform().setRotation(eng::fromEulerDeg({8, 0, 0}));
    cam.addComponent<eng::Camera>().farClip = 200;

    auto& sun = eng::createObject("Sun");
    sun.transform().setRotation(eng::fromEulerDeg({50, 30, 0}));
    auto& l = sun.addComponent<eng::Light>();
    l.type = eng::LightType::Directional;
    l.intensity = 0.8f;

    mesh("Floor", "plane", {0, 0, 0}, {3, 1, 3}, floor);
    for (int side = 0; side < 4; ++side) {
      const float a = glm::radians(90.f * static_cast<float>(side));
      const eng::vec3 at{std::sin(a) * 15, 2, std::cos(a) * 15};
      auto& w = mesh("Wall", "box", at, {30, 4, 0.5f}, wall);
      w.transform().setRotation(eng::fromEulerDeg({0, 90.f * static_cast<float>(side), 0}));
    }
    for (int i = 0; i < 12; ++i) {
      const float a = static_cast<float>(i) * 0.52f;
      auto& b = mesh("Crate", i % 3 == 0 ? "cylinder" : "box", {std::sin(a) * 8, 0.5f, std::cos(a) * 8}, eng::vec3(1.f), crate);
      b.addComponent<Spinner>().speed = 20.f + 5.f * static_cast<float>(i);
    }
    const eng::Color tints[4] = {{1, 0.5f, 0.2f, 1}, {0.3f, 0.6f, 1, 1}, {1, 1, 0.8f, 1}, {0.4f, 1, 0.4f, 1}};
    for (int i = 0; i < 4; ++i) {
      auto& g = eng::createObject("Lamp");
      g.transform().setPosition({i % 2 ? 6.f : -6.f, 3, i < 2 ? 6.f : -6.f});
      auto& p = g.addComponent<eng::Light>();
      p.color = tints[i];
      p.intensity = 4;
      p.range = 10;
    }
    auto& fx = eng::createObject("Fountain");
    fx.transform().setRotation(eng::fromEulerDeg({-90, 0, 0}));
    auto& ps = fx.addComponent<eng::ParticleSystem>();
    ps.emissionRate = 200;
    ps.startSpeed = 6;
    ps.gravity = 1;
    ps.lifetime = 1.5f;
    ps.material = eng::AssetRef<const eng::Material>(&spark);
  }

  eng::GameObject& mesh(const char* name, const char* shape, eng::vec3 pos, eng::vec3 scale, const eng::Material& m) {
    auto& g = eng::createObject(name);
    g.transform().setPosition(pos);
    g.transform().setLocalScale(scale);
    auto& r = g.addComponent<eng::MeshRenderer>();
    r.setMesh(shape);
    r.setMaterial(&m);
    return g;
  }
};

Clock::time_point g_renderStart;

void ArenaFrame(benchmark::State& state) {
  eng::testing::TestWorld world;
  eng::registerRender(world.registry());
  eng::installRender(world.engine());
  if (!eng::renderer::enablePictures({1280, 720})) {
    state.SkipWithError("no GLES 3 context (SDL offscreen driver)");
    eng::shutdownRender();
    return;
  }
  eng::renderer::setRenderScale(static_cast<float>(state.range(0)) / 100.f);
  eng::renderer::setUpscaling(eng::Upscaling::Fsr1);
  Arena arena;
  arena.build();
  // The render phase starts with the first render hook; mark it just before the renderer's own.
  world.engine().addHook(eng::Phase::Render, [] { g_renderStart = Clock::now(); }, -1000);
  world.stepFrames(30);   // warm-up: shaders, uploads, a full particle fountain

  double update = 0, render = 0;
  std::vector<std::uint8_t> px;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    world.step();
    // Reading a pixel waits for the GPU, so render time includes the drawing itself.
    eng::renderer::readFrame({0, 0, 1, 1}, px);
    const auto t1 = Clock::now();
    update += std::chrono::duration<double, std::milli>(g_renderStart - t0).count();
    render += std::chrono::duration<double, std::milli>(t1 - g_renderStart).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
  state.counters["update_ms"] = update / n;
  state.counters["render_ms"] = render / n;
  state.counters["draw_calls"] = eng::renderer::stats().drawCalls;
  state.counters["triangles"] = eng::renderer::stats().triangles;
  eng::shutdownRender();
}
// Render scale in percent: full resolution, and half with the two-pass upscale.
BENCHMARK(ArenaFrame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same arena headless without pictures: what the null renderer costs per frame.
void ArenaFrameHeadless(benchmark::State& state) {
  eng::testing::TestWorld world;
  eng::registerRender(world.registry());
  eng::installRender(world.engine());
  Arena arena;
  arena.build();
  world.stepFrames(30);
  for (auto _ : state) world.step();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  eng::shutdownRender();
}
BENCHMARK(ArenaFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
