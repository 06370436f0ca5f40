#pragma once
// Easing functions for tweens. Scene and asset files store the integer values, so they never change;
// a new ease would take a number after Curve.
#include <optional>
#include <string_view>

namespace eng {

class AnimationCurve;

enum class Ease : int {
  NotUsed = 0,
  Linear = 1,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,   // 16
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBounce,
  OutBounce,
  InOutBounce,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  Spring,
  Shake,
  Punch,
  Curve,
};

// NotUsed (an unset field in data) means this.
constexpr Ease kDefaultEase = Ease::OutQuad;
constexpr int kEaseCount = static_cast<int>(Ease::Curve) + 1;

// Maps progress t (clamped to [0, 1]; NaN reads as 0) to an eased fraction.
//
// Every ease gives exactly 0 at t = 0 and exactly 1 at t = 1; Back, Elastic and Spring overshoot in between.
// Shake and Punch are offset eases: they give 0 at both ends and oscillate in between, so a tween using
// them wobbles towards its target and comes back to where it started (a punch peaks near 1 early on, then
// dies away; a shake swings both ways irregularly, shrinking).
// Curve evaluates `curve` at t, with no clamping of its values; with no curve it is linear.
// An out-of-range value (bad data cast to Ease) acts as kDefaultEase and logs once.
float evaluateEase(Ease ease, float t, const AnimationCurve* curve = nullptr);

// True for Shake and Punch, which end where they start.
bool isOffsetEase(Ease ease);

// Names as written in the enum ("OutQuad"); matching is ASCII case-insensitive.
std::optional<Ease> easeFromName(std::string_view name);
class Registry;
void registerEases(Registry& reg);   // the enum by name for data files

std::string_view easeName(Ease ease);   // "" for an out-of-range value
// For integers read from data: nullopt outside [0, Curve].
std::optional<Ease> easeFromValue(int value);

}  // namespace eng
