#pragma once
// Seeded random numbers. Anything that must repeat (light flicker, a spawn pattern) owns an Rng; the shared
// generators are seeded from the clock once and game code never reseeds them.
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>

#include "engine/core/types.hpp"

namespace eng {

namespace detail {
template <class T>
inline constexpr bool isSpan = false;
template <class T>
inline constexpr bool isSpan<std::span<T>> = true;
template <class C>
auto asSpan(C& c) {
  using T = std::remove_pointer_t<decltype(std::ranges::data(c))>;
  return std::span<T>(std::ranges::data(c), std::ranges::size(c));
}
}  // namespace detail

// xoshiro256** seeded through splitmix64: fast, small state, good enough for games (not for secrets).
class Rng {
 public:
  explicit Rng(std::uint64_t seed);
  void seed(std::uint64_t seed);
  std::uint64_t nextU64();

  int range(int lo, int hiExclusive);        // [lo, hi); lo when hi <= lo
  int rangeInclusive(int lo, int hi);        // [lo, hi]; the ends are swapped when lo > hi
  float range(float a, float b);             // both ends included; a when either end is not finite
  float value();                             // [0, 1], both ends included
  float chance();                            // [0, 1): an event with probability p fires when chance() < p
  vec3 insideUnitSphere();                   // uniform in the ball of radius 1
  int index(std::size_t n);                  // [0, n); -1 when n == 0

  template <class T>
  T* pick(std::span<T> items) {
    int i = index(items.size());
    return i < 0 ? nullptr : &items[static_cast<std::size_t>(i)];
  }
  template <class T>
  void shuffle(std::span<T> items) {
    using std::swap;
    for (std::size_t i = items.size(); i > 1; --i) {
      std::size_t j = static_cast<std::size_t>(below(i));
      swap(items[i - 1], items[j]);
    }
  }

  // Vectors, arrays and other contiguous containers (and fixed-size spans), without spelling out the span.
  template <class C>
    requires std::ranges::contiguous_range<C&> && (!detail::isSpan<std::remove_cv_t<C>>)
  auto pick(C& items) {
    return pick(detail::asSpan(items));
  }
  template <class C>
    requires std::ranges::contiguous_range<C&> && (!detail::isSpan<std::remove_cv_t<C>>)
  void shuffle(C& items) {
    shuffle(detail::asSpan(items));
  }

 private:
  std::uint64_t below(std::uint64_t n);   // uniform in [0, n), n > 0
  std::uint64_t s_[4];
};

Rng& random();          // shared, seeded from the clock at start-up
Rng& shuffleRandom();   // a separate clock-seeded generator for in-place shuffles

namespace testing {
void seedRandom(std::uint64_t seed);   // seeds both shared generators, for repeatable tests
}

}  // namespace eng
