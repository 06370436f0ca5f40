#include "engine/core/random.hpp"

#include <chrono>
#include <climits>
#include <cmath>

namespace eng {
namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t clockSeed(std::uint64_t salt) {
  auto now = static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::uint64_t x = now ^ rotl(wall, 32) ^ salt;
  return splitmix64(x);
}

constexpr std::uint64_t kShuffleSalt = 0x5DEECE66Dull;

}  // namespace

Rng::Rng(std::uint64_t seedValue) { seed(seedValue); }

void Rng::seed(std::uint64_t seedValue) {
  // splitmix64 never yields four zero words in a row, so the state is never all zero.
  std::uint64_t x = seedValue;
  for (auto& w : s_) w = splitmix64(x);
}

std::uint64_t Rng::nextU64() {
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

std::uint64_t Rng::below(std::uint64_t n) {
  // Rejection keeps every outcome equally likely: draws below the threshold would favour small values.
  const std::uint64_t threshold = (0 - n) % n;
  while (true) {
    std::uint64_t r = nextU64();
    if (r >= threshold) return r % n;
  }
}

int Rng::range(int lo, int hiExclusive) {
  if (hiExclusive <= lo) return lo;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hiExclusive) - lo);
  return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(below(span)));
}

int Rng::rangeInclusive(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(below(span)));
}

float Rng::value() {
  // 24 bits fill a float's mantissa; dividing by 2^24 - 1 reaches 1 exactly.
  return static_cast<float>(nextU64() >> 40) / 16777215.0f;
}

float Rng::chance() { return static_cast<float>(nextU64() >> 40) * (1.0f / 16777216.0f); }

float Rng::range(float a, float b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return a;
  float t = value();
  float v = a + (b - a) * t;
  if (t == 1.0f) v = b;   // rounding must not keep the top end out of reach
  float lo = std::fmin(a, b), hi = std::fmax(a, b);
  return std::fmin(std::fmax(v, lo), hi);
}

vec3 Rng::insideUnitSphere() {
  // Rejection from the cube: about half of the draws land in the ball, so this rarely loops.
  for (int tries = 0; tries < 64; ++tries) {
    vec3 p(range(-1.f, 1.f), range(-1.f, 1.f), range(-1.f, 1.f));
    if (glm::dot(p, p) <= 1.f) return p;
  }
  return vec3(0.f);
}

int Rng::index(std::size_t n) {
  if (n == 0) return -1;
  std::uint64_t cap = static_cast<std::uint64_t>(INT_MAX);
  std::uint64_t bound = n > cap ? cap : static_cast<std::uint64_t>(n);
  return static_cast<int>(below(bound));
}

Rng& random() {
  static Rng rng(clockSeed(0));
  return rng;
}

Rng& shuffleRandom() {
  static Rng rng(clockSeed(kShuffleSalt));
  return rng;
}

namespace testing {
void seedRandom(std::uint64_t seedValue) {
  random().seed(seedValue);
  shuffleRandom().seed(seedValue ^ kShuffleSalt);
}
}  // namespace testing

}  // namespace eng
