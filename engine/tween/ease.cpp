/*
 * Turns a tween's progress into an eased fraction and translates eases between enum, integer and
 * text. evaluateEase is the numeric entry point: it repairs the ease and the progress, answers
 * curves and both end points itself, and passes what lies strictly between to standard(), which
 * picks a tweeny formula or one of the three local ones. The name lookups share one table indexed
 * by the enum's integer, while registerEases gives the registry its own list of pairs.
 */
#include "engine/tween/ease.hpp"

#include "engine/core/registry.hpp"

#include <array>
#include <cmath>

#include <tweeny/easing.h>

#include "engine/core/curve.hpp"
#include "engine/core/log.hpp"
#include "engine/core/text.hpp"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// The position is the enum's integer: entry 16 is "InOutSine", as in the header. The order must
// follow the enum exactly, since easeName indexes with the value and easeFromName casts the index
// back. A missing entry still compiles and leaves an empty name at the end.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "NotUsed",   "Linear",     "InQuad",      "OutQuad",    "InOutQuad", "InCubic",    "OutCubic",
    "InOutCubic", "InQuart",   "OutQuart",    "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",
    "InSine",    "OutSine",    "InOutSine",   "InExpo",     "OutExpo",   "InOutExpo",  "InCirc",
    "OutCirc",   "InOutCirc",  "InBounce",    "OutBounce",  "InOutBounce", "InBack",   "OutBack",
    "InOutBack", "InElastic",  "OutElastic",  "InOutElastic", "Spring",  "Shake",      "Punch",
    "Curve"};

// A damped spring released towards 1: overshoots by about 17% near t = 1/3, then settles. The (1 - t)
// factor makes it land exactly on 1 instead of approaching it forever.
float spring(float t) { return 1.f - (1.f - t) * std::exp(-4.f * t) * std::cos(3.f * kPi * t); }

// A hit that snaps out to ~1 in the first sixteenth, then rings down to 0.
float punch(float t) {
  const float env = (1.f - t) * (1.f - t);
  constexpr float kPeakEnv = (15.f / 16.f) * (15.f / 16.f);   // the envelope at the first peak
  // The sine first reaches 1 at t = 1/16, where env is (15/16)^2, about 0.88, so the division
  // brings that swing back to 1. At the next crest, t = 5/16, env is (11/16)^2 and the result is
  // about 0.54.
  return std::sin(8.f * kPi * t) * env / kPeakEnv;
}

// Two sines with unrelated rates read as jitter rather than a clean wave; both vanish at 0 and 1.
float shake(float t) { return (1.f - t) * (0.55f * std::sin(14.f * kPi * t) + 0.45f * std::sin(23.f * kPi * t)); }

// Expects t strictly between 0 and 1, because evaluateEase has already answered both ends. NotUsed
// and Curve are resolved there too. The default branch repeats the formula of kDefaultEase, so the
// two have to change together.
float standard(Ease e, float t) {
  using E = tweeny::easing;
  switch (e) {
    // Running from 0 to 1 makes the library's result the fraction itself, which the tracks then
    // scale to their own range.
    case Ease::Linear: return E::linear.run(t, 0.f, 1.f);
    case Ease::InQuad: return E::quadraticIn.run(t, 0.f, 1.f);
    case Ease::OutQuad: return E::quadraticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.f, 1.f);
    case Ease::InCubic: return E::cubicIn.run(t, 0.f, 1.f);
    case Ease::OutCubic: return E::cubicOut.run(t, 0.f, 1.f);
    case Ease::InOutCubic: return E::cubicInOut.run(t, 0.f, 1.f);
    case Ease::InQuart: return E::quarticIn.run(t, 0.f, 1.f);
    case Ease::OutQuart: return E::quarticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuart: return E::quarticInOut.run(t, 0.f, 1.f);
    case Ease::InQuint: return E::quinticIn.run(t, 0.f, 1.f);
    case Ease::OutQuint: return E::quinticOut.run(t, 0.f, 1.f);
    case Ease::InOutQuint: return E::quinticInOut.run(t, 0.f, 1.f);
    case Ease::InSine: return E::sinusoidalIn.run(t, 0.f, 1.f);
    case Ease::OutSine: return E::sinusoidalOut.run(t, 0.f, 1.f);
    case Ease::InOutSine: return E::sinusoidalInOut.run(t, 0.f, 1.f);
    case Ease::InExpo: return E::exponentialIn.run(t, 0.f, 1.f);
    case Ease::OutExpo: return E::exponentialOut.run(t, 0.f, 1.f);
    case Ease::InOutExpo: return E::exponentialInOut.run(t, 0.f, 1.f);
    case Ease::InCirc: return E::circularIn.run(t, 0.f, 1.f);
    case Ease::OutCirc: return E::circularOut.run(t, 0.f, 1.f);
    case Ease::InOutCirc: return E::circularInOut.run(t, 0.f, 1.f);
    case Ease::InBounce: return E::bounceIn.run(t, 0.f, 1.f);
    case Ease::OutBounce: return E::bounceOut.run(t, 0.f, 1.f);
    case Ease::InOutBounce: return E::bounceInOut.run(t, 0.f, 1.f);
    case Ease::InBack: return E::backIn.run(t, 0.f, 1.f);
    case Ease::OutBack: return E::backOut.run(t, 0.f, 1.f);
    case Ease::InOutBack: return E::backInOut.run(t, 0.f, 1.f);
    case Ease::InElastic: return E::elasticIn.run(t, 0.f, 1.f);
    case Ease::OutElastic: return E::elasticOut.run(t, 0.f, 1.f);
    case Ease::InOutElastic: return E::elasticInOut.run(t, 0.f, 1.f);
    case Ease::Spring: return spring(t);
    case Ease::Shake: return shake(t);
    case Ease::Punch: return punch(t);
    default: return E::quadraticOut.run(t, 0.f, 1.f);
  }
}

}  // namespace

// Decides which value evaluateEase pins at t = 1. Any further ease that returns to its start has
// to be listed here, or its last frame would jump to the target.
bool isOffsetEase(Ease e) { return e == Ease::Shake || e == Ease::Punch; }

float evaluateEase(Ease e, float t, const AnimationCurve* curve) {
  if (e == Ease::NotUsed) e = kDefaultEase;
  const int v = static_cast<int>(e);
  // The enum's underlying type is int, so a cast can carry any integer. Curve is 35 and the count
  // is 36, so 36 and -1 are both replaced here.
  if (v < 0 || v >= kEaseCount) {
    log::warnOnce("tween.badEase", "unknown ease {0}; using {1}", v, easeName(kDefaultEase));
    e = kDefaultEase;
  }
  // The negated test matters: comparisons with NaN are false, so t <= 0.f would let it through.
  if (!(t > 0.f)) t = 0.f;   // also catches NaN
  if (t > 1.f) t = 1.f;
  // Answered before the ends are pinned, so the curve's own end values stand: one that ends at 0.5
  // leaves the tween halfway.
  if (e == Ease::Curve) return curve ? curve->evaluate(t) : t;
  // Pinned ends: the polynomial forms are exact there already, but the exponential ones are 2^-10 off
  // and elastic snaps at 0.999; a tween must land exactly on its target.
  if (t == 0.f) return 0.f;
  if (t == 1.f) return isOffsetEase(e) ? 0.f : 1.f;
  return standard(e, t);
}

// Scans the table and lowercases each entry it compares, so a lookup costs far more than
// easeName's indexing.
std::optional<Ease> easeFromName(std::string_view name) {
  const std::string lower = toLower(name);
  for (int i = 0; i < kEaseCount; ++i)
    if (toLower(kNames[static_cast<std::size_t>(i)]) == lower) return static_cast<Ease>(i);
  return std::nullopt;
}

// The view points into string literals, so it stays valid for the whole run.
std::string_view easeName(Ease e) {
  const int v = static_cast<int>(e);
  if (v < 0 || v >= kEaseCount) return {};
  return kNames[static_cast<std::size_t>(v)];
}

// 0 is accepted and gives NotUsed, which evaluateEase later reads as the default.
std::optional<Ease> easeFromValue(int value) {
  if (value < 0 || value >= kEaseCount) return std::nullopt;
  return static_cast<Ease>(value);
}

// This list is separate from kNames. A new ease needs an entry in both, and a case in standard().
void registerEases(Registry& reg) {
  // Data names eases by member name or by their stable integer.
  reg.enumType<Ease>({
      {"NotUsed", Ease::NotUsed},
      {"Linear", Ease::Linear},
      {"InQuad", Ease::InQuad},
      {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},
      {"InCubic", Ease::InCubic},
      {"OutCubic", Ease::OutCubic},
      {"InOutCubic", Ease::InOutCubic},
      {"InQuart", Ease::InQuart},
      {"OutQuart", Ease::OutQuart},
      {"InOutQuart", Ease::InOutQuart},
      {"InQuint", Ease::InQuint},
      {"OutQuint", Ease::OutQuint},
      {"InOutQuint", Ease::InOutQuint},
      {"InSine", Ease::InSine},
      {"OutSine", Ease::OutSine},
      {"InOutSine", Ease::InOutSine},
      {"InExpo", Ease::InExpo},
      {"OutExpo", Ease::OutExpo},
      {"InOutExpo", Ease::InOutExpo},
      {"InCirc", Ease::InCirc},
      {"OutCirc", Ease::OutCirc},
      {"InOutCirc", Ease::InOutCirc},
      {"InBounce", Ease::InBounce},
      {"OutBounce", Ease::OutBounce},
      {"InOutBounce", Ease::InOutBounce},
      {"InBack", Ease::InBack},
      {"OutBack", Ease::OutBack},
      {"InOutBack", Ease::InOutBack},
      {"InElastic", Ease::InElastic},
      {"OutElastic", Ease::OutElastic},
      {"InOutElastic", Ease::InOutElastic},
      {"Spring", Ease::Spring},
      {"Shake", Ease::Shake},
      {"Punch", Ease::Punch},
      {"Curve", Ease::Curve}});
}

}  // namespace eng
