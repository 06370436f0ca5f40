/*
 * Builds tweens out of a getter, a setter and a target value. The public functions hand these to
 * add, which rejects a non-finite target and registers a UiTrack with the current tween system.
 * The track reads the starting value in begin, then passes start, target and progress to the
 * setter on each apply. Clamping happens in the setters, after interpolation.
 */
#include "engine/ui/ui_tweens.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/log.hpp"

namespace eng::tween {

namespace {

float clamp01f(float v) { return std::clamp(v, 0.f, 1.f); }

// rgb has no upper limit here, so a component above 1 passes through; only alpha is capped.
Color clampColor(Color c) { return {std::max(c.r, 0.f), std::max(c.g, 0.f), std::max(c.b, 0.f), clamp01f(c.a)}; }

// Reads the property at the start and writes the interpolated value while the component lives.
template <class C, class V, class Get, class Set>
class UiTrack final : public TweenTrack {
 public:
  UiTrack(C& c, V to, Get get, Set set) : target_(&c), to_(to), get_(get), set_(set) {}
  void begin(GameObject&) override {
    // target_ gives null once the component is gone, and the track then does nothing.
    if (C* c = target_.get()) from_ = get_(*c);
  }
  void apply(GameObject&, float k) override {
    if (C* c = target_.get()) set_(*c, from_, to_, k);
  }

 private:
  Ref<C> target_;
  V from_{}, to_;
  Get get_;
  Set set_;
};

template <class C, class V, class Get, class Set>
TweenHandle add(const char* fn, C& c, V to, bool finite, float seconds, TweenOptions opts, Get get, Set set) {
  // Checked before anything is registered, since clamping would not stop a NaN from reaching the
  // component. The caller gets an empty handle.
  if (!finite) {
    log::warning("tween::{0}: non-finite target ignored on '{1}'", fn, c.gameObject().path());
    return {};
  }
  TweenSystem* sys = TweenSystem::current();
  if (!sys) {
    log::warning("tween::{0}: no tween system", fn);
    return {};
  }
  return sys->add(c.gameObject(), std::make_unique<UiTrack<C, V, Get, Set>>(c, to, get, set), seconds, std::move(opts));
}

// k is not limited: going from 0 to 1 with k = 1.2 gives 1.2, which the setters clamp where
// needed.
Color mix(Color a, Color b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}

}  // namespace

TweenHandle alpha(ui::CanvasGroup& group, float to, float seconds, TweenOptions opts) {
  return add(
      "alpha", group, to, std::isfinite(to), seconds, std::move(opts), [](ui::CanvasGroup& g) { return g.alpha; },
      [](ui::CanvasGroup& g, float a, float b, float k) { g.alpha = clamp01f(a + (b - a) * k); });
}

// A target outside the range is accepted: from 0 to 2, the fill reaches 1 at k = 0.5 and stays
// there for larger k.
TweenHandle fill(ui::Image& image, float to, float seconds, TweenOptions opts) {
  return add(
      "fill", image, to, std::isfinite(to), seconds, std::move(opts), [](ui::Image& i) { return i.fillAmount; },
      [](ui::Image& i, float a, float b, float k) { i.fillAmount = clamp01f(a + (b - a) * k); });
}

TweenHandle color(ui::Text& text, Color to, float seconds, TweenOptions opts) {
  return add(
      "color", text, to, isFinite(to), seconds, std::move(opts), [](ui::Text& t) { return t.color; },
      [](ui::Text& t, Color a, Color b, float k) { t.color = clampColor(mix(a, b, k)); });
}

TweenHandle color(ui::Image& image, Color to, float seconds, TweenOptions opts) {
  return add(
      "color", image, to, isFinite(to), seconds, std::move(opts), [](ui::Image& i) { return i.color; },
      [](ui::Image& i, Color a, Color b, float k) { i.color = clampColor(mix(a, b, k)); });
}

}  // namespace eng::tween
