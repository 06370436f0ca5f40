#pragma once
// Weak, generation-checked handles. Every object and component owns a slot; freeing it bumps the
// slot's generation, so every Ref to it reads none from then on, even after the slot is reused.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace eng {

using ObjectId = std::uint64_t;   // unique for the run and never reused
class Object;
class Transform;

namespace detail {
class SlotTable {
 public:
  struct Entry {
    std::uint32_t generation = 1;
    Object* object = nullptr;
  };
  // Returns the slot index; index 0 is never handed out, so a zeroed Ref is none.
  std::uint32_t acquire(Object* o);
  void release(std::uint32_t slot);
  bool valid(std::uint32_t slot, std::uint32_t generation) const {
    return slot != 0 && slot < entries_.size() && entries_[slot].generation == generation &&
           entries_[slot].object != nullptr;
  }
  std::uint32_t generation(std::uint32_t slot) const { return entries_[slot].generation; }
  std::size_t liveCount() const { return entries_.size() - 1 - free_.size(); }

 private:
  std::vector<Entry> entries_ = std::vector<Entry>(1);
  std::vector<std::uint32_t> free_;
};
SlotTable& slots();
}  // namespace detail

// Base of GameObject and Component: identity and the handle slot.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  std::uint32_t slot() const { return slot_; }
  std::uint32_t generation() const { return generation_; }
  // Marked by destroy(): no more callbacks; freed at the end of the frame.
  bool isMarkedForDestroy() const { return marked_; }

 private:
  friend class Engine;
  friend class GameObject;
  ObjectId id_;
  std::uint32_t slot_;
  std::uint32_t generation_;

 protected:
  bool marked_ = false;
};

namespace detail {
const Object* objectOf(const Object* o);
const Object* objectOf(const Transform* t);
template <class T>
const Object* objectOfAny(const T* p) {
  if constexpr (std::is_base_of_v<Object, T> || std::is_same_v<T, Transform>) {
    return objectOf(p);
  } else {
    return dynamic_cast<const Object*>(p);   // an interface implemented by a component
  }
}
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { assign(p); }
  Ref(T& p) { assign(&p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  Ref(const Ref<U>& o) : ptr_(o.unsafePtr()), slot_(o.slotIndex()), gen_(o.slotGeneration()) {}

  T* get() const { return ptr_ && detail::slots().valid(slot_, gen_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = Ref(); }
  // Same referent (identity), whether or not it still lives.
  bool operator==(const Ref& o) const { return slot_ == o.slot_ && gen_ == o.gen_ && ptr_ == o.ptr_; }
  bool operator==(const T* p) const { return get() == p; }

  T* unsafePtr() const { return ptr_; }
  std::uint32_t slotIndex() const { return slot_; }
  std::uint32_t slotGeneration() const { return gen_; }

 private:
  void assign(T* p) {
    if (!p) return;
    const Object* o = detail::objectOfAny(p);
    if (!o) return;
    ptr_ = p;
    slot_ = o->slot();
    gen_ = o->generation();
  }
  T* ptr_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t gen_ = 0;
};

}  // namespace eng
