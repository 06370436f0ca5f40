#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/curve.hpp"
#include "engine/core/log.hpp"

namespace {

using Key = eng::AnimationCurve::Key;

TEST(AnimationCurve, EmptySingleAndEnds) {
  eng::AnimationCurve empty;
  EXPECT_EQ(empty.evaluate(0.5f), 0.f);
  EXPECT_EQ(empty.lastKeyTime(), 0.f);

  eng::AnimationCurve one({{2.f, 7.f}});
  for (float t : {-10.f, 2.f, 99.f}) EXPECT_EQ(one.evaluate(t), 7.f);
  EXPECT_EQ(one.lastKeyTime(), 2.f);

  // Keys given out of order are sorted; outside the keys the curve holds the end values.
  eng::AnimationCurve falloff({{30.f, 0.2f}, {0.f, 1.f}, {10.f, 1.f}});
  EXPECT_EQ(falloff.keys().front().time, 0.f);
  EXPECT_EQ(falloff.lastKeyTime(), 30.f);
  const std::pair<float, float> atKeys[] = {{-5.f, 1.f}, {0.f, 1.f}, {10.f, 1.f}, {30.f, 0.2f}, {500.f, 0.2f}};
  for (auto [t, v] : atKeys) EXPECT_FLOAT_EQ(falloff.evaluate(t), v) << t;
  EXPECT_FLOAT_EQ(falloff.evaluate(std::numeric_limits<float>::quiet_NaN()), 1.f);
  // Flat tangents: a smoothstep between 10 and 30, so halfway is the mean.
  EXPECT_FLOAT_EQ(falloff.evaluate(20.f), 0.6f);
  EXPECT_GT(falloff.evaluate(12.f), falloff.evaluate(28.f));
}

TEST(AnimationCurve, HermiteTangentsAndPresets) {
  auto lin = eng::AnimationCurve::linear01();
  for (float t : {0.f, 0.1f, 0.25f, 0.5f, 0.9f, 1.f}) EXPECT_NEAR(lin.evaluate(t), t, 1e-6f) << t;
  EXPECT_EQ(lin.evaluate(2.f), 1.f);
  EXPECT_EQ(lin.lastKeyTime(), 1.f);

  auto flat = eng::AnimationCurve::constant(0.35f);
  for (float t : {-1.f, 0.f, 0.7f, 3.f}) EXPECT_FLOAT_EQ(flat.evaluate(t), 0.35f);

  // Tangents scale with the segment length: slope 2 over a 2-second segment overshoots the end values.
  eng::AnimationCurve bump({{0.f, 0.f, 0.f, 2.f}, {2.f, 0.f, -2.f, 0.f}});
  EXPECT_NEAR(bump.evaluate(1.f), 1.f, 1e-6f);   // h10*dt*m0 + h11*dt*m1 = 0.125*2*2 + (-0.125)*2*(-2)
  EXPECT_NEAR(bump.evaluate(0.01f), 0.02f, 1e-3f);

  // Two keys at the same time: a step, never a division by zero.
  eng::AnimationCurve step({{0.f, 0.f}, {1.f, 0.f}, {1.f, 5.f}, {2.f, 5.f}});
  EXPECT_FLOAT_EQ(step.evaluate(0.999f), 0.f);
  EXPECT_FLOAT_EQ(step.evaluate(1.5f), 5.f);
}

TEST(AnimationCurve, NonFiniteKeysAreDroppedWithOneWarning) {
  std::vector<std::string> lines;
  int sink = eng::log::addSink([&](eng::log::Level l, std::string_view m) {
    if (l == eng::log::Level::Warning) lines.emplace_back(m);
  });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  eng::AnimationCurve c({{nan, 1.f}, {0.f, 2.f, nan, 0.f}, {1.f, nan}, {1.f, 4.f}});
  eng::log::removeSink(sink);
  ASSERT_EQ(c.keys().size(), 2u);
  EXPECT_EQ(c.keys()[0].inTangent, 0.f);
  EXPECT_FLOAT_EQ(c.evaluate(1.f), 4.f);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
