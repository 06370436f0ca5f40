/*
 * Tells whether an event's receiver can still be called, and names it in the log when its handler
 * throws.
 */
#include "engine/core/event.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"

namespace eng::detail {

bool ReceiverLife::alive() const {
  if (!tracked) return true;
  // The slot check comes first: once it fails, object may point to freed memory.
  return slots().valid(slot, generation) && !object->isMarkedForDestroy();
}

void reportHandlerException(const ReceiverLife& life, const char* what) {
  std::string where = "event handler";
  if (life.tracked && slots().valid(life.slot, life.generation)) {
    if (auto* c = dynamic_cast<const Component*>(life.object)) where = c->path();
    else if (auto* g = dynamic_cast<const GameObject*>(life.object)) where = g->path();
  }
  Engine::reportException(where, "event raise", what);
}

}  // namespace eng::detail
