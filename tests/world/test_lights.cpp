// The dynamic light budget: the controller's distance table and fade band, the cameras' begin-rendering
// update that leaves the renderer only near lamps, the flicker's range, centre and seeds, and the shipped
// level's lamps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../game/outpost_world.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/core/noise.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "world/dynamic_lights.hpp"

using namespace holdout;

namespace {

class Lights : public ::testing::Test {
 protected:
  // The world is a member, so it already exists when this body runs. Both registrations are done
  // before a test creates its first component.
  Lights() {
    eng::registerEngine(world.registry());
    registerGame(world.registry());
  }

  // Stands at the origin unless told otherwise, so a lamp's z in these tests is also its distance
  // from the camera when x and y are 0.
  eng::Camera& camera(eng::vec3 at = eng::vec3(0.f)) {
    auto& g = eng::createObject("Camera");
    g.transform().setPosition(at);
    return g.addComponent<eng::Camera>();
  }
  // A lamp at `at` with intensity 2 and range 10; a controller and a flicker when asked.
  eng::Light& lamp(eng::vec3 at, bool controlled = true, LightFlicker** flicker = nullptr) {
    auto& g = eng::createObject("Lamp");
    g.transform().setPosition(at);
    auto& l = g.addComponent<eng::Light>();
    // The light gets its pose, intensity and range before the flicker and the controller are
    // added, so whatever those read on waking is already final.
    l.intensity = 2;
    l.range = 10;
    if (flicker) *flicker = &g.addComponent<LightFlicker>();
    if (controlled) g.addComponent<DynamicLightController>();
    return l;
  }
  // Only for lamps made with `controlled` true; without a controller this would dereference null.
  static DynamicLightController& controllerOf(eng::Light& l) {
    return *l.gameObject().getComponent<DynamicLightController>();
  }

  eng::testing::TestWorld world;
};

TEST_F(Lights, TheDistanceTable) {
  // The factor scales intensity and range alike. A light is off from 50 m on, and over the last
  // `attenuation` metres before that the factor is (50 - distance) / attenuation, at most 1: 47.5
  // m with a band of 5 gives 0.5, as does 40 m with a band of 20. A band of 0 means full strength
  // right up to 50 m.
  struct Row {
    float distance, attenuation;
    bool on;
    float factor;
  };
  const Row rows[] = {
      {0, 5, true, 1},       {40, 5, true, 1},    {45, 5, true, 1},     {47.5f, 5, true, 0.5f},
      {50, 5, false, 0},     {80, 5, false, 0},   {49.9f, 0, true, 1},  {50, 0, false, 0},
      {30, 20, true, 1},     {40, 20, true, 0.5f},
  };
  eng::Camera& cam = camera();
  for (const Row& r : rows) {
    eng::Light& l = lamp({0, 0, r.distance});
    DynamicLightController& c = controllerOf(l);
    c.attenuationDistance = r.attenuation;
    c.UpdateForCamera(cam);
    const std::string row = "at " + std::to_string(r.distance) + " m, band " + std::to_string(r.attenuation);
    EXPECT_EQ(l.enabled(), r.on) << row;
    // Intensity and range are not pinned for a light that is off.
    if (!r.on) continue;
    EXPECT_NEAR(l.intensity, 2 * r.factor, 1e-4f) << row;
    EXPECT_NEAR(l.range, 10 * r.factor, 1e-4f) << row;
  }
}

TEST_F(Lights, EachCameraBeginningToRenderUpdatesEveryControllerAndTheBudgetTakesTheNearest) {
  camera();
  std::vector<eng::Light*> lamps;
  // The lamps stand at 5, 15, ... 115 m, so the first five, up to 45 m, stay on and the one at 55
  // m is the first to go out. With the free lamp six are enabled, and the budget of 3 cuts what is
  // shaded, not what is enabled.
  for (int i = 0; i < 12; ++i) lamps.push_back(&lamp({0, 0, 10.f * static_cast<float>(i) + 5}));
  eng::Light& free = lamp({0, 0, 90}, false);   // no controller: never switched off by distance
  eng::renderer::setLightBudget(3);
  world.step();
  for (int i = 0; i < 12; ++i) EXPECT_EQ(lamps[static_cast<std::size_t>(i)]->enabled(), i < 5) << i;
  EXPECT_TRUE(free.enabled());
  EXPECT_EQ(eng::renderer::stats().lightsShaded, 3);

  // Walking up to a far lamp lights it at the next frame; the near ones behind go out.
  lamps[0]->gameObject().transform().setPosition({0, 0, 200});
  world.step();
  EXPECT_FALSE(lamps[0]->enabled());
  lamps[0]->gameObject().transform().setPosition({0, 0, 1});
  world.step();
  EXPECT_TRUE(lamps[0]->enabled());

  // A disabled controller leaves its light as it is; Reset puts it back at full strength.
  DynamicLightController& c = controllerOf(*lamps[11]);
  // This lamp stands at 115 m and is already off. While its controller is disabled even Reset does
  // nothing. The last Reset is checked without a step in between, because the next camera update
  // would switch the lamp off again.
  c.setEnabled(false);
  world.step();
  EXPECT_FALSE(lamps[11]->enabled());
  c.Reset();
  EXPECT_FALSE(lamps[11]->enabled());
  c.setEnabled(true);
  c.Reset();
  EXPECT_TRUE(lamps[11]->enabled());
  EXPECT_EQ(lamps[11]->intensity, 2);
}

TEST_F(Lights, ControllersLeaveTheRegistryWhenDestroyed) {
  // The list is shared by all controllers, so the test compares with the count it started from
  // instead of with 0.
  const std::size_t before = DynamicLightsManager::ControllerCount();
  eng::Light& l = lamp({0, 0, 1});
  EXPECT_EQ(DynamicLightsManager::ControllerCount(), before + 1);
  DynamicLightsManager::Register(&controllerOf(l));   // listed once
  EXPECT_EQ(DynamicLightsManager::ControllerCount(), before + 1);
  eng::destroy(l.gameObject());
  // Destruction is carried through by the step, so the count is read only after it.
  world.step();
  EXPECT_EQ(DynamicLightsManager::ControllerCount(), before);
}

TEST_F(Lights, AFlickerStaysInRangeAroundItsPoseAndIsScaledByTheFade) {
  LightFlicker* flicker = nullptr;
  // With the height of 3 the lamp is about 47.59 m from the camera, so the fade is about 0.48 and
  // not exactly a half.
  eng::Light& l = lamp({0, 3, 47.5f}, true, &flicker);
  flicker->m_IntensityJitterScale = 0.5f;
  flicker->m_PositionJitterScale = 0.1f;
  flicker->m_RotationJitterScale = 4;
  flicker->m_Timescale = 3;
  EXPECT_EQ(flicker->flickerIntensityOffset(), 0);   // no jitter before its first frame
  EXPECT_EQ(flicker->modifiedIntensity(), 2);
  camera();

  double sum = 0;
  // Starting values far outside the range, so the first frame replaces both.
  float lowest = 1e9f, highest = -1e9f;
  const int frames = 600;
  for (int i = 0; i < frames; ++i) {
    world.step();
    const float offset = flicker->flickerIntensityOffset();
    sum += offset;
    lowest = std::min(lowest, offset);
    highest = std::max(highest, offset);
    ASSERT_LE(std::abs(offset), 0.5f + 1e-5f);
    const eng::vec3 p = l.transform().position();
    ASSERT_LE(std::abs(p.x), 0.1f + 1e-5f);
    ASSERT_LE(std::abs(p.y - 3), 0.1f + 1e-5f);
    ASSERT_LE(std::abs(p.z - 47.5f), 0.1f + 1e-5f);
    // Half way into the band: half the flickering intensity.
    const float d = glm::length(p);
    // Recomputed from this frame's position, because the jitter changes the distance too. The
    // match below holds only if the controller runs after the flicker has moved the lamp and set
    // its intensity for the same frame.
    const float factor = std::clamp(1 - (d - 45) / 5, 0.f, 1.f);
    ASSERT_NEAR(l.intensity, factor * flicker->modifiedIntensity(), 1e-3f);
  }
  // The jitter swings both ways around the still intensity rather than burning brighter on average.
  EXPECT_LT(lowest, -0.1f);
  EXPECT_GT(highest, 0.1f);
  EXPECT_LT(std::abs(sum / frames), 0.15);

  // Stopped, it goes back to its pose and the controller uses the still intensity.
  flicker->setEnabled(false);
  world.step();
  // Compared exactly: the resting pose has to come back as it was, with no rounding left over from
  // 600 frames of jitter.
  EXPECT_EQ(l.transform().position(), eng::vec3(0, 3, 47.5f));
  EXPECT_NEAR(l.intensity, 2 * (1 - (glm::length(eng::vec3(0, 3, 47.5f)) - 45) / 5), 1e-4f);
}

TEST_F(Lights, TwoFlickersAreOutOfStepAndTheSharedGeneratorIsLeftAlone) {
  // Notes the first value this seed gives and then seeds again. If the flickers took their seeds
  // from the shared generator, the draw at the end of the test would no longer be that first
  // value.
  eng::testing::seedRandom(11);
  const float expected = eng::random().value();
  eng::testing::seedRandom(11);

  LightFlicker* a = nullptr;
  LightFlicker* b = nullptr;
  // Made without controllers, so distance plays no part and no camera is needed.
  lamp({0, 0, 1}, false, &a);
  lamp({0, 0, 2}, false, &b);
  for (LightFlicker* f : {a, b}) {
    f->m_IntensityJitterScale = 1;
    f->m_Timescale = 2;
  }
  int apart = 0;
  const int frames = 600;
  for (int i = 0; i < frames; ++i) {
    world.step();
    if (std::abs(a->flickerIntensityOffset() - b->flickerIntensityOffset()) > 0.05f) ++apart;
  }
  EXPECT_NE(a->NoiseSeeds(), b->NoiseSeeds());
  EXPECT_GT(apart, frames / 2);
  EXPECT_EQ(eng::random().value(), expected);
}

TEST_F(Lights, FractalNoiseIsTheMeanOfItsOctaves) {
  const eng::vec3 at(1.3f, 7.9f, 101.2f);
  const eng::vec3 n = LightFlicker::FractalNoise(at, 2, 1);
  for (int axis = 0; axis < 3; ++axis) {
    const float x = at[axis];
    // The axes are independent: each uses only its own coordinate. The second octave samples at
    // twice that coordinate with the same weight, and dividing by 2 keeps the result within 0 to
    // 1.
    EXPECT_FLOAT_EQ(n[axis], (eng::perlin1(x) + eng::perlin1(2 * x)) / 2);
    EXPECT_GE(n[axis], 0);
    EXPECT_LE(n[axis], 1);
  }
}

TEST_F(Lights, AControllerOrFlickerWithoutALightIsReportedAtLoad) {
  // One object with both components and no light. Loading must still return a scene; the missing
  // light is only reported.
  nlohmann::json doc = {
      {"format", 1},
      {"name", "Dark"},
      {"objects",
       {{{"id", "bare"},
         {"name", "Bare"},
         {"components",
          {{{"type", "DynamicLightController"}, {"fields", nlohmann::json::object()}},
           {{"type", "LightFlicker"}, {"fields", {{"m_Timescale", 1}}}}}}}}}};
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromJson(doc, "Dark", report), nullptr);
  // All lines are joined, so neither the order of the two reports nor further ones matter.
  std::string text;
  for (const eng::LoadProblem& p : report.problems()) text += p.line() + "\n";
  EXPECT_NE(text.find("the controller does nothing"), std::string::npos) << text;
  EXPECT_NE(text.find("the flicker only moves the object"), std::string::npos) << text;
  camera();
  world.stepFrames(3);   // nothing to update, nothing fails
}

class OutpostLamps : public holdout::testing::OutpostWorld {};

TEST_F(OutpostLamps, EveryLampHasAControllerAndSomeFlicker) {
  ASSERT_NE(loadAtHall(), nullptr);
  eng::GameObject* group = eng::findObject("Lamps");
  ASSERT_NE(group, nullptr);
  std::vector<eng::Light*> lights;
  group->getComponentsInChildren(lights, true);
  int lamps = 0, flickers = 0;
  for (eng::Light* l : lights) {
    ++lamps;
    EXPECT_NE(l->gameObject().getComponent<DynamicLightController>(), nullptr) << l->gameObject().path();
    if (l->gameObject().getComponent<LightFlicker>()) ++flickers;
  }
  EXPECT_GE(lamps, 12);
  EXPECT_GE(flickers, 3);
  world.stepFrames(3);
  // The budget is read back rather than written as a number, so the check holds for whatever value
  // is set. The one below makes sure that the hall is not left dark.
  EXPECT_LE(eng::renderer::stats().lightsShaded, eng::renderer::lightBudget());
  EXPECT_GT(eng::renderer::stats().lightsShaded, 0);
}

}  // namespace
