// The clock's rules: a frame counts at most 0.1 s, at most 4 fixed steps run a frame (the excess dropped
// and logged at most once a second), and no fixed step runs at time scale 0.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

// What each frame and fixed step saw of the clock.
struct ClockProbe : Component {
  std::vector<float> updateDts, fixedDts;
  void update() override { updateDts.push_back(time::dt()); }
  void fixedUpdate() override { fixedDts.push_back(time::dt()); }
};

class Clock : public ::testing::Test {
 protected:
  void SetUp() override {
    probe = &createObject("Probe").addComponent<ClockProbe>();
    world.step();   // the probe starts; one fixed step
    probe->updateDts.clear();
    probe->fixedDts.clear();
  }
  // Fixed steps run by one frame of this real delta.
  std::size_t fixedStepsOf(double realDelta) {
    const std::size_t before = probe->fixedDts.size();
    world.engine().frame(realDelta);
    return probe->fixedDts.size() - before;
  }
  std::size_t dropLines() { return world.log().countContaining("fixed steps fell behind"); }

  eng::testing::TestWorld world;
  ClockProbe* probe = nullptr;
};

TEST_F(Clock, AFrameCountsAtMostATenthOfASecond) {
  const double now = time::now(), real = time::realNow();
  const auto frames = time::frameCount();
  world.engine().frame(0.5);
  EXPECT_FLOAT_EQ(probe->updateDts.back(), 0.1f);
  EXPECT_FLOAT_EQ(time::unscaledDt(), 0.1f);
  EXPECT_NEAR(time::now() - now, 0.1, 1e-6);
  EXPECT_NEAR(time::realNow() - real, 0.5, 1e-9);   // real time is not clamped
  EXPECT_EQ(time::frameCount(), frames + 1);
  for (float dt : probe->fixedDts) EXPECT_FLOAT_EQ(dt, time::fixedDt());
}

TEST_F(Clock, AtMostFourFixedStepsAFrameAndTheExcessIsDroppedAndLogged) {
  // 0.1 s is six steps of 1/60 s: four run, two are dropped, and none is carried into the next frame.
  EXPECT_EQ(fixedStepsOf(0.1), 4u);
  EXPECT_EQ(dropLines(), 1u) << world.log().dump();
  EXPECT_TRUE(world.log().contains(log::Level::Warning, "0.0333")) << world.log().dump();
  EXPECT_EQ(fixedStepsOf(1.0 / 60), 1u);

  // Falling behind again within a second of real time drops silently; after a second it logs again.
  EXPECT_EQ(fixedStepsOf(0.1), 4u);
  EXPECT_EQ(dropLines(), 1u);
  world.engine().frame(1.0);   // one second of real time, four steps, and its excess is logged
  EXPECT_EQ(dropLines(), 2u) << world.log().dump();
}

TEST_F(Clock, EveryFrameRateRunsTheFixedStepsItsTimeHolds) {
  // Real deltas below the cap lose nothing: the steps add up to the frames' time.
  struct Case {
    double delta;
    int frames;
    std::size_t steps;
  };
  for (Case c : {Case{1.0 / 60, 60, 60}, Case{1.0 / 30, 30, 60}, Case{1.0 / 144, 144, 60}, Case{0.05, 20, 60}}) {
    std::size_t steps = 0;
    for (int i = 0; i < c.frames; ++i) steps += fixedStepsOf(c.delta);
    EXPECT_NEAR(static_cast<double>(steps), static_cast<double>(c.steps), 1.0) << "delta " << c.delta;
  }
  EXPECT_EQ(dropLines(), 0u) << world.log().dump();
}

TEST_F(Clock, NoFixedStepAtTimeScaleZero) {
  world.engine().setScale(0);
  const double now = time::now(), real = time::realNow();
  const auto frames = time::frameCount();
  for (int i = 0; i < 30; ++i) EXPECT_EQ(fixedStepsOf(0.1), 0u);
  EXPECT_EQ(time::now(), now);
  EXPECT_NEAR(time::realNow() - real, 3.0, 1e-9);
  EXPECT_EQ(time::frameCount(), frames + 30);
  for (float dt : probe->updateDts) EXPECT_EQ(dt, 0.f);   // frame updates still run, with dt 0
  EXPECT_EQ(probe->updateDts.size(), 30u);
  EXPECT_EQ(dropLines(), 0u);

  // Resuming brings no burst of steps for the paused time.
  world.engine().setScale(1);
  EXPECT_EQ(fixedStepsOf(1.0 / 60), 1u);
}

}  // namespace
