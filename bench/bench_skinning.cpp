// Drawing the first-person arms with their joints (Skinning/ours) against drawing the same mesh with no
// skinning (Skinning/floor), in one run: frames of a grid of arms at 1280x720 through the offscreen GLES
// context, each frame moving a forearm of every pair so that the joints change. The ratio is what skinning
// costs: the joint matrices taken in the render phase, their upload, and the four-weight vertex program.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "engine/testing/test_world.hpp"

namespace {

constexpr int kColumns = 8, kRows = 6;

void drawArms(benchmark::State& state, bool skinned) {
  eng::testing::TestWorld world;
  eng::registerRender(world.registry());
  eng::installRender(world.engine());
  if (!eng::renderer::enablePictures({1280, 720})) {
    state.SkipWithError("no GLES 3 context (SDL offscreen driver)");
    eng::shutdownRender();
    return;
  }
  const eng::SkinnedModel* model = eng::assets().load<eng::SkinnedModel>("models/arms.gltf");
  if (!model) {
    state.SkipWithError("models/arms.gltf does not load");
    eng::shutdownRender();
    return;
  }
  eng::Material sleeve, skin;
  sleeve.color = {0.23f, 0.27f, 0.19f, 1};
  skin.color = {0.76f, 0.57f, 0.45f, 1};

  auto& cam = eng::createObject("Camera");
  cam.transform().setPosition({0, 0, -4});
  cam.addComponent<eng::Camera>();
  auto& sun = eng::createObject("Sun");
  sun.transform().setRotation(eng::fromEulerDeg({50, 30, 0}));
  auto& light = sun.addComponent<eng::Light>();
  light.type = eng::LightType::Directional;

  std::vector<eng::Transform*> forearms;
  for (int i = 0; i < kColumns * kRows; ++i) {
    auto& g = eng::createObject("Arms");
    g.transform().setPosition({(static_cast<float>(i % kColumns) - 3.5f) * 0.9f,
                               (static_cast<float>(i / kColumns) - 2.5f) * 0.6f + 0.2f, 0});
    eng::MeshRenderer* r = nullptr;
    if (skinned) {
      auto& s = g.addComponent<eng::SkinnedMeshRenderer>();
      s.setModel(model);
      forearms.push_back(s.findBone("forearm.R"));
      r = &s;
    } else {
      r = &g.addComponent<eng::MeshRenderer>();
      r->setMesh(model->mesh.get());
    }
    r->setMaterial(&sleeve, 0);
    r->setMaterial(&skin, 1);
  }
  world.stepFrames(10);   // warm-up: shaders and uploads

  std::vector<std::uint8_t> px;
  float angle = 0;
  for (auto _ : state) {
    angle += 1;
    for (eng::Transform* t : forearms) t->setLocalRotation(eng::angleAxisDeg(angle, {1, 0, 0}));
    world.step();
    eng::renderer::readFrame({0, 0, 1, 1}, px);   // waits for the GPU
  }
  state.counters["draws"] = static_cast<double>(eng::renderer::stats().drawCalls);
  eng::shutdownRender();
}

void SkinningOurs(benchmark::State& state) { drawArms(state, true); }
void SkinningFloor(benchmark::State& state) { drawArms(state, false); }

}  // namespace

BENCHMARK(SkinningOurs)->Name("Skinning/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SkinningFloor)->Name("Skinning/floor")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
