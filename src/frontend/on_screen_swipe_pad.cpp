/*
 * Turns finger movement into one smoothed vector. Each update chooses a target delta in two passes
 * over the active touches, moves smoothedDelta part of the way towards it and hands the result to
 * _output; with no finger chosen the target is zero, so the value decays. trackedTouchId carries
 * the choice from one update to the next.
 */
#include "frontend/on_screen_swipe_pad.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/touch.hpp"
#include "engine/ui/rect_transform.hpp"

namespace holdout {

void OnScreenSwipePad::describe(eng::Fields<OnScreenSwipePad>& f) {
  f.field("_output", &OnScreenSwipePad::_output);
  f.field("swipeArea", &OnScreenSwipePad::swipeArea);
}

void OnScreenSwipePad::EnableTouchSupport() { eng::touch::claim(gameObject()); }
void OnScreenSwipePad::DisableTouchSupport() { eng::touch::release(gameObject()); }

void OnScreenSwipePad::start() {
  if (!swipeArea) swipeArea = getComponent<eng::ui::RectTransform>();
  eng::log::info("Swipe pad initialized");
}

void OnScreenSwipePad::update() {
  if (!eng::touch::enabled()) return;
  Vector2Variable* out = _output.get();
  if (eng::time::scale() == 0.f) {
    smoothedDelta = eng::vec2(0.f);
    trackedTouchId = -1;
    if (out) out->SetValue(smoothedDelta);
    return;
  }
  auto eligible = [this](const eng::Touch& t) {
    return swipeArea && swipeArea->containsScreenPoint(t.screenPos) &&
           (t.phase == eng::TouchPhase::Moved || t.phase == eng::TouchPhase::Stationary);
  };
  const auto touches = eng::touch::active();
  eng::vec2 target(0.f), reference(0.f);
  bool handled = false;
  // The tracked finger first (or, with none, the first finger in the area), so that whether another
  // takes over does not depend on the order the fingers are listed in.
  for (const eng::Touch& t : touches) {
    // A tracked finger that lifted or left the area matches nothing here. The id is then cleared
    // below and another finger is adopted on the next update, unless a fast one takes over at
    // once.
    if (!eligible(t) || (trackedTouchId != -1 && trackedTouchId != t.id)) continue;
    trackedTouchId = t.id;
    reference = target = t.delta;
    handled = true;
    break;
  }
  const int tracked = handled ? trackedTouchId : -1;
  float best = 0.f;
  for (const eng::Touch& t : touches) {
    if (!eligible(t) || t.id == tracked) continue;
    const float len = glm::length(t.delta);
    // With a reference 20 long a rival must exceed 100; with one 4 long, the floor of 50 decides.
    if (len > best && len > 5.f * glm::length(reference) && len > 50.f) {
      trackedTouchId = t.id;
      target = t.delta;
      best = len;
      handled = true;
    }
  }
  if (!handled) trackedTouchId = -1;
  // At 1/60 s k is 0.5, so half the gap closes; from 1/30 s upwards it is 1.
  const float k = std::clamp(eng::time::unscaledDt() * 30.f, 0.f, 1.f);
  smoothedDelta += (target - smoothedDelta) * k;
  if (out) out->SetValue(smoothedDelta);
}

}  // namespace holdout
