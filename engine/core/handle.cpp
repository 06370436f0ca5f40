/*
 * Gives each Object a slot and a generation when it is constructed and retires the pair when it is
 * destroyed, which is how a Ref can tell that its target is gone.
 */
#include "engine/core/handle.hpp"

#include "engine/core/object.hpp"

namespace eng {
namespace detail {

std::uint32_t SlotTable::acquire(Object* o) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({});
  }
  entries_[slot].object = o;
  return slot;
}

void SlotTable::release(std::uint32_t slot) {
  // A second release of the same slot stops here; otherwise free_ would hold it twice and
  // acquire() would give two live objects one slot.
  if (slot == 0 || slot >= entries_.size() || !entries_[slot].object) return;
  entries_[slot].object = nullptr;
  ++entries_[slot].generation;
  free_.push_back(slot);
}

SlotTable& slots() {
  static SlotTable t;
  return t;
}

const Object* objectOf(const Object* o) { return o; }
const Object* objectOf(const Transform* t) { return t ? &t->gameObject() : nullptr; }

}  // namespace detail

namespace {
ObjectId nextObjectId() {
  static ObjectId next = 0;
  return ++next;
}
}  // namespace

Object::Object() : id_(nextObjectId()) {
  slot_ = detail::slots().acquire(this);
  generation_ = detail::slots().generation(slot_);
}

Object::~Object() { detail::slots().release(slot_); }

}  // namespace eng
