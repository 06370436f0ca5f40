// Shot trails: where the line runs, how many rings it strings along, and how it shrinks away.
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "weapons/gun_visual.hpp"
#include "weapons/player_gun.hpp"

using namespace holdout;

namespace {

// Each test fires a ShotInfo at one effect and reads back the line's two points and the particles
// of the ring system the effect creates from the template.
class Trails : public ::testing::Test {
 protected:
  void SetUp() override {
    // The types are registered first because the template below names the particle system by its
    // string.
    eng::registerEngine(world.registry());
    registerGame(world.registry());
    // Rings stay where emitted, long enough to be counted; nothing emits on its own.
    ringTemplate = eng::Template::fromEntry(
        {{"name", "Rings"},
         {"components",
          {{{"type", "eng.ParticleSystem"},
            {"fields",
             {{"simulationSpace", "World"}, {"emissionRate", 0}, {"lifetime", 20}, {"startSpeed", 0},
              {"playOnEnable", false}}}}}}});
    eng::GameObject& g = eng::createObject("Trail");
    line = &g.addComponent<eng::LineRenderer>();
    effect = &g.addComponent<VKLGunVisualEffect>();
    effect->lineRendererEffect = true;
    effect->lineRenderer = line;
    effect->lineRendererRingPrefab = eng::TemplateRef(ringTemplate.get());
  }

  // Null as long as no ring system exists, which is how a test can tell that nothing was spawned.
  eng::ParticleSystem* rings() { return eng::findFirst<eng::ParticleSystem>(); }

  eng::testing::TestWorld world;
  std::unique_ptr<eng::Template> ringTemplate;
  eng::LineRenderer* line = nullptr;
  VKLGunVisualEffect* effect = nullptr;
};

// The line starts 0.5 in front of the origin and ends at the range, so it is 99.5 long. Rings sit
// at every even distance below that, 50 of them, the last at z = 98.5.
TEST_F(Trails, AMissRunsTheFullRangeWithARingEveryTwoUnits) {
  ShotInfo shot;
  shot.range = 100;
  effect->OnGunShot(shot);
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->position(0), eng::vec3(0, 0, 0.5f));
  EXPECT_EQ(line->position(1), eng::vec3(0, 0, 100));
  eng::ParticleSystem* system = rings();
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(system->particleCount(), 50);   // d = 0, 2, ..., 98 along 99.5 units
  for (int i = 0; i < 50; ++i) {
    const eng::vec3 p = system->worldPosition(system->particles()[static_cast<std::size_t>(i)]);
    EXPECT_NEAR(p.z, 0.5f + 2.f * static_cast<float>(i), 1e-3f) << i;
    EXPECT_NEAR(p.x, 0, 1e-4f);
  }
}

// The wall is centred at 10.25 and 0.5 deep, so its near face lies at z = 10. From 0.5 that leaves
// a 9.5 line, which has room for five rings.
TEST_F(Trails, AHitEndsTheLineAtTheHitPointUnlessHitsAreIgnored) {
  eng::GameObject& wall = eng::createObject("Wall");
  wall.transform().setPosition({0, 0, 10.25f});
  wall.addComponent<eng::BoxCollider>().setSize({4, 4, 0.5f});
  // Gives the physics a frame with the wall in place before the ray is cast.
  world.step();
  ShotInfo shot;
  shot.range = 100;
  auto hit = eng::physics::raycast(shot.origin, shot.direction, shot.range);
  ASSERT_TRUE(hit);
  // The end point comes from the hit stored in the shot, so the test casts the ray and fills it
  // in.
  shot.hit = *hit;
  effect->OnGunShot(shot);
  EXPECT_NEAR(line->position(1).z, 10, 1e-3f);
  ASSERT_NE(rings(), nullptr);
  EXPECT_EQ(rings()->particleCount(), 5);   // 9.5 units: d = 0, 2, 4, 6, 8

  // The shot still carries its hit, so only the flag can send the line out to the full range.
  effect->ignoreHit = true;
  effect->OnGunShot(shot);
  EXPECT_EQ(line->position(1), eng::vec3(0, 0, 100));
}

// The waits add up: full width at 0.12 s, partly shrunk at about 0.22 s and gone by about 0.37 s.
TEST_F(Trails, TheLineKeepsItsWidthThenShrinksToNothing) {
  ShotInfo shot;
  shot.range = 20;
  effect->OnGunShot(shot);
  EXPECT_FLOAT_EQ(line->widthMultiplier, 0.035f);
  world.stepSeconds(0.12f);
  EXPECT_FLOAT_EQ(line->widthMultiplier, 0.035f);   // still within the shrink delay
  world.stepSeconds(0.1f);
  // Strictly between zero and full width, so the line must narrow gradually and not vanish in one
  // step.
  EXPECT_GT(line->widthMultiplier, 0.f);
  EXPECT_LT(line->widthMultiplier, 0.035f);
  world.stepSeconds(0.15f);
  EXPECT_FLOAT_EQ(line->widthMultiplier, 0.f);
}

// The flag governs both halves of the effect: the line gets no points and no ring system is
// created.
TEST_F(Trails, WithTheEffectOffNothingIsDrawn) {
  effect->lineRendererEffect = false;
  ShotInfo shot;
  shot.range = 100;
  effect->OnGunShot(shot);
  EXPECT_EQ(line->positionCount(), 0);
  EXPECT_EQ(rings(), nullptr);
}

}  // namespace
