/*
 * Drives the interactive controls: their visual state, keyboard navigation, and the values of
 * buttons, toggles and sliders. Event handlers record pointer and selection flags, and update
 * derives the state from these each frame and fades the graphic's tint towards it. Enabled
 * controls sit in a list in the shared detail::State, which directional navigation scans, while
 * the current choice is held by the EventSystem. Toggle and Slider extend onEnable and onDisable
 * or the pointer handlers by calling the Selectable version first, which keeps that list and the
 * flags right.
 */
#include "engine/ui/selectable.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

void ColorBlock::describe(Fields<ColorBlock>& f) {
  f.field("normal", &ColorBlock::normal);
  f.field("highlighted", &ColorBlock::highlighted);
  f.field("pressed", &ColorBlock::pressed);
  f.field("selected", &ColorBlock::selected);
  f.field("disabled", &ColorBlock::disabled);
  f.field("colorMultiplier", &ColorBlock::colorMultiplier).min(0);
  f.field("fadeDuration", &ColorBlock::fadeDuration).min(0);
}

void Navigation::describe(Fields<Navigation>& f) {
  f.field("mode", &Navigation::mode);
  f.field("selectOnUp", &Navigation::selectOnUp);
  f.field("selectOnDown", &Navigation::selectOnDown);
  f.field("selectOnLeft", &Navigation::selectOnLeft);
  f.field("selectOnRight", &Navigation::selectOnRight);
}

// ---------------- Selectable ----------------

void Selectable::describe(Fields<Selectable>& f) { describeBase(f); }

bool Selectable::isInteractable() const { return interactable && detail::isInteractableUnder(gameObject()); }

// The order of the tests is the priority: a selected control under the pointer shows Selected, not
// Highlighted, and a disabled one shows Disabled even while held down.
SelectionState Selectable::currentState() const {
  if (!isInteractable()) return SelectionState::Disabled;
  if (pointerDown_ || time::realNow() < flashUntil_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return getComponent<Graphic>();
}

void Selectable::select() {
  if (EventSystem* es = EventSystem::current()) es->setSelected(&gameObject());
}

Color Selectable::stateColor(SelectionState st) const {
  Color c;
  switch (st) {
    case SelectionState::Normal: c = colors.normal; break;
    case SelectionState::Highlighted: c = colors.highlighted; break;
    case SelectionState::Pressed: c = colors.pressed; break;
    case SelectionState::Selected: c = colors.selected; break;
    case SelectionState::Disabled: c = colors.disabled; break;
  }
  const float m = colors.colorMultiplier;
  // The multiplier scales alpha as well, and each channel is capped at 1: with a multiplier of 2,
  // 0.4 becomes 0.8 and 0.6 becomes 1.
  return {std::min(c.r * m, 1.f), std::min(c.g * m, 1.f), std::min(c.b * m, 1.f), std::min(c.a * m, 1.f)};
}

void Selectable::applyTint(bool instant) {
  if (transition != Transition::ColorTint) return;
  Graphic* g = graphic();
  if (!g) return;
  const Color want = stateColor(currentState());
  // Written as a negated comparison so that zero, negative and NaN durations all snap to the
  // colour and never reach the division below.
  if (!tintStarted_ || instant || !(colors.fadeDuration > 0)) {
    g->setTint(want);
    fadeFrom_ = fadeTo_ = want;
    fadeT_ = 1;
    tintStarted_ = true;
    return;
  }
  if (want != fadeTo_) {
    // Starts from the tint on screen, not from the previous goal, so a state change in the middle
    // of a fade causes no jump.
    fadeFrom_ = g->tint();
    fadeTo_ = want;
    fadeT_ = 0;
  }
  if (fadeT_ < 1) {
    // A 0.1 s fade advances by 0.25 in a 0.025 s frame. The cap makes the last step land exactly
    // on fadeTo_, after which the tint is left alone.
    fadeT_ = std::min(1.f, fadeT_ + time::unscaledDt() / colors.fadeDuration);
    g->setTint(lerp(fadeFrom_, fadeTo_, fadeT_));
  }
}

void Selectable::update() { applyTint(false); }

void Selectable::onEnable() {
  if (detail::State* s = detail::state()) detail::addTo(s->selectables, this);
  // The control appears in its state's colour at once instead of fading from whatever tint the
  // graphic had.
  tintStarted_ = false;
  applyTint(true);
}

void Selectable::onDisable() {
  if (detail::State* s = detail::state()) detail::removeFrom(s->selectables, this);
  // A hidden control cannot keep the keys: the next key picks a visible one, and selecting this one again
  // once it is back is a real change.
  if (EventSystem* es = EventSystem::current(); es && es->selected() == &gameObject()) es->setSelected(nullptr);
  // A flag left set would bring the control back as pressed, selected or highlighted when it is
  // enabled again.
  pointerInside_ = pointerDown_ = hasSelection_ = false;
  // Hands the graphic back with the default tint, so it does not keep a state colour while nothing
  // here updates it.
  if (transition == Transition::ColorTint)
    if (Graphic* g = graphic()) g->setTint(Color{});
  tintStarted_ = false;
}

void Selectable::onPointerEnter(const PointerEvent& e) {
  // Set before the early returns, so a control that takes no part in navigation can still show
  // Highlighted.
  pointerInside_ = true;
  // The control under the pointer is the selected one, so the keys go on from where the pointer is and no
  // two controls look chosen. Not while another control is held or a text is being typed.
  if (!isInteractable() || navigation.mode == NavigationMode::None || detail::focusedField()) return;
  if (e.dragging || (e.press && e.press != &gameObject())) return;
  if (EventSystem* es = e.eventSystem ? e.eventSystem : EventSystem::current()) es->setSelected(&gameObject());
}
void Selectable::onPointerExit(const PointerEvent&) { pointerInside_ = false; }

void Selectable::onPointerDown(const PointerEvent& e) {
  // Recorded even when the control is not interactable; currentState tests that first, so the
  // press does not show until it is.
  pointerDown_ = true;
  if (isInteractable() && navigation.mode != NavigationMode::None)
    if (EventSystem* es = e.eventSystem ? e.eventSystem : EventSystem::current()) es->setSelected(&gameObject());
}

void Selectable::onPointerUp(const PointerEvent&) { pointerDown_ = false; }
void Selectable::onSelect(const UiEvent&) { hasSelection_ = true; }
void Selectable::onDeselect(const UiEvent&) { hasSelection_ = false; }

// A submit has no release to end the pressed look, so it ends by time. The floor of 0.05 s keeps
// it visible when there is no fade.
void Selectable::flashPressed() { flashUntil_ = time::realNow() + std::max(colors.fadeDuration, 0.05f); }

namespace {

// The screen bounding box of a selectable's rect.
bool screenBox(const Selectable& s, vec2& lo, vec2& hi) {
  const detail::Frame f = detail::frameOf(s.gameObject());
  const vec2 a = f.rect.min, b = f.rect.max();
  // All four corners are needed because a rotated rect may have its extremes at any of them.
  const vec2 c[4] = {f.toScreen.apply(a), f.toScreen.apply({a.x, b.y}), f.toScreen.apply(b), f.toScreen.apply({b.x, a.y})};
  lo = hi = c[0];
  for (const vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return isFinite(lo) && isFinite(hi);
}

}  // namespace

Selectable* Selectable::findSelectableOnDir(MoveDirection dir) const {
  const NavigationMode mode = navigation.mode;
  if (mode == NavigationMode::None || dir == MoveDirection::None) return nullptr;
  // Explicit links are returned as assigned, or null, without the tests on liveness and
  // interactability that the scan below makes.
  if (mode == NavigationMode::Explicit) {
    switch (dir) {
      case MoveDirection::Up: return navigation.selectOnUp.get();
      case MoveDirection::Down: return navigation.selectOnDown.get();
      case MoveDirection::Left: return navigation.selectOnLeft.get();
      case MoveDirection::Right: return navigation.selectOnRight.get();
      default: return nullptr;
    }
  }
  const bool horizontalMove = dir == MoveDirection::Left || dir == MoveDirection::Right;
  if ((mode == NavigationMode::Horizontal && !horizontalMove) || (mode == NavigationMode::Vertical && horizontalMove)) return nullptr;
  detail::State* st = detail::state();
  if (!st) return nullptr;
  // Screen y grows upward here, so Up is +1.
  const vec2 d = dir == MoveDirection::Left ? vec2(-1, 0) : dir == MoveDirection::Right ? vec2(1, 0)
                 : dir == MoveDirection::Up  ? vec2(0, 1) : vec2(0, -1);
  vec2 lo, hi;
  if (!screenBox(*this, lo, hi)) return nullptr;
  // From the edge of this rect in that direction, the best scores near and straight ahead.
  const vec2 from = (lo + hi) * 0.5f + d * (hi - lo) * 0.5f;
  Selectable* best = nullptr;
  float bestScore = 0;
  for (Selectable* other : st->selectables) {
    if (other == this || !other->isLive() || !other->isInteractable() || other->navigation.mode == NavigationMode::None) continue;
    vec2 olo, ohi;
    if (!screenBox(*other, olo, ohi)) continue;
    const vec2 v = (olo + ohi) * 0.5f - from;
    const float dot = glm::dot(d, v);
    // Drops controls behind the edge or exactly level with it. It also covers v = 0, which would
    // divide by zero below.
    if (dot <= 0) continue;
    // This equals the cosine of the angle divided by the distance. A centre 100 straight ahead
    // scores 0.01, one at (100, 100) only 0.005, and one at (50, 50) ties with the first; on a tie
    // the earlier one in the list stays.
    const float score = dot / glm::dot(v, v);
    if (score > bestScore) {
      bestScore = score;
      best = other;
    }
  }
  return best;
}

void Selectable::navigate(MoveDirection dir) {
  Selectable* next = findSelectableOnDir(dir);
  if (!next) return;
  if (EventSystem* es = EventSystem::current()) es->setSelected(&next->gameObject());
}

void Selectable::onMove(const AxisEvent& e) { navigate(e.moveDir); }

// Takes the first match in the order getComponentsInChildren delivers, with the same conditions as
// the directional scan, and returns null when none qualifies.
Selectable* firstSelectableUnder(const GameObject& root) {
  std::vector<Selectable*> all;
  root.getComponentsInChildren(all);
  for (Selectable* s : all)
    if (s->isLive() && s->isInteractable() && s->navigation.mode != NavigationMode::None) return s;
  return nullptr;
}

// ---------------- Button ----------------

void Button::press() {
  if (!isLive() || !isInteractable()) return;
  onClick.invoke();
}

void Button::onPointerClick(const PointerEvent&) { press(); }

void Button::onSubmit(const UiEvent&) {
  // Tested here as well as in press so that a disabled button does not start a flash.
  if (!isInteractable()) return;
  flashPressed();
  press();
}

void Button::describe(Fields<Button>& f) {
  describeBase(f);
  f.field("onClick", &Button::onClick);
}

// ---------------- toggles ----------------

bool ToggleGroup::anyTogglesOn() const {
  // Counts only live toggles, so one that is on but hidden does not satisfy the group.
  for (const auto& r : toggles_)
    if (Toggle* t = r.get(); t && t->isLive() && t->isOn()) return true;
  return false;
}

void ToggleGroup::notifyToggleOn(Toggle& on, bool notify) {
  // Iterates over a copy because setIsOn can raise onValueChanged, and a listener may enable or
  // disable toggles and so change toggles_.
  auto copy = toggles_;
  for (const auto& r : copy)
    if (Toggle* t = r.get(); t && t != &on && t->isOn()) t->setIsOn(false, notify);
}

void ToggleGroup::registerToggle(Toggle& t) {
  // Keeps each toggle in the list once, however often it registers.
  for (const auto& r : toggles_)
    if (r.get() == &t) return;
  toggles_.emplace_back(&t);
}

void ToggleGroup::unregisterToggle(Toggle& t) {
  // Also sweeps out references whose toggle no longer exists.
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r.get() || r.get() == &t; });
}

void ToggleGroup::describe(Fields<ToggleGroup>& f) { f.field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

void Toggle::showGraphic() {
  if (Graphic* g = graphic.get()) {
    Color c = g->tint();
    // The mark is shown and hidden through alpha alone; its object stays active and its tint keeps
    // the other channels.
    c.a = isOn_ ? 1.f : 0.f;
    g->setTint(c);
  }
}

void Toggle::setIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* grp = group.get();
  if (!on && grp && !grp->allowSwitchOff && isLive()) {
    // The last toggle on in its group stays on.
    isOn_ = false;
    // This toggle is in the group's list too, so isOn_ is cleared for a moment to make the
    // question "is any other one on?". If none is, the call ends with the old value, no redraw and
    // no event.
    const bool other = grp->anyTogglesOn();
    isOn_ = true;
    if (!other) return;
  }
  isOn_ = on;
  showGraphic();
  // isOn_ must already be true here: each toggle being switched off asks the group whether another
  // is on, and without this one it would refuse to go off. The events of those toggles therefore
  // come before this one's.
  if (on && grp) grp->notifyToggleOn(*this, notify);
  if (notify) onValueChanged.raise(isOn_);
}

void Toggle::toggle() {
  if (!isLive() || !isInteractable()) return;
  setIsOn(!isOn_);
}

void Toggle::onPointerClick(const PointerEvent&) { toggle(); }

void Toggle::onSubmit(const UiEvent&) {
  if (!isInteractable()) return;
  flashPressed();
  toggle();
}

void Toggle::onEnable() {
  Selectable::onEnable();
  if (ToggleGroup* g = group.get()) {
    // Registered before the notification for the same reason: the others look for this toggle in
    // the group's list when they are told to go off. No events are raised, since this only settles
    // the starting state.
    g->registerToggle(*this);
    if (isOn_) g->notifyToggleOn(*this, false);
  }
  showGraphic();
}

void Toggle::onDisable() {
  Selectable::onDisable();
  if (ToggleGroup* g = group.get()) g->unregisterToggle(*this);
}

void Toggle::describe(Fields<Toggle>& f) {
  describeBase(f);
  // Loading writes isOn_ directly, past setIsOn, so onEnable is what brings the group and the
  // graphic into line with it.
  f.field("isOn", &Toggle::isOn_);
  f.field("graphic", &Toggle::graphic);
  f.field("group", &Toggle::group);
}

// ---------------- Slider ----------------

bool Slider::horizontal() const { return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft; }
// True when the value grows against the axis, which runs from left to right and from bottom to
// top.
bool Slider::reversed() const { return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom; }

float Slider::clampValue(float v) const {
  // The two limits may be set in either order, and std::clamp requires the lower one first.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  // Rounding can leave the range, so it is clamped again: with limits 0 and 2.6, 2.6 rounds to 3
  // and comes back as 2.6.
  return std::clamp(v, lo, hi);
}

// Clamps on reading because the limits or value_ can change without going through a setter.
float Slider::value() const { return clampValue(value_); }

void Slider::setValue(float v, bool notify) {
  if (!std::isfinite(v)) {
    log::warning("Slider.setValue: non-finite value ignored on '{0}'", gameObject().path());
    return;
  }
  // Taken through value(), so the comparison is with what callers could read before. The visuals
  // are updated before the event, so a listener sees the handle in its new place.
  const float before = value();
  value_ = clampValue(v);
  updateVisuals();
  if (notify && value_ != before) valueChanged.raise(value_);
}

float Slider::normalizedValue() const {
  // Avoids a division by zero. Swapped limits still work: with minValue 10 and maxValue 0, a value
  // of 3 gives -7 / -10 = 0.7.
  if (minValue == maxValue) return 0;
  return std::clamp((value() - minValue) / (maxValue - minValue), 0.f, 1.f);
}

void Slider::setNormalizedValue(float n, bool notify) {
  if (!std::isfinite(n)) return;
  setValue(minValue + (maxValue - minValue) * std::clamp(n, 0.f, 1.f), notify);
}

void Slider::setRange(float mn, float mx) {
  if (!std::isfinite(mn) || !std::isfinite(mx)) return;
  // Read before the limits change, since value() depends on them. Narrowing 0..10 to 0..5 at a
  // value of 8 moves it to 5 and raises the event.
  const float before = value();
  minValue = std::min(mn, mx);
  maxValue = std::max(mn, mx);
  value_ = clampValue(value_);
  updateVisuals();
  if (value_ != before) valueChanged.raise(value_);
}

void Slider::updateVisuals() {
  const float n = normalizedValue();
  const int axis = horizontal() ? 0 : 1;
  if (RectTransform* fill = fillRect.get()) {
    auto* img = fill->getComponent<Image>();
    // A Filled image shows the amount itself; any other fill is stretched through its anchors. At
    // n = 0.25 these span 0..0.25, or 0.75..1 when reversed, and the other axis is left as laid
    // out.
    if (img && img->type == ImageType::Filled) {
      img->fillAmount = n;
    } else {
      vec2 mn = fill->anchorMin, mx = fill->anchorMax;
      mn[axis] = reversed() ? 1 - n : 0;
      mx[axis] = reversed() ? 1 : n;
      fill->anchorMin = mn;
      fill->anchorMax = mx;
    }
  }
  if (RectTransform* handle = handleRect.get()) {
    vec2 mn = handle->anchorMin, mx = handle->anchorMax;
    // Both anchors share one point on the slider's axis, so the handle moves along it without
    // being stretched.
    mn[axis] = mx[axis] = reversed() ? 1 - n : n;
    handle->anchorMin = mn;
    handle->anchorMax = mx;
  }
}

void Slider::updateDrag(const PointerEvent& e, bool pressing) {
  // The pointer slides over the handle's parent (or the fill's, or this rect).
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.get(); h && h->transform().parent()) area = h->transform().parent()->gameObject().getComponent<RectTransform>();
  if (!area)
    if (RectTransform* f = fillRect.get(); f && f->transform().parent()) area = f->transform().parent()->gameObject().getComponent<RectTransform>();
  if (!area) area = getComponent<RectTransform>();
  if (!area) return;
  if (pressing) {
    // Reset at each press and then kept, because the drags that follow call this with pressing
    // false and reuse the offset.
    handleOffset_ = vec2(0.f);
    // Grabbing the handle keeps it under the finger instead of jumping its centre there.
    if (RectTransform* h = handleRect.get(); h && h->containsScreenPoint(e.position)) {
      if (auto local = h->screenToLocal(e.position)) {
        const Rect hr = h->rect();
        handleOffset_ = *local - hr.center();
      }
    }
  }
  auto local = area->screenToLocal(e.position);
  if (!local) return;
  const Rect r = area->rect();
  const int axis = horizontal() ? 0 : 1;
  // The negated test also refuses a NaN size, so the division below has a positive divisor.
  if (!(r.size[axis] > 0)) return;
  // In an area of 0..200, a pointer at 110 that grabbed the handle 10 right of its centre gives
  // (110 - 10) / 200 = 0.5.
  float n = (((*local)[axis] - handleOffset_[axis]) - r.min[axis]) / r.size[axis];
  if (reversed()) n = 1 - n;
  setNormalizedValue(n);
}

void Slider::onPointerDown(const PointerEvent& e) {
  Selectable::onPointerDown(e);
  if (!isInteractable()) return;
  // The value follows the press at once, before any drag begins.
  updateDrag(e, true);
}

// Nothing to prepare: the press has already set handleOffset_.
void Slider::onBeginDrag(const PointerEvent&) {}

void Slider::onDrag(const PointerEvent& e) {
  if (!isInteractable()) return;
  updateDrag(e, false);
}

void Slider::onMove(const AxisEvent& e) {
  const bool alongAxis = horizontal() ? (e.moveDir == MoveDirection::Left || e.moveDir == MoveDirection::Right)
                                      : (e.moveDir == MoveDirection::Up || e.moveDir == MoveDirection::Down);
  // Keys across the slider's axis go on to navigation, and so do all directions while it is not
  // interactable, so the selection cannot get stuck on it.
  if (!alongAxis || !isInteractable()) {
    Selectable::onMove(e);
    return;
  }
  const bool increase = e.moveDir == MoveDirection::Right || e.moveDir == MoveDirection::Up;
  const float step = wholeNumbers ? 1.f : (maxValue - minValue) * 0.1f;
  // A key moves the handle the way it points, so on a reversed slider Right or Up lowers the
  // value. Over a range of 0..50 one step is 5, or 1 with wholeNumbers.
  setValue(value() + ((increase != reversed()) ? step : -step));
}

void Slider::onEnable() {
  Selectable::onEnable();
  // Brings a loaded value into range silently, as no change was made by the user.
  value_ = clampValue(value_);
  updateVisuals();
}

// Repeated each frame so that direct writes to the limits, the direction or the rects show without
// a setter call.
void Slider::lateUpdate() { updateVisuals(); }

void Slider::describe(Fields<Slider>& f) {
  describeBase(f);
  f.field("fillRect", &Slider::fillRect);
  f.field("handleRect", &Slider::handleRect);
  f.field("direction", &Slider::direction);
  f.field("minValue", &Slider::minValue);
  f.field("maxValue", &Slider::maxValue);
  f.field("wholeNumbers", &Slider::wholeNumbers);
  f.field("value", &Slider::value_);
}

}  // namespace eng::ui
