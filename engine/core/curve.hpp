#pragma once
// Designer curves (damage falloff, recoil, fades): Hermite segments between keys, held flat past the ends.
#include <vector>

namespace eng {

class AnimationCurve {
 public:
  struct Key {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
  };

  AnimationCurve() = default;
  // Keys are sorted by time (equal times keep their order). Keys with a non-finite time or value are
  // dropped and a non-finite tangent becomes 0, with one warning.
  explicit AnimationCurve(std::vector<Key> keys);

  float evaluate(float t) const;    // 0 when empty; the first / last value outside the keys
  float firstKeyTime() const;       // 0 when empty
  float lastKeyTime() const;        // 0 when empty
  bool empty() const { return keys_.empty(); }
  const std::vector<Key>& keys() const { return keys_; }

  static AnimationCurve linear01();          // 0 -> 0 and 1 -> 1, tangents 1: evaluate(t) == t on [0, 1]
  static AnimationCurve constant(float v);   // keys at 0 and 1, both v

 private:
  std::vector<Key> keys_;
};

}  // namespace eng
