#include "engine/core/noise.hpp"

#include <array>
#include <cmath>
#include <cstdint>

namespace eng {
namespace {

// A permutation of 0..255 shuffled from a fixed seed, repeated once so lookups never wrap by hand.
struct Lattice {
  std::array<std::uint8_t, 512> perm{};
  Lattice() {
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::uint64_t state = 0x484F4C444F5554ull;   // fixed: noise must look the same on every run
    auto next = [&state] {
      std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      return z ^ (z >> 31);
    };
    for (std::size_t i = 255; i > 0; --i) std::swap(p[i], p[next() % (i + 1)]);
    for (std::size_t i = 0; i < 512; ++i) perm[i] = p[i & 255];
  }
};

const Lattice& lattice() {
  static const Lattice l;
  return l;
}

float fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }
float mix(float a, float b, float t) { return a + (b - a) * t; }

// The lattice cell of x, wrapped to 0..255, and the offset inside it. Works for any finite float.
void cell(float x, int& i, float& f) {
  double fl = std::floor(static_cast<double>(x));
  f = static_cast<float>(static_cast<double>(x) - fl);
  double wrapped = fl - 256.0 * std::floor(fl / 256.0);
  i = static_cast<int>(wrapped) & 255;
}

float grad1(std::uint8_t h, float d) {
  // Slopes spread over [-1, 1], never zero, so every cell moves.
  float g = (static_cast<float>(h & 15) + 0.5f) / 8.f - 1.f;
  return g * d;
}

float grad2(std::uint8_t h, float dx, float dy) {
  // Eight unit directions, 45 degrees apart.
  constexpr float k = 0.70710678f;
  switch (h & 7) {
    case 0: return dx;
    case 1: return -dx;
    case 2: return dy;
    case 3: return -dy;
    case 4: return k * (dx + dy);
    case 5: return k * (dx - dy);
    case 6: return k * (-dx + dy);
    default: return k * (-dx - dy);
  }
}

float toUnit(float n) {
  float v = 0.5f + 0.5f * n;
  return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}

}  // namespace

float perlin1(float x) {
  if (!std::isfinite(x)) return 0.5f;
  const auto& p = lattice().perm;
  int i;
  float f;
  cell(x, i, f);
  auto a = static_cast<std::size_t>(i);
  float n = mix(grad1(p[a], f), grad1(p[a + 1], f - 1.f), fade(f));
  return toUnit(n * 2.f);   // 1D gradient noise peaks near +-0.5
}

float perlin2(vec2 q) {
  if (!std::isfinite(q.x) || !std::isfinite(q.y)) return 0.5f;
  const auto& p = lattice().perm;
  int ix, iy;
  float fx, fy;
  cell(q.x, ix, fx);
  cell(q.y, iy, fy);
  auto x = static_cast<std::size_t>(ix), y = static_cast<std::size_t>(iy);
  std::uint8_t aa = p[p[x] + y], ba = p[p[x + 1] + y];
  std::uint8_t ab = p[p[x] + y + 1], bb = p[p[x + 1] + y + 1];
  float u = fade(fx), v = fade(fy);
  float n = mix(mix(grad2(aa, fx, fy), grad2(ba, fx - 1.f, fy), u),
                mix(grad2(ab, fx, fy - 1.f), grad2(bb, fx - 1.f, fy - 1.f), u), v);
  return toUnit(n * 1.41421356f);   // unit gradients reach at most sqrt(2)/2 in 2D
}

}  // namespace eng
