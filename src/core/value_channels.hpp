#pragma once
// Value channels: small data assets holding one value that several components share, so a writer and its
// readers need not know each other. The on-screen touch controls write the movement, look and sprint
// channels that the movement character reads; the quick grenade publishes its count.
//
// Two families:
// - BoolVariable and Vector2Variable: the touch-input channels. BoolVariable raises OnValueChanged on every
//   set, even with the value it holds (the stick writes its sprint flag every frame it is held);
//   Vector2Variable has no event.
// - values::ScriptableValue<T> and its fixed-type assets: a set with an equal value raises nothing (for
//   floats NaN equals NaN and 0 equals -0).
//
// The touch channels carry finger state, which must not outlive the level it was written in: every scene
// load puts each BoolVariable back to false and each Vector2Variable to zero (quietly: the listeners of
// the new scene start from rest, so there is nothing to tell them). Generic channels keep their values.
#include <cmath>
#include <cstdint>

#include "engine/core/asset.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/math.hpp"

namespace holdout {

class BoolVariable : public eng::Asset {
 public:
  BoolVariable();
  ~BoolVariable() override;
  BoolVariable(const BoolVariable&) = delete;
  BoolVariable& operator=(const BoolVariable&) = delete;

  bool Value() const { return value; }
  void SetValue(bool v);                 // stores, then raises OnValueChanged, changed or not

  eng::Event<bool> OnValueChanged;

  static void describe(eng::Fields<BoolVariable>& f);

 private:
  friend void resetTouchChannels();
  bool value = false;
};

class Vector2Variable : public eng::Asset {
 public:
  Vector2Variable();
  ~Vector2Variable() override;
  Vector2Variable(const Vector2Variable&) = delete;
  Vector2Variable& operator=(const Vector2Variable&) = delete;

  eng::vec2 Value() const { return value; }
  void SetValue(eng::vec2 v) { value = v; }

  static void describe(eng::Fields<Vector2Variable>& f);

 private:
  friend void resetTouchChannels();
  eng::vec2 value{0.f};
};

// Puts every live BoolVariable to false and every Vector2Variable to zero, raising nothing. Runs on each
// scene load once registerCore has hooked it.
void resetTouchChannels();

namespace values {

namespace detail {
template <class T>
bool sameValue(const T& a, const T& b) {
  return a == b;
}
inline bool sameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool sameValue(eng::vec2 a, eng::vec2 b) { return sameValue(a.x, b.x) && sameValue(a.y, b.y); }
}  // namespace detail

template <class T>
class ScriptableValue : public eng::Asset {
 public:
  const T& Value() const { return value; }
  // Equal by T's value equality: nothing happens. Otherwise store, then raise OnValueChanged.
  void SetValue(T v) {
    if (detail::sameValue(v, value)) return;
    value = v;
    OnValueChanged.raise(value);
  }

  eng::Event<T> OnValueChanged;

  template <class S>
  static void describe(eng::Fields<S>& f) {
    f.field("value", &ScriptableValue::value);
  }

 protected:
  T value{};
};

class BoolVariable : public ScriptableValue<bool> {};
class IntVariable : public ScriptableValue<std::int32_t> {};
class FloatVariable : public ScriptableValue<float> {};
class Vector2Variable : public ScriptableValue<eng::vec2> {};

}  // namespace values

}  // namespace holdout
