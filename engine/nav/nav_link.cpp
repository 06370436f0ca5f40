/*
 * Forwards the lifecycle events of links and blockers to the engine's NavSystem, which keeps the
 * lists and switches polygon flags; no code here touches the mesh itself.
 */
#include "engine/nav/nav_link.hpp"

#include "engine/core/fields.hpp"
#include "engine/nav/internal/nav_system.hpp"

namespace eng {

// ---------------- NavLink ----------------

void NavLink::describe(Fields<NavLink>& f) {
  f.field("start", &NavLink::start);
  f.field("end", &NavLink::end);
  f.field("radius", &NavLink::radius).greater(0);
  f.field("bidirectional", &NavLink::bidirectional);
}

// Enabling goes through current(), which installs the navigation system if the engine has none
// yet. Disabling and destroying use existing(), so tearing a scene down never creates a system.
void NavLink::onEnable() {
  if (NavSystem* s = NavSystem::current()) s->linkEnabled(*this);
}

void NavLink::onDisable() {
  if (NavSystem* s = NavSystem::existing()) s->linkDisabled(*this);
}

void NavLink::onDestroy() {
  if (NavSystem* s = NavSystem::existing()) s->linkDestroyed(*this);
}

bool NavLink::isOpen() const {
  const NavSystem* s = registered_ ? NavSystem::existing() : nullptr;
  return s && isLive() && s->linkInMesh(*this);
}

// The fallback to this object's own position serves callers of this getter only: the mesh rebuild
// leaves out a link that lacks either transform.
vec3 NavLink::startPosition() const {
  const Transform* t = start.get();
  return t ? t->position() : transform().position();
}

vec3 NavLink::endPosition() const {
  const Transform* t = end.get();
  return t ? t->position() : transform().position();
}

// ---------------- NavBlocker ----------------

void NavBlocker::describe(Fields<NavBlocker>& f) {
  f.field("size", &NavBlocker::size).min(0);
  f.field("center", &NavBlocker::center);
}

void NavBlocker::onEnable() {
  if (NavSystem* s = NavSystem::current()) s->blockerChanged(*this, true);
}

void NavBlocker::onDisable() {
  if (NavSystem* s = NavSystem::existing()) s->blockerChanged(*this, false);
}

void NavBlocker::onDestroy() {
  if (NavSystem* s = NavSystem::existing()) s->blockerDestroyed(*this);
}

}  // namespace eng
