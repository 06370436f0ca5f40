/*
 * Cleans and sorts the keys once, in the constructor, so that evaluate() can find the segment
 * around a time by binary search and blend its two keys.
 */
#include "engine/core/curve.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

AnimationCurve::AnimationCurve(std::vector<Key> keys) {
  bool fixedUp = false;
  keys_.reserve(keys.size());
  for (Key k : keys) {
    if (!std::isfinite(k.time) || !std::isfinite(k.value)) {
      fixedUp = true;
      continue;
    }
    if (!std::isfinite(k.inTangent) || !std::isfinite(k.outTangent)) {
      if (!std::isfinite(k.inTangent)) k.inTangent = 0.f;
      if (!std::isfinite(k.outTangent)) k.outTangent = 0.f;
      fixedUp = true;
    }
    keys_.push_back(k);
  }
  if (fixedUp) log::warning("AnimationCurve: non-finite key data ignored ({0} of {1} keys kept)", keys_.size(), keys.size());
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0.f;
  // NaN is answered here: it fails every comparison, so the search below would return end().
  if (keys_.size() == 1 || std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // The checks above leave first time < t < last time, so a key exists on both sides.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& k1 = *hi;
  const Key& k0 = *(hi - 1);
  float dt = k1.time - k0.time;
  if (!(dt > 0.f)) return k1.value;
  float s = (t - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2.f * s3 - 3.f * s2 + 1.f;
  float h10 = s3 - 2.f * s2 + s;
  float h01 = -2.f * s3 + 3.f * s2;
  float h11 = s3 - s2;
  // Tangents are slopes per unit of time, hence the factor dt. Keys (0, 0) and (2, 4) with
  // tangents 2 give, at t = 1, 0.5 + 2 - 0.5 = 2.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

float AnimationCurve::firstKeyTime() const { return keys_.empty() ? 0.f : keys_.front().time; }
float AnimationCurve::lastKeyTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

AnimationCurve AnimationCurve::linear01() { return AnimationCurve({{0.f, 0.f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}}); }

AnimationCurve AnimationCurve::constant(float v) {
  if (!std::isfinite(v)) v = 0.f;
  return AnimationCurve({{0.f, v, 0.f, 0.f}, {1.f, v, 0.f, 0.f}});
}

}  // namespace eng
