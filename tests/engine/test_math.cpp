/*
 * Checks the math helpers and the obscured integer against tables of known results, with much of
 * the weight on difficult input: NaN, infinities, zero-length vectors and the limits of int.
 * Vectors are compared axis by axis, while rotations are compared by their dot product, since
 * different numbers can describe the same turn. Where an input has no meaningful answer, the tests
 * pin the fallback that callers receive instead. Cases are independent of each other and share
 * only the two comparison helpers and the constants.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/math.hpp"
#include "engine/core/obscured.hpp"

namespace {

using eng::quat;
using eng::vec3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The tolerance applies to each axis separately, not to the distance between the points.
void expectNear(vec3 a, vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Same rotation: q and -q are the same one.
void expectSameRotation(quat a, quat b, float eps = 1e-4f) {
  // For unit quaternions the dot product is the cosine of half the angle between them. A tolerance
  // of 1e-4 therefore accepts about 1.6 degrees of difference.
  EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.f, eps) << a.w << " " << a.x << " " << a.y << " " << a.z;
}

TEST(MathInt, ToIntTable) {
  // Fractions are cut towards zero, and values out of range stop at the int limits. The fallback
  // is used for NaN only: infinity ignores it. 2147483648 is the case just past INT_MAX, which a
  // float cannot hold exactly.
  const struct {
    float v;
    int fallback, expected;
  } cases[] = {
      {2.9f, 0, 2},         {-2.9f, 0, -2},      {0.f, 5, 0},          {-0.5f, 0, 0},
      {kNaN, -7, -7},       {kInf, 0, INT_MAX},  {-kInf, 0, INT_MIN},  {1e20f, 0, INT_MAX},
      {-1e20f, 0, INT_MIN}, {2147483648.f, 0, INT_MAX},                {-2147483648.f, 0, INT_MIN},
      {16777216.f, 0, 16777216},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::toInt(c.v, c.fallback), c.expected) << c.v;
  // A double does hold INT_MAX exactly, so it must come back unchanged. -2147483648.9 loses its
  // fraction and lands on INT_MIN.
  EXPECT_EQ(eng::toInt(2147483647.0), INT_MAX);
  EXPECT_EQ(eng::toInt(-2147483648.9), INT_MIN);
  EXPECT_EQ(eng::toInt(static_cast<double>(kNaN), 3), 3);
}

TEST(MathInt, SaturatingAddAndWrapIndex) {
  EXPECT_EQ(eng::addSaturating(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(eng::addSaturating(INT_MIN, -1), INT_MIN);
  // Opposite signs cannot overflow, so the plain sum is expected.
  EXPECT_EQ(eng::addSaturating(INT_MAX, INT_MIN), -1);
  EXPECT_EQ(eng::addSaturating(40, 2), 42);
  // Negative indices count back from the end: -4 % 3 is -1 in C++, and adding 3 gives 2. A count
  // of zero or less has no valid index and gives -1. For INT_MIN and 7 the remainder is -2, so the
  // result is 5.
  const struct {
    int i, n, expected;
  } cases[] = {{0, 3, 0}, {3, 3, 0}, {-1, 3, 2}, {-4, 3, 2}, {7, 3, 1}, {5, 0, -1}, {5, -2, -1},
               {INT_MIN, 7, ((INT_MIN % 7) + 7) % 7}, {INT_MAX, INT_MAX, 0}, {-1, INT_MAX, INT_MAX - 1}};
  for (const auto& c : cases) EXPECT_EQ(eng::wrapIndex(c.i, c.n), c.expected) << c.i << " % " << c.n;
}

TEST(MathAngles, EulerConventionAndRoundTrip) {
  // Yaw right turns forward (+Z) to +X; positive pitch looks down; yaw is applied last.
  expectNear(eng::fromEulerDeg({0, 90, 0}) * vec3(0, 0, 1), {1, 0, 0});
  expectNear(eng::fromEulerDeg({90, 0, 0}) * vec3(0, 0, 1), {0, -1, 0});
  // Pitch acts first and tips forward to (0, -0.707, 0.707); the yaw then carries the Z part over
  // to X.
  expectNear(eng::fromEulerDeg({45, 90, 0}) * vec3(0, 0, 1), {0.70711f, -0.70711f, 0});
  expectNear(eng::fromEulerDeg({0, 0, 90}) * vec3(1, 0, 0), {0, 1, 0});

  // 89 and 271 put the pitch one degree from either pole, where yaw and roll nearly coincide. The
  // loop compares rotations, so a different split between those two is accepted.
  const vec3 angles[] = {{0, 0, 0},     {10, 20, 30},   {350, 170, 5},  {80, 300, 200}, {300, 45, 359},
                         {89, 10, 0},   {271, 0, 0},    {0, 359.5f, 0}, {45, 45, 45},   {-30, -60, -90}};
  for (vec3 e : angles) {
    quat q = eng::fromEulerDeg(e);
    vec3 back = eng::toEulerDeg(q);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(back[k], 0.f);
      // The upper bound is exclusive: a full turn must be reported as 0, not 360.
      EXPECT_LT(back[k], 360.f);
    }
    expectSameRotation(eng::fromEulerDeg(back), q);
  }
  // Values already in range and away from the poles come back unchanged.
  expectNear(eng::toEulerDeg(eng::fromEulerDeg({10, 20, 30})), {10, 20, 30}, 1e-3f);
  expectNear(eng::toEulerDeg(eng::fromEulerDeg({-30, -60, -90})), {330, 300, 270}, 1e-3f);
  // Straight down: yaw and roll share an axis, the rotation must still match.
  expectSameRotation(eng::fromEulerDeg(eng::toEulerDeg(eng::fromEulerDeg({90, 30, 40}))), eng::fromEulerDeg({90, 30, 40}));
  // A zero quaternion is no rotation at all; it must read as zero angles, not NaN.
  expectNear(eng::toEulerDeg(quat(0, 0, 0, 0)), {0, 0, 0});
}

TEST(MathAngles, LookRotation) {
  vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {1, 2, 3}, {-0.3f, -0.9f, 0.1f}};
  for (vec3 d : dirs) {
    quat q = eng::lookRotation(d);
    expectNear(q * vec3(0, 0, 1), glm::normalize(d));
    EXPECT_NEAR((q * vec3(1, 0, 0)).y, 0.f, 1e-5f);   // no roll: right stays level
    // A level right axis would also fit a view that is upside down, so up is checked as well.
    EXPECT_GT((q * vec3(0, 1, 0)).y, 0.f);
  }
  // With a zero or non-finite direction there is nothing to face, and the third argument is
  // returned. Left out, it defaults to no rotation.
  quat current = eng::angleAxisDeg(33, {0, 1, 0});
  expectSameRotation(eng::lookRotation({0, 0, 0}, {0, 1, 0}, current), current);
  expectSameRotation(eng::lookRotation({kNaN, 0, 1}, {0, 1, 0}, current), current);
  expectSameRotation(eng::lookRotation({0, 0, 0}), quat(1, 0, 0, 0));
  // Forward along up still faces forward.
  expectNear(eng::lookRotation({0, 5, 0}) * vec3(0, 0, 1), {0, 1, 0});
  // A zero up vector leaves the roll open, so only the facing is checked.
  expectNear(eng::lookRotation({0, 0, 1}, {0, 0, 0}) * vec3(0, 0, 1), {0, 0, 1});
}

TEST(MathAngles, FromToAngleAxisAndDeltas) {
  expectNear(eng::fromToRotation({1, 0, 0}, {0, 0, 1}) * vec3(1, 0, 0), {0, 0, 1});
  // Opposite vectors have a zero cross product and so no unique turning axis. Any half turn that
  // reaches the target passes.
  expectNear(eng::fromToRotation({0, 0, 2}, {0, 0, -1}) * vec3(0, 0, 1), {0, 0, -1});   // opposite
  expectSameRotation(eng::fromToRotation({0, 0, 0}, {1, 0, 0}), quat(1, 0, 0, 0));
  // The axis has length 2, so it must be normalized for the turn to stay at 90 degrees.
  expectNear(eng::angleAxisDeg(90, {0, 2, 0}) * vec3(0, 0, 1), {1, 0, 0});
  expectSameRotation(eng::angleAxisDeg(90, {0, 0, 0}), quat(1, 0, 0, 0));

  EXPECT_NEAR(eng::angleDeg({1, 0, 0}, {0, 3, 0}), 90.f, 1e-4f);
  EXPECT_NEAR(eng::angleDeg({1, 0, 0}, {-1, 0, 0}), 180.f, 1e-4f);
  EXPECT_EQ(eng::angleDeg({0, 0, 0}, {1, 0, 0}), 0.f);

  // The result is the shorter way round, with its sign. From 350 to 10 the raw difference is -340,
  // and adding 360 gives 20. An exact half turn comes out as +180, not -180.
  const struct {
    float from, to, expected;
  } deltas[] = {{10, 30, 20}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 190, -170}, {720, 0, 0}, {-90, 90, 180}};
  for (const auto& d : deltas) EXPECT_NEAR(eng::deltaAngleDeg(d.from, d.to), d.expected, 1e-4f) << d.from << "->" << d.to;

  EXPECT_FLOAT_EQ(eng::repeat(370.f, 360.f), 10.f);
  EXPECT_FLOAT_EQ(eng::repeat(-10.f, 360.f), 350.f);
  // 360 - 1e-9 rounds to exactly 360 as a float, so wrapping by addition alone would break the
  // exclusive upper bound.
  EXPECT_LT(eng::repeat(-1e-9f, 360.f), 360.f);
  EXPECT_EQ(eng::repeat(5.f, 0.f), 0.f);
}

TEST(MathVectors, Helpers) {
  // Lengths this small count as zero; dividing by them would blow noise up into a direction.
  EXPECT_EQ(eng::normalizeOrZero(vec3(1e-7f, 0, 0)), vec3(0));
  EXPECT_EQ(eng::normalizeOrZero(vec3(kNaN, 1, 0)), vec3(0));
  expectNear(eng::normalizeOrZero(vec3(0, 3, 4)), {0, 0.6f, 0.8f});
  // The normal need not have unit length: the dot product 10 over the squared length 25, times the
  // normal, removes (0, 2, 0).
  expectNear(eng::projectOnPlane({1, 2, 3}, {0, 5, 0}), {1, 0, 3});
  expectNear(eng::projectOnPlane({1, 2, 3}, {0, 0, 0}), {1, 2, 3});
  expectNear(eng::moveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
  expectNear(eng::moveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});   // no overshoot
  EXPECT_FLOAT_EQ(eng::moveTowards(5.f, 0.f, 2.f), 3.f);
  EXPECT_FLOAT_EQ(eng::moveTowards(5.f, 6.f, 2.f), 6.f);
  EXPECT_TRUE(eng::isFinite(vec3(1, 2, 3)));
  EXPECT_FALSE(eng::isFinite(vec3(1, kInf, 3)));
  EXPECT_FALSE(eng::isFinite(quat(kNaN, 0, 0, 0)));

  // Comparisons with NaN are false, so a clamp built from them could let it through. Zero is the
  // required result.
  EXPECT_EQ(eng::clamp01(kNaN), 0.f);
  EXPECT_EQ(eng::clamp01(2.f), 1.f);
  EXPECT_EQ(eng::clamp01(-2.f), 0.f);
  // The factor 1.5 is cut to 1 here, while the unclamped form carries on to 25.
  EXPECT_FLOAT_EQ(eng::lerp(10, 20, 1.5f), 20.f);
  EXPECT_FLOAT_EQ(eng::lerpUnclamped(10, 20, 1.5f), 25.f);
  EXPECT_FLOAT_EQ(eng::inverseLerp(10, 20, 12.5f), 0.25f);
  // An empty range would mean 0 / 0; the answer is 0.
  EXPECT_EQ(eng::inverseLerp(3, 3, 3), 0.f);
  // Halfway from all zeros to a default color is 0.5 in each channel, which pins the default as
  // opaque white.
  EXPECT_EQ(eng::lerp(eng::Color{0, 0, 0, 0}, eng::Color{}, 0.5f), (eng::Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_NE(eng::Color{}, (eng::Color{1, 0, 0, 1}));
}

TEST(ObscuredInt, BehavesLikeAnIntButIsNotStoredAsOne) {
  eng::ObscuredInt points = 1500;
  int raw[2];
  static_assert(sizeof(points) == sizeof(raw));
  // Copying the bytes is the well-defined way to look at the object's memory as two ints. Neither
  // may show the plain value.
  std::memcpy(raw, &points, sizeof raw);
  EXPECT_TRUE(raw[0] != 1500 && raw[1] != 1500);

  points += 250;
  points -= 50;
  ++points;
  // 1500 + 250 - 50 + 1 is 1701. The postfix form returns that old value and leaves 1700 behind.
  EXPECT_EQ(points--, 1701);
  EXPECT_EQ(static_cast<int>(points), 1700);
  EXPECT_TRUE(points > 1000 && points <= 1700 && points == 1700);
  eng::ObscuredInt copy = points;
  EXPECT_EQ(copy, points);
  copy = 3;
  EXPECT_LT(copy, points);
  int sum = copy + 4;
  EXPECT_EQ(sum, 7);

  eng::ObscuredInt big = INT_MAX;
  // Arithmetic stops at the limit instead of wrapping, and the increment that follows stays there
  // too.
  big += 10;
  ++big;
  EXPECT_EQ(big, INT_MAX);
  eng::ObscuredInt small = INT_MIN;
  small -= 1;
  // The value is still INT_MIN after the saturated step, so the difference is 0. Negating the
  // operand and adding would not do, as -INT_MIN does not fit in an int.
  small -= INT_MIN;   // subtracting INT_MIN must not overflow either
  EXPECT_EQ(small, 0);
}

}  // namespace
