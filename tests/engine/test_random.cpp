/*
 * Pins down the behaviour of the seeded random generator and the Perlin noise functions. Fixed
 * seeds make the statistical checks repeatable: they draw many values, then test the set or the
 * extremes that came up. Other tests cover empty and reversed input, shuffling and the two shared
 * generators, while the noise test sweeps a row of points for range, smoothness and the value at
 * whole coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <set>
#include <vector>

#include "engine/core/noise.hpp"
#include "engine/core/random.hpp"

namespace {

TEST(Rng, SameSeedSameSequence) {
  eng::Rng a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    std::uint64_t x = a.nextU64();
    EXPECT_EQ(x, b.nextU64());
    // |= has no short circuit, so c advances on every pass and stays in step with a and b.
    differs |= x != c.nextU64();
  }
  EXPECT_TRUE(differs);
  a.seed(7);
  eng::Rng fresh(7);
  EXPECT_EQ(a.range(0, 1000000), fresh.range(0, 1000000));
  // Seed 0 must not be a degenerate all-zero state.
  eng::Rng zero(0);
  // A generator stuck at zero would return the same number twice.
  EXPECT_NE(zero.nextU64(), zero.nextU64());
}

TEST(Rng, IntRangesHitEveryValueAndNothingElse) {
  eng::Rng r(1);
  std::set<int> exclusive, inclusive, swapped;
  // With at most six values to hit, the chance of missing a given one in 2000 draws is about
  // (5/6)^2000, practically nil.
  for (int i = 0; i < 2000; ++i) {
    exclusive.insert(r.range(-2, 3));
    inclusive.insert(r.rangeInclusive(-2, 3));
    swapped.insert(r.rangeInclusive(3, -2));
  }
  EXPECT_EQ(exclusive, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(inclusive, (std::set<int>{-2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(swapped, inclusive);
  EXPECT_EQ(r.range(5, 5), 5);
  // range excludes its upper end and falls back to the first argument when the ends are equal or
  // reversed; rangeInclusive swaps reversed ends instead.
  EXPECT_EQ(r.range(5, -100), 5);
  EXPECT_EQ(r.rangeInclusive(9, 9), 9);
  // The full int range neither overflows nor gets stuck.
  for (int i = 0; i < 100; ++i) {
    // This span holds 2^32 values, one more than a 32-bit count can express. The result is
    // ignored, since every int is valid here.
    r.rangeInclusive(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    int v = r.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(v, std::numeric_limits<int>::max());
  }
}

TEST(Rng, FloatRangesAndChance) {
  eng::Rng r(2);
  float lo = 1.f, hi = 0.f, cmax = 0.f;
  for (int i = 0; i < 20000; ++i) {
    float v = r.value();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    float c = r.chance();
    ASSERT_GE(c, 0.f);
    ASSERT_LT(c, 1.f);
    cmax = std::max(cmax, c);
    float f = r.range(-3.f, 5.f);
    ASSERT_GE(f, -3.f);
    ASSERT_LE(f, 5.f);
    float g = r.range(5.f, -3.f);   // reversed ends stay inside them too
    ASSERT_GE(g, -3.f);
    ASSERT_LE(g, 5.f);
  }
  EXPECT_GE(lo, 0.f);
  EXPECT_LE(hi, 1.f);
  // About 20 of 20000 uniform draws fall below 0.001, so the extremes should come this close to
  // both ends.
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(r.range(2.f, 2.f), 2.f);
  EXPECT_EQ(r.range(1.f, std::numeric_limits<float>::infinity()), 1.f);
  for (int i = 0; i < 1000; ++i) ASSERT_LE(glm::length(r.insideUnitSphere()), 1.0001f);
}

TEST(Rng, EmptyPicksAndIndexes) {
  eng::Rng r(3);
  // With nothing to choose from, index answers -1 and pick a null pointer, so callers must check
  // before use.
  EXPECT_EQ(r.index(0), -1);
  EXPECT_EQ(r.index(1), 0);
  std::vector<int> none;
  EXPECT_EQ(r.pick(none), nullptr);
  EXPECT_EQ(r.pick(std::span<int>()), nullptr);
  r.shuffle(none);   // nothing to do, and no crash

  std::vector<int> spawns{10, 20, 30};
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    int* p = r.pick(spawns);
    ASSERT_NE(p, nullptr);
    seen.insert(*p);
  }
  EXPECT_EQ(seen, (std::set<int>{10, 20, 30}));
  const std::array<int, 1> one{4};
  const int* c = r.pick(one);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(*c, 4);
  int two[2] = {1, 2};
  std::span<int, 2> fixedSpan(two);
  EXPECT_NE(r.pick(fixedSpan), nullptr);
  r.shuffle(two);
}

TEST(Rng, ShuffleIsAPermutationAndRepeatsPerSeed) {
  std::vector<int> a(50), b(50);
  std::iota(a.begin(), a.end(), 0);
  b = a;
  eng::Rng r1(9), r2(9);
  r1.shuffle(a);
  r2.shuffle(std::span<int>(b));
  EXPECT_EQ(a, b);
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(50);
  std::iota(expected.begin(), expected.end(), 0);
  // Sorting back to 0..49 proves that no element was lost or doubled; the last check rules out a
  // shuffle that does nothing.
  EXPECT_EQ(sorted, expected);
  EXPECT_NE(a, expected);
}

TEST(Rng, TestingSeedMakesSharedGeneratorsRepeat) {
  eng::testing::seedRandom(5);
  int a = eng::random().range(0, 1 << 30), s = eng::shuffleRandom().range(0, 1 << 30);
  eng::testing::seedRandom(5);
  EXPECT_EQ(eng::random().range(0, 1 << 30), a);
  EXPECT_EQ(eng::shuffleRandom().range(0, 1 << 30), s);
  EXPECT_NE(a, s);   // the two shared generators are not one stream
}

TEST(Noise, RangeContinuityAndLattice) {
  float lo1 = 1.f, hi1 = 0.f, lo2 = 1.f, hi2 = 0.f;
  for (int i = -2000; i < 2000; ++i) {
    float x = static_cast<float>(i) * 0.037f;
    // A step of 0.001 must change the noise by less than 0.01, so a jump at a cell border would
    // show.
    float a = eng::perlin1(x), b = eng::perlin1(x + 1e-3f);
    ASSERT_GE(a, 0.f);
    ASSERT_LE(a, 1.f);
    ASSERT_LT(std::fabs(a - b), 0.01f) << x;
    lo1 = std::min(lo1, a);
    hi1 = std::max(hi1, a);
    // % keeps the sign of i, so y runs from about -10.8 to 10.8 and negative cells are visited
    // too.
    eng::vec2 p(x, static_cast<float>(i % 97) * 0.113f);
    float c = eng::perlin2(p), d = eng::perlin2(p + eng::vec2(1e-3f, -1e-3f));
    ASSERT_GE(c, 0.f);
    ASSERT_LE(c, 1.f);
    ASSERT_LT(std::fabs(c - d), 0.01f) << x;
    lo2 = std::min(lo2, c);
    hi2 = std::max(hi2, c);
  }
  // Uses a good part of [0, 1], not a sliver around the middle.
  EXPECT_LT(lo1, 0.25f);
  EXPECT_GT(hi1, 0.75f);
  EXPECT_LT(lo2, 0.3f);
  EXPECT_GT(hi2, 0.7f);
  EXPECT_FLOAT_EQ(eng::perlin1(3.f), 0.5f);
  EXPECT_FLOAT_EQ(eng::perlin2({-4.f, 7.f}), 0.5f);
  EXPECT_EQ(eng::perlin1(std::numeric_limits<float>::quiet_NaN()), 0.5f);
  EXPECT_EQ(eng::perlin1(1.2345f), eng::perlin1(1.2345f));
  EXPECT_EQ(eng::perlin1(1e30f), 0.5f);   // far beyond the lattice precision, still defined
  // Not constant between lattice points.
  EXPECT_NE(eng::perlin1(0.5f), eng::perlin1(1.5f));
}

}  // namespace
