// Pointer events (hover, press, click, drag, scroll) and keyboard or gamepad navigation.
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui::detail {

namespace {

// The gap is measured from press to press, not from release to press, and must be strictly shorter
// than this.
constexpr double kDoubleClickSeconds = 0.3;

GameObject* parentOf(GameObject* g) {
  Transform* p = g->transform().parent();
  return p ? &p->gameObject() : nullptr;
}

// Copies the pointer's state as it stands at the call, so it must run before that state is
// cleared. The delta and the scroll delta keep their defaults here; the callers that have them
// fill them in.
PointerEvent eventFor(const PointerState& p, EventSystem* es, GameObject* hit) {
  PointerEvent e;
  e.pointerId = p.id;
  e.position = p.pos;
  e.pressPosition = p.pressPos;
  e.clickCount = p.clickCount;
  e.dragging = p.dragging;
  e.hit = hit;
  e.press = p.press.get();
  e.eventSystem = es;
  return e;
}

// When execute reports that a handler ran, the layout is marked dirty, because a handler may have
// changed sizes, texts or the hierarchy.
template <class I, class F>
bool send(State& s, GameObject* g, const char* hook, F&& fn) {
  const bool any = execute<I>(g, hook, std::forward<F>(fn));
  if (any) s.layoutDirty = true;
  return any;
}

// Compares the chain of objects entered before with the chain above the new hit, both from the
// root down, and notifies only where they differ. With canvas, panel, A entered and the pointer
// now over B in the same panel, the common part is 2 long: A gets an exit, B an enter, and the
// canvas and panel hear nothing. A null hit gives an empty chain, so everything entered is left.
void updateHover(State& s, PointerState& p, EventSystem* es, GameObject* hit) {
  std::vector<GameObject*> chain;
  for (GameObject* g = hit; g; g = parentOf(g)) chain.push_back(g);
  std::reverse(chain.begin(), chain.end());
  std::size_t common = 0;
  while (common < p.entered.size() && common < chain.size() && p.entered[common].get() == chain[common]) ++common;
  if (common == p.entered.size() && common == chain.size()) return;
  PointerEvent e = eventFor(p, es, hit);
  // Exits run from the deepest object up; the enters below run from the outermost down. The
  // decrement inside the condition lets the unsigned index stop at `common`, even when that is 0.
  for (std::size_t i = p.entered.size(); i-- > common;)
    if (GameObject* g = p.entered[i].get()) send<IPointerExit>(s, g, "onPointerExit", [&](IPointerExit& h) { h.onPointerExit(e); });
  p.entered.resize(common);
  for (std::size_t i = common; i < chain.size(); ++i) {
    p.entered.emplace_back(chain[i]);
    send<IPointerEnter>(s, chain[i], "onPointerEnter", [&](IPointerEnter& h) { h.onPointerEnter(e); });
  }
}

// Clears only what belongs to one press. The hover chain, the click count and the last click stay,
// since the next press needs them to recognise a double click.
void releasePress(PointerState& p) {
  p.pressed = false;
  p.dragging = false;
  p.eligibleForClick = false;
  p.press.reset();
  p.rawPress.reset();
  p.click.reset();
  p.drag.reset();
}

void handleMove(State& s, PointerState& p, EventSystem* es, vec2 pos) {
  // Taken before the position is overwritten; onDrag reports this step, not the distance from the
  // press.
  const vec2 delta = pos - p.pos;
  p.pos = pos;
  p.known = true;
  GameObject* hit = raycastIn(s, pos);
  updateHover(s, p, es, hit);
  if (!p.pressed) return;
  GameObject* drag = p.drag.get();
  if (!drag) return;
  // The distance counts from where the press began, so slow movement adds up to a drag. With a
  // threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10 away and starts one.
  if (!p.dragging && glm::length(pos - p.pressPos) >= (es ? es->dragThreshold : 10.f)) {
    p.dragging = true;
    PointerEvent e = eventFor(p, es, hit);
    send<IBeginDrag>(s, drag, "onBeginDrag", [&](IBeginDrag& h) { h.onBeginDrag(e); });
    // A drag that another object took cancels the press: no click follows.
    if (GameObject* press = p.press.get(); press && press != drag) {
      send<IPointerUp>(s, press, "onPointerUp", [&](IPointerUp& h) { h.onPointerUp(e); });
      // With the press cleared, handleUp finds no object to send a second onPointerUp to.
      p.press.reset();
      p.rawPress.reset();
    }
    // This also covers an object that handles both the press and the drag: it still gets its
    // onPointerUp on release, but no click.
    p.eligibleForClick = false;
  }
  // Also reached by the move that crossed the threshold, so onBeginDrag is followed by a first
  // onDrag at once.
  if (p.dragging) {
    PointerEvent e = eventFor(p, es, hit);
    e.delta = delta;
    send<IDrag>(s, drag, "onDrag", [&](IDrag& h) { h.onDrag(e); });
  }
}

void handleDown(State& s, PointerState& p, EventSystem* es, vec2 pos) {
  // Brings position and hover up to date first, so the enter events come before the press.
  handleMove(s, p, es, pos);
  if (p.pressed) return;   // a second press without a release
  // Cast again rather than reused, because the hover handlers just run may have changed what lies
  // under the pointer.
  GameObject* hit = raycastIn(s, pos);
  p.pressed = true;
  p.pressPos = pos;
  p.dragging = false;
  p.eligibleForClick = true;
  // Pressing elsewhere than the selection deselects it (a selectable under the pointer selects itself).
  if (es && findHandler<ISelect>(hit) != es->selected()) es->setSelected(nullptr);
  GameObject* press = findHandler<IPointerDown>(hit);
  GameObject* click = findHandler<IPointerClick>(hit);
  // An object that takes clicks but not presses still becomes the press object, which handleUp
  // needs in order to match the release against it.
  if (!press) press = click;
  const double now = time::realNow();
  // lastClick is set only by a completed click, while lastClickTime moves with each accepted
  // press. Clicking one object with presses at 1.0, 1.2 and 1.4 seconds therefore counts 1, 2, 3,
  // as each gap of 0.2 is measured from the press before.
  if (press && press == p.lastClick.get() && now - p.lastClickTime < kDoubleClickSeconds) ++p.clickCount;
  else p.clickCount = 1;
  p.lastClickTime = now;
  p.press = Ref<GameObject>(press);
  p.rawPress = Ref<GameObject>(hit);
  p.click = Ref<GameObject>(click);
  p.drag = Ref<GameObject>(findHandler<IDrag>(hit));
  PointerEvent e = eventFor(p, es, hit);
  send<IPointerDown>(s, press, "onPointerDown", [&](IPointerDown& h) { h.onPointerDown(e); });
}

void handleUp(State& s, PointerState& p, EventSystem* es, vec2 pos, bool cancelled) {
  // A release at a new position is first handled as a move, so a drag receives its last step. At
  // an unchanged position this is skipped, which avoids an onDrag with no movement.
  if (pos != p.pos) handleMove(s, p, es, pos);
  if (!p.pressed) return;
  GameObject* hit = raycastIn(s, pos);
  PointerEvent e = eventFor(p, es, hit);
  GameObject* press = p.press.get();
  if (press) send<IPointerUp>(s, press, "onPointerUp", [&](IPointerUp& h) { h.onPointerUp(e); });
  // A click needs the release to resolve to the same object as the press; letting go elsewhere
  // gives only onPointerUp. A cancelled pointer also gets its onPointerUp, but never a click.
  if (!cancelled && press && p.eligibleForClick && findHandler<IPointerClick>(hit) == press) {
    send<IPointerClick>(s, press, "onPointerClick", [&](IPointerClick& h) { h.onPointerClick(e); });
    p.lastClick = Ref<GameObject>(press);
  }
  // A begun drag is ended on cancel as well, after the up and any click. The event was built
  // before releasePress, so it still says it is dragging.
  if (p.dragging)
    if (GameObject* drag = p.drag.get()) send<IEndDrag>(s, drag, "onEndDrag", [&](IEndDrag& h) { h.onEndDrag(e); });
  releasePress(p);
}

}  // namespace

void dispatchPointers(State& s) {
  std::vector<PendingEvent> batch;
  // Taking the queue over leaves an empty one behind, so events queued while handlers run wait for
  // the next call and don't disturb this loop.
  batch.swap(s.queue);
  EventSystem* es = EventSystem::current();
  if (!es) {
    // Without an event system nothing is sent, but positions are still recorded, so that hover can
    // start from the right place once there is one.
    for (const PendingEvent& ev : batch) {
      PointerState& p = s.pointers[ev.id];
      p.id = ev.id;
      p.pos = ev.pos;
      p.known = true;
    }
    return;
  }
  bool mouseMoved = false;
  for (const PendingEvent& ev : batch) {
    auto [it, added] = s.pointers.try_emplace(ev.id);
    PointerState& p = it->second;
    // A new pointer starts at its first event's position, which makes its first delta zero instead
    // of a jump from the default position.
    if (added) {
      p.id = ev.id;
      p.pos = ev.pos;
    }
    if (ev.id == kMousePointer) mouseMoved = true;
    switch (ev.kind) {
      case PendingEvent::Kind::Move: handleMove(s, p, es, ev.pos); break;
      case PendingEvent::Kind::Down: handleDown(s, p, es, ev.pos); break;
      case PendingEvent::Kind::Up:
      case PendingEvent::Kind::Cancel: {
        handleUp(s, p, es, ev.pos, ev.kind == PendingEvent::Kind::Cancel);
        if (ev.id != kMousePointer) {
          // A lifted finger leaves whatever it was over.
          updateHover(s, p, es, nullptr);
          // This destroys the state that `p` refers to, so nothing after it may use `p`.
          s.pointers.erase(ev.id);
        }
        break;
      }
      case PendingEvent::Kind::Scroll: {
        // Set directly instead of through handleMove, so a scroll event neither starts nor
        // advances a drag.
        p.pos = ev.pos;
        p.known = true;
        GameObject* hit = raycastIn(s, ev.pos);
        PointerEvent e = eventFor(p, es, hit);
        e.scrollDelta = ev.scroll;
        send<IScroll>(s, findHandler<IScroll>(hit), "onScroll", [&](IScroll& h) { h.onScroll(e); });
        break;
      }
    }
  }
  // The UI may move under a still mouse: hover follows what is under it now.
  if (!mouseMoved) {
    // Looked up with find so that no mouse pointer is created where none has reported an event.
    auto it = s.pointers.find(kMousePointer);
    if (it != s.pointers.end() && it->second.known) updateHover(s, it->second, es, raycastIn(s, it->second.pos));
  }
}

namespace {

// The controls a keyboard or gamepad can reach, in drawing order (hierarchy order within a canvas).
void reachableControls(const State& s, std::vector<Selectable*>& out) {
  out.clear();
  for (const DrawNode& n : s.nodes) {
    const Graphic* g = n.ref.get();
    if (!g) continue;
    auto* sc = g->getComponent<Selectable>();
    // The list is searched before adding, because a control's object can appear in the nodes once
    // for each of its graphics.
    if (sc && sc->isLive() && sc->isInteractable() && sc->navigation.mode != NavigationMode::None &&
        std::find(out.begin(), out.end(), sc) == out.end())
      out.push_back(sc);
  }
}

// With nothing live selected, the first key picks the event system's first selected object, else the
// first control on screen (the last one when going backwards).
bool selectFirst(State& s, EventSystem& es, bool backwards) {
  GameObject* sel = es.selected();
  // False tells the caller that the selection is live and the key still has its work to do. True
  // means the key was used up here, even if there was nothing to select.
  if (sel && sel->activeInHierarchy()) return false;
  GameObject* pick = es.firstSelected.get();
  if (!pick || !pick->activeInHierarchy()) {
    std::vector<Selectable*> controls;
    reachableControls(s, controls);
    pick = controls.empty() ? nullptr : &(backwards ? controls.back() : controls.front())->gameObject();
  }
  if (pick) es.setSelected(pick);
  s.layoutDirty = true;
  return true;
}

// Tab: the next reachable control in drawing order, wrapping around; Shift+Tab the one before.
void cycleSelection(State& s, bool backwards) {
  EventSystem* es = EventSystem::current();
  if (!es || selectFirst(s, *es, backwards)) return;
  std::vector<Selectable*> controls;
  reachableControls(s, controls);
  if (controls.empty()) return;
  const GameObject* sel = es->selected();
  const auto at = std::find_if(controls.begin(), controls.end(), [sel](const Selectable* c) { return &c->gameObject() == sel; });
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(controls.size());
  // A selection outside the list starts just beyond the end that the step comes from: forward goes
  // from -1 to 0, backwards from 0 to -1, which wraps to the last control.
  std::ptrdiff_t i = at == controls.end() ? (backwards ? 0 : -1) : at - controls.begin();
  // The remainder of a negative number is negative in C++, hence the added n: with 3 controls, -1
  // becomes 2, and 3 becomes 0.
  i = ((i + (backwards ? -1 : 1)) % n + n) % n;
  es->setSelected(&controls[static_cast<std::size_t>(i)]->gameObject());
  s.layoutDirty = true;
}

}  // namespace

// The larger axis wins and must exceed 0.5; a tie counts as vertical. So (0.7, 0.2) is Right,
// (0.6, 0.6) is Up and (0.4, 0.3) is None.
MoveDirection directionOf(vec2 v) {
  if (std::abs(v.x) > std::abs(v.y)) {
    if (std::abs(v.x) > 0.5f) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
  } else if (std::abs(v.y) > 0.5f) {
    return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
  }
  return MoveDirection::None;
}

// Only tells the selected object about the move; choosing the next selection is left to its onMove
// handler. If nothing live was selected, the step is spent on selecting the first control.
void moveSelection(State& s, MoveDirection dir) {
  EventSystem* es = EventSystem::current();
  if (!es || dir == MoveDirection::None || selectFirst(s, *es, false)) return;
  GameObject* sel = es->selected();
  AxisEvent e;
  e.moveDir = dir;
  e.moveVector = dir == MoveDirection::Left ? vec2(-1, 0) : dir == MoveDirection::Right ? vec2(1, 0)
                 : dir == MoveDirection::Up  ? vec2(0, 1) : vec2(0, -1);
  e.eventSystem = es;
  send<IMove>(s, sel, "onMove", [&](IMove& h) { h.onMove(e); });
}

void handleNavigation(State& s) {
  // Taken before any early return, so a tap made while navigation is off or a text field has focus
  // isn't replayed later.
  const MoveDirection tapped = std::exchange(s.tappedMove, MoveDirection::None);
  EventSystem* es = EventSystem::current();
  if (!es || !es->sendNavigationEvents || !s.navigateAction) return;
  if (focusedField()) {
    // A direction still held when typing ends then counts as newly pressed.
    s.heldMove = MoveDirection::None;   // keys go to the text being typed
    return;
  }
  const MoveDirection dir = directionOf(s.navigateAction->readValue<vec2>());
  const double now = time::realNow();
  if (dir == MoveDirection::None) {
    // Pressed and let go before this frame read it: one step all the same.
    if (tapped != MoveDirection::None && s.heldMove == MoveDirection::None) moveSelection(s, tapped);
    s.heldMove = MoveDirection::None;
  } else if (dir != s.heldMove) {
    s.heldMove = dir;
    // The first step comes at once, and the repeats only after the delay: with a delay of 0.5 and
    // a rate of 0.1, at about 0, 0.5 and 0.6 seconds.
    s.nextRepeat = now + es->repeatDelay;
    moveSelection(s, dir);
  } else if (now >= s.nextRepeat) {
    // Counted from now, not from the time that was due, so a long frame yields one step and no
    // burst to catch up.
    s.nextRepeat = now + std::max(es->repeatRate, 0.01f);
    moveSelection(s, dir);
  }
  if (s.nextAction && s.nextAction->wasPressedThisFrame()) {
    const bool shift = input::controlValue("<Keyboard>/leftShift") > 0.5f || input::controlValue("<Keyboard>/rightShift") > 0.5f;
    cycleSelection(s, shift);
  }
  if (s.submitAction && s.submitAction->wasPressedThisFrame()) submit();
  if (s.cancelAction && s.cancelAction->wasPressedThisFrame()) cancel();
}

}  // namespace eng::ui::detail
