// The motion spring: how a frame is cut into sub-steps, the integration against the exact damped
// oscillator, paused frames, and the settings' load rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/assets.hpp"
#include "engine/core/time.hpp"
#include "game_test.hpp"
#include "weapons/feel_data.hpp"
#include "weapons/springs.hpp"

using namespace holdout;

namespace {

// About 16.4 ms, slightly shorter than a 60 fps frame, so such a frame is cut in two: one whole
// step and a remainder of about 0.27 ms.
constexpr float kStep = 1.f / 61.f;

// Whatever the cut, count - 1 steps plus the last one must add up to the frame, or the spring
// would run fast or slow. At 30 fps that is 2 * 0.01639 + 0.00055 = 0.03333 s.
TEST(SpringSubSteps, AFrameIsCutIntoFixedStepsWithTheRemainderLast) {
  struct Case {
    const char* what;
    float frame;
    int count;
    float step, last;
  };
  const Case cases[] = {
      {"30 fps: two whole steps and the rest", 1.f / 30.f, 3, kStep, 1.f / 30.f - 2 * kStep},
      {"120 fps: one step of the frame", 1.f / 120.f, 1, 1.f / 120.f, 1.f / 120.f},
      {"a millisecond: one step, no empty loop", 0.001f, 1, 0.001f, 0.001f},
      {"exactly one step", kStep, 1, kStep, kStep},
      {"just over one step", kStep * 1.001f, 2, kStep, kStep * 0.001f},
      {"paused", 0.f, 0, 0.f, 0.f},
      {"a negative frame", -0.02f, 0, 0.f, 0.f},
      {"a huge frame: the count is capped, the steps grow", 10.f, Spring::kMaxSubSteps,
       10.f / Spring::kMaxSubSteps, 10.f / Spring::kMaxSubSteps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Spring::SubSteps p = Spring::Plan(c.frame, kStep);
    EXPECT_EQ(p.count, c.count);
    EXPECT_NEAR(p.step, c.step, 1e-6f);
    EXPECT_NEAR(p.last, c.last, 1e-5f);
    // A paused or negative frame has no steps and a last step of 0, so the sum only makes sense
    // for a positive count. A planned last step must never be empty.
    if (p.count > 0) {
      EXPECT_GT(p.last, 0.f);
      EXPECT_NEAR(p.step * static_cast<float>(p.count - 1) + p.last, c.frame, 1e-5f);
    }
  }
  EXPECT_EQ(Spring::Plan(0.02f, 0.f).count, 1);   // no step size: the frame in one step
}

// x'' = -(c x' + k (x - 1)) / m from rest at 0: the exact under-damped response.
double exactResponse(const SpringSettings& s, double t) {
  // Holds only for a damping ratio below 1: at 1 or more, wd would be zero or the root of a
  // negative number. With damping 8, stiffness 150 and mass 1.5, w0 is 10 and zeta is 8 / 30,
  // about 0.27.
  const double w0 = std::sqrt(s.stiffness / s.mass);
  const double zeta = s.damping / (2 * std::sqrt(s.stiffness * s.mass));
  const double wd = w0 * std::sqrt(1 - zeta * zeta);
  return 1 - std::exp(-zeta * w0 * t) * (std::cos(wd * t) + zeta * w0 / wd * std::sin(wd * t));
}

// The same three seconds are played at four frame rates, and the largest distance from the exact
// curve is kept for x. The equation is linear, so y must be -2 times x at every frame. After 3 s
// the swing has decayed by about exp(-8), well inside the final tolerances.
TEST(Spring, FollowsTheDampedOscillatorAtAnyFrameRateAndSettlesOnItsTarget) {
  const SpringSettings settings{8, 150, 1.5f, 1};   // under-damped: it overshoots
  for (float fps : {30.f, 60.f, 144.f, 1000.f}) {
    SCOPED_TRACE(fps);
    Spring spring;
    spring.SetTarget({1, -2, 0.5f});
    spring.settings = settings;
    // Time is summed in double so that rounding over thousands of short frames does not show up as
    // spring error.
    double t = 0, worst = 0, peak = 0;
    while (t < 3) {
      const eng::vec3 p = spring.Advance(1 / fps);
      t += 1.0 / fps;
      worst = std::max(worst, std::abs(p.x - exactResponse(settings, t)));
      peak = std::max(peak, static_cast<double>(p.x));
      EXPECT_NEAR(p.y, -2 * p.x, 1e-4f);   // every axis alike
    }
    // Taking the damping from the velocity before each step lags the exact response a little at 1/61 s.
    EXPECT_LT(worst, 0.05) << "against the exact response";
    EXPECT_GT(peak, 1.2) << "the overshoot of an under-damped spring";
    EXPECT_NEAR(spring.position.x, 1, 2e-3f);
    EXPECT_NEAR(spring.position.z, 0.5f, 1e-3f);
  }
}

// At speed 2, a 1/60 s frame advances the spring as far as a 1/30 s frame at speed 1, so the two
// must agree after each pair of calls. The y target is 0, so a y of exactly 0 at the end shows
// that the starting 5 was discarded.
TEST(Spring, TheFirstEvaluationStartsFromRestAndTheSpeedScalesTime) {
  Spring slow, fast;
  slow.position = fast.position = {5, 5, 5};   // wiped by the first evaluation
  slow.SetTarget({1, 0, 0});
  fast.SetTarget({1, 0, 0});
  fast.settings.speed = 2;
  for (int i = 0; i < 10; ++i) {
    slow.Advance(1 / 30.f);
    fast.Advance(1 / 60.f);   // the same 1/30 s of spring time
    EXPECT_NEAR(fast.position.x, slow.position.x, 1e-6f);
  }
  EXPECT_GT(slow.position.x, 0.5f);
  EXPECT_EQ(slow.position.y, 0.f);
}

// Evaluate takes no frame time and reads the engine clock, so these tests need a world that steps
// it.
class SpringClock : public holdout::testing::GameTest {};

TEST_F(SpringClock, APausedFrameMovesNothing) {
  Spring spring;
  spring.SetTarget({1, 0, 0});
  world.step();
  spring.Evaluate();
  const eng::vec3 before = spring.position;
  // Without movement in the first frame, the paused comparison would pass for a spring that never
  // moves. This check also comes before the time scale changes, so a failure here cannot leave the
  // clock stopped.
  ASSERT_GT(before.x, 0.f);
  eng::time::setScale(0);
  world.step();
  EXPECT_EQ(spring.Evaluate(), before);
  // The scale is set through a global function, so it is put back for whatever runs next.
  eng::time::setScale(1);
}

TEST_F(SpringClock, AMasslessSpringIsRefusedAtLoadAndKeepsItsDefault) {
  // The process id keeps test processes running side by side out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("holdout-springs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "feel");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load reads it.
  std::ofstream(dir / "feel" / "massless.json") << R"({"type": "FeelStateOffset", "fields": {
      "springSettingsLocation": {"damping": 10, "stiffness": 100, "mass": 0},
      "springSettingsRotation": {"mass": -1}}})";
  const auto oldRoot = eng::assets().root();
  eng::assets().setRoot(dir);
  const FeelStateOffset* offset = eng::assets().load<FeelStateOffset>("feel/massless");
  // The root is restored and the folder removed before any assertion, because a failed ASSERT
  // returns at once and would skip the clean-up.
  eng::assets().setRoot(oldRoot);
  std::filesystem::remove_all(dir);

  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->springSettingsLocation.mass, 1.f);
  EXPECT_EQ(offset->springSettingsLocation.stiffness, 100.f);   // the rest of the record still loads
  EXPECT_EQ(offset->springSettingsRotation.mass, 1.f);
  // One message for the mass of 0 and one for the mass of -1.
  EXPECT_GE(world.log().countContaining("mass"), 2u) << world.log().dump();
}

}  // namespace
