// The view offset override pins the local position after every ordinary update of the frame.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player/transform_override.hpp"

using namespace holdout;

namespace {

// Writes a different position in each phase, so the value left after a step tells which writer ran
// last: 5 for the update, 6 for the late update, anything else for the override.
struct Mover : eng::Component {
  void update() override { transform().setLocalPosition({5, 5, 5}); }
  void lateUpdate() override { transform().setLocalPosition({6, 6, 6}); }   // order 0: before the override
};

TEST(TransformOverride, PinsTheLocalPositionInTheSameFrameAndLeavesRotationAlone) {
  eng::testing::TestWorld world;
  registerGame(world.registry());
  world.registry().component<Mover>("test.Mover");

  auto& arms = eng::createObject("Arms");
  auto& pin = arms.addComponent<TransformOverride>();
  // Added after the override, so running components in the order they were added would leave the
  // mover's position in place.
  arms.addComponent<Mover>();
  arms.transform().setLocalRotation(eng::fromEulerDeg({0, 30, 0}));
  // Read back from the transform, so the later exact comparison is not disturbed by rounding in
  // the angle conversion.
  const eng::quat turned = arms.transform().localRotation();

  pin.SetExtraOffset({0, -0.1f, 0.2f});
  world.step();
  EXPECT_EQ(arms.transform().localPosition(), eng::vec3(0, -0.1f, 0.2f));
  EXPECT_EQ(arms.transform().localRotation(), turned);

  pin.SetExtraOffset({1, 0, 0});
  EXPECT_EQ(arms.transform().localPosition(), eng::vec3(0, -0.1f, 0.2f));   // at the next late frame
  world.step();
  EXPECT_EQ(arms.transform().localPosition(), eng::vec3(1, 0, 0));
  EXPECT_EQ(pin.executionOrder(), TransformOverride::kExecutionOrder);
}

}  // namespace
