/*
 * Turns simulated pointer actions into queued events and flushes them with processEvents before
 * returning, so a caller sees the effects without stepping a frame. Clicks, hovers, presses and
 * drags on an object resolve to its screen centre and go through the point-based versions. pos_
 * carries the last point between calls, and release lifts the pointer there.
 */
#include "engine/ui/ui_driver.hpp"

#include <algorithm>

#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

vec2 UiDriver::centerOf(const GameObject& g) {
  const detail::Frame f = detail::frameOf(g);
  return f.toScreen.apply(f.rect.center());
}

GameObject* UiDriver::clickAt(vec2 p) {
  GameObject* hit = pressAt(p);
  release();
  return hit;
}

GameObject* UiDriver::click(const GameObject& target) { return clickAt(centerOf(target)); }

GameObject* UiDriver::hoverAt(vec2 p) {
  ensureEventSystem();
  pos_ = p;
  injectPointer(id_, PointerPhase::Move, p);
  processEvents();
  return raycast(p);
}

GameObject* UiDriver::hover(const GameObject& target) { return hoverAt(centerOf(target)); }

GameObject* UiDriver::pressAt(vec2 p) {
  ensureEventSystem();
  // raycast answers from the last layout, so fields changed since then must be laid out first. The
  // hit is taken before delivery, as handlers may change the tree.
  layout();
  GameObject* hit = raycast(p);
  pos_ = p;
  injectPointer(id_, PointerPhase::Down, p);
  processEvents();
  return hit;
}

GameObject* UiDriver::press(const GameObject& target) { return pressAt(centerOf(target)); }

void UiDriver::moveTo(vec2 p) {
  ensureEventSystem();
  pos_ = p;
  injectPointer(id_, PointerPhase::Move, p);
  processEvents();
}

void UiDriver::release() {
  ensureEventSystem();
  injectPointer(id_, PointerPhase::Up, pos_);
  processEvents();
}

GameObject* UiDriver::dragAt(vec2 from, vec2 delta, int steps) {
  GameObject* hit = pressAt(from);
  const int n = std::max(steps, 1);
  // Each point is measured from the start, so rounding does not build up: 40 pixels in 4 steps
  // visits 10, 20, 30 and 40.
  for (int i = 1; i <= n; ++i) moveTo(from + delta * (static_cast<float>(i) / static_cast<float>(n)));
  release();
  return hit;
}

GameObject* UiDriver::drag(const GameObject& from, vec2 delta, int steps) { return dragAt(centerOf(from), delta, steps); }

GameObject* UiDriver::scroll(const GameObject& target, vec2 notches) {
  ensureEventSystem();
  const vec2 p = centerOf(target);
  layout();
  GameObject* hit = raycast(p);
  pos_ = p;
  injectScroll(id_, p, notches);
  processEvents();
  return hit;
}

void UiDriver::select(GameObject& g) { ensureEventSystem().setSelected(&g); }

GameObject* UiDriver::selected() const {
  EventSystem* es = EventSystem::current();
  // Unlike select, this creates no event system; without one the answer is null.
  return es ? es->selected() : nullptr;
}

void UiDriver::submit() {
  ensureEventSystem();
  // The ui:: is needed: a bare submit() would find this member and recurse without end.
  ui::submit();
}

void UiDriver::cancel() {
  ensureEventSystem();
  ui::cancel();
}

void UiDriver::navigate(MoveDirection dir) {
  ensureEventSystem();
  ui::navigate(dir);
}

void UiDriver::type(std::string_view utf8) { injectText(utf8); }

void UiDriver::key(std::string_view controlPath) {
  if (TextField* f = detail::focusedField()) f->key(controlPath);
}

}  // namespace eng::ui
