/*
 * Keeps track of the current event system and the object selected in it, and answers what a
 * pointer is over. onEnable and onDisable maintain a shared list in the order of enabling, which
 * current() searches from the back for a live entry. A change of selection goes through
 * setSelected, which tells the old and the new object; start uses it too. Without the shared state
 * the lookups give null and registration does nothing.
 */
#include "engine/ui/event_system.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

EventSystem* EventSystem::current() {
  detail::State* s = detail::state();
  if (!s) return nullptr;
  for (std::size_t i = s->eventSystems.size(); i-- > 0;)
    if (s->eventSystems[i]->isLive()) return s->eventSystems[i];
  return nullptr;
}

GameObject* EventSystem::selected() const {
  GameObject* g = selected_.get();
  return g && !g->isMarkedForDestroy() ? g : nullptr;
}

void EventSystem::setSelected(GameObject* g) {
  if (selecting_) {
    log::debug("EventSystem.setSelected: ignored during another selection change");
    return;
  }
  // An old object already marked for destruction reads as null here, so it gets no onDeselect.
  GameObject* old = selected();
  if (old == g) return;
  selecting_ = true;
  UiEvent e{this};
  // Replaced before the handlers run, so onDeselect already finds the new object selected; a
  // setSelected call from either handler is dropped by the flag.
  selected_ = Ref<GameObject>(g);
  if (old) detail::execute<IDeselect>(old, "onDeselect", [&](IDeselect& h) { h.onDeselect(e); });
  if (g) detail::execute<ISelect>(g, "onSelect", [&](ISelect& h) { h.onSelect(e); });
  selecting_ = false;
  if (detail::State* s = detail::state()) s->layoutDirty = true;
}

GameObject* EventSystem::pointerTarget(int pointerId) const {
  detail::State* s = detail::state();
  if (!s) return nullptr;
  auto it = s->pointers.find(pointerId);
  if (it == s->pointers.end() || !it->second.known) return nullptr;
  return detail::raycastIn(*s, it->second.pos);
}

bool EventSystem::pointerOverBlockingUi(int pointerId) const { return pointerTarget(pointerId) != nullptr; }

void EventSystem::onEnable() {
  detail::State* s = detail::state();
  if (!s) return;
  // Removing first prevents a duplicate entry and moves a re-enabled system to the back, which
  // makes it current.
  detail::removeFrom(s->eventSystems, this);
  s->eventSystems.push_back(this);
  int live = 0;
  for (EventSystem* e : s->eventSystems) live += e->isLive() ? 1 : 0;
  if (live > 1)
    log::warnOnce("ui.eventSystems", "UI: more than one event system is live; '{0}' is current", gameObject().path());
}

void EventSystem::onDisable() {
  if (detail::State* s = detail::state()) detail::removeFrom(s->eventSystems, this);
}

void EventSystem::start() {
  if (GameObject* g = firstSelected.get(); g && !selected()) setSelected(g);
}

void EventSystem::describe(Fields<EventSystem>& f) {
  f.field("firstSelected", &EventSystem::firstSelected);
  f.field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
  f.field("dragThreshold", &EventSystem::dragThreshold).min(0);
  f.field("repeatDelay", &EventSystem::repeatDelay).min(0);
  f.field("repeatRate", &EventSystem::repeatRate).greater(0);
}

}  // namespace eng::ui
