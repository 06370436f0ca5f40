/*
 * Moves a content rect in answer to drags, the wheel, inertia and direct calls, all expressed as
 * deltas in the viewport's own space. The moves go through moveBy, which masks the axes, converts
 * the delta to the space of the content's parent and, when clamped, adds the correction that
 * overshoot derives from bounds. Drags also feed velocity_, which lateUpdate decays and replays
 * after release. lateUpdate then compares the normalized position with the last one it saw and
 * raises valueChanged, so several moves in one frame give at most one event.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  return getComponent<RectTransform>();
}

void ScrollRect::bounds(Rect& viewRect, Rect& contentInView) const {
  RectTransform* v = view();
  RectTransform* c = content.get();
  viewRect = {};
  contentInView = {};
  if (!v || !c) return;
  const detail::Frame vf = detail::frameOf(v->gameObject());
  const detail::Frame cf = detail::frameOf(c->gameObject());
  viewRect = vf.rect;
  auto inv = vf.toScreen.inverse();
  if (!inv) return;
  const vec2 a = cf.rect.min, b = cf.rect.max();
  // All four corners are taken because the content may be rotated or scaled against the viewport;
  // the result is their axis-aligned box in viewport space.
  const vec2 pts[4] = {a, {a.x, b.y}, b, {b.x, a.y}};
  vec2 lo(0.f), hi(0.f);
  for (int i = 0; i < 4; ++i) {
    const vec2 p = inv->apply(cf.toScreen.apply(pts[i]));
    lo = i == 0 ? p : glm::min(lo, p);
    hi = i == 0 ? p : glm::max(hi, p);
  }
  contentInView = {lo, hi - lo};
}

vec2 ScrollRect::overshoot() const {
  Rect v, c;
  bounds(v, c);
  vec2 off(0.f);
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal : vertical)) continue;
    const float vmin = v.min[axis], vmax = v.max()[axis], cmin = c.min[axis], cmax = c.max()[axis];
    if (cmax - cmin <= vmax - vmin) {
      // x lines up the low edges and y the high ones, since y grows upward. With a view of 0..100
      // and content of 20..60, the move is -20 in x and 40 in y.
      off[axis] = axis == 0 ? vmin - cmin : vmax - cmax;   // smaller content sits at the top left
    } else if (cmin > vmin) {
      // Content at 30..230 over a view of 0..100 leaves a gap of 30 at the low side, so the move
      // is -30.
      off[axis] = vmin - cmin;
    } else if (cmax < vmax) {
      off[axis] = vmax - cmax;
    }
  }
  return off;
}

void ScrollRect::moveBy(vec2 viewDelta) {
  RectTransform* v = view();
  RectTransform* c = content.get();
  if (!v || !c || !isFinite(viewDelta)) return;
  if (!horizontal) viewDelta.x = 0;
  if (!vertical) viewDelta.y = 0;
  // Runs once for the requested move and again for the correction. Deltas are converted as
  // vectors, so the positions of the viewport and the parent do not enter into it.
  auto apply = [&](vec2 d) {
    if (d == vec2(0.f)) return;
    const vec2 screenVec = detail::frameOf(v->gameObject()).toScreen.applyVector(d);
    vec2 parentDelta = screenVec;
    if (Transform* p = c->transform().parent()) {
      auto inv = detail::frameOf(p->gameObject()).toScreen.inverse();
      if (!inv) return;
      parentDelta = inv->applyVector(screenVec);
    }
    c->setAnchoredPosition(c->anchoredPosition() + parentDelta);
  };
  apply(viewDelta);
  if (movementType == ScrollMovement::Clamped) {
    // Measured after the first move, so off is exactly what has to be taken back. Only the axis
    // that hit its limit loses its speed; the other keeps sliding.
    const vec2 off = overshoot();
    if (off.x != 0) velocity_.x = 0;
    if (off.y != 0) velocity_.y = 0;
    apply(off);
  }
}

vec2 ScrollRect::normalizedPosition() const {
  Rect v, c;
  bounds(v, c);
  vec2 n(0.f);
  for (int axis = 0; axis < 2; ++axis) {
    const float range = c.size[axis] - v.size[axis];
    // The threshold avoids dividing by almost nothing. A view of 0..100 over content of -50..250
    // has a range of 200 and reads 50 / 200 = 0.25.
    if (range > 1e-4f) n[axis] = std::clamp((v.min[axis] - c.min[axis]) / range, 0.f, 1.f);
  }
  return n;
}

void ScrollRect::setNormalizedPosition(vec2 n) {
  if (!isFinite(n)) return;
  Rect v, c;
  bounds(v, c);
  vec2 d(0.f);
  for (int axis = 0; axis < 2; ++axis) {
    const float range = c.size[axis] - v.size[axis];
    if (range <= 0) continue;
    // The inverse of normalizedPosition: 0.25 of a range of 200 puts the content's low edge 50
    // below the view's.
    const float want = v.min[axis] - std::clamp(n[axis], 0.f, 1.f) * range;
    d[axis] = want - c.min[axis];
  }
  velocity_ = vec2(0.f);
  moveBy(d);
}

void ScrollRect::onBeginDrag(const PointerEvent&) {
  dragging_ = true;
  velocity_ = vec2(0.f);
}

void ScrollRect::onDrag(const PointerEvent& e) {
  RectTransform* v = view();
  if (!v) return;
  auto inv = detail::frameOf(v->gameObject()).toScreen.inverse();
  if (!inv) return;
  const vec2 d = inv->applyVector(e.delta);
  moveBy(d);
  const float dt = std::max(time::unscaledDt(), 1e-3f);
  // Blends in each event's speed instead of taking it whole, so one jerky event does not decide
  // the release speed. At 0.016 s the new speed weighs 16%; the floor on dt keeps the division
  // finite.
  velocity_ = glm::mix(velocity_, d / dt, std::min(dt * 10.f, 1.f));
}

void ScrollRect::onEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::onScroll(const PointerEvent& e) {
  vec2 d = e.scrollDelta;
  // Lets an ordinary vertical wheel drive a list that scrolls only sideways, while a scroll that
  // is already mostly horizontal is left as it is.
  if (!vertical && horizontal && std::abs(d.y) > std::abs(d.x)) d = vec2(d.y, 0.f);
  // A wheel turned up shows what is above: the content moves down.
  velocity_ = vec2(0.f);
  moveBy(-d * scrollSensitivity);
}

void ScrollRect::lateUpdate() {
  if (!content.get()) return;
  const float dt = time::unscaledDt();
  if (!dragging_ && inertia && dt > 0 && glm::length(velocity_) > 1e-2f) {
    // Raising the rate to dt makes the decay independent of the frame rate: two steps of 0.5 s
    // keep the same share as one of 1 s.
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
    moveBy(velocity_ * dt);
    if (glm::length(velocity_) < 1.f) velocity_ = vec2(0.f);
  } else if (!dragging_ && movementType == ScrollMovement::Clamped) {
    const vec2 off = overshoot();
    // A zero move skips the shift but still runs the clamp, which pulls the content back after it
    // or the viewport has changed size or place.
    if (off != vec2(0.f)) moveBy(vec2(0.f));
  }
  const vec2 n = normalizedPosition();
  if (n != lastNormalized_) {
    // Real positions lie in 0..1, so the initial -1 marks the first frame, whose position is
    // recorded without an event.
    const bool first = lastNormalized_.x < 0;
    lastNormalized_ = n;
    if (!first) valueChanged.raise(n);
  }
}

void ScrollRect::describe(Fields<ScrollRect>& f) {
  f.field("content", &ScrollRect::content);
  f.field("viewport", &ScrollRect::viewport);
  f.field("horizontal", &ScrollRect::horizontal);
  f.field("vertical", &ScrollRect::vertical);
  f.field("movementType", &ScrollRect::movementType);
  f.field("inertia", &ScrollRect::inertia);
  f.field("decelerationRate", &ScrollRect::decelerationRate).min(0).max(1);
  f.field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

}  // namespace eng::ui
