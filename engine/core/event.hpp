#pragma once
// Multicast events of comparable delegates. Raises call a snapshot in subscription order; a handler added
// during a raise runs from the next one; one removed during a raise still runs unless its receiver is
// destroyed or marked. An exception from a handler is logged and ends that raise.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/handle.hpp"

namespace eng {

namespace detail {
struct DelegateKey {
  const void* receiver = nullptr;
  const std::type_info* type = nullptr;
  std::array<unsigned char, 32> fn{};
  bool operator==(const DelegateKey& o) const {
    return receiver == o.receiver && (type == o.type || (type && o.type && *type == *o.type)) && fn == o.fn;
  }
};
template <class F>
DelegateKey makeKey(const void* receiver, F f) {
  static_assert(sizeof(F) <= 32, "member pointer too large");
  DelegateKey k;
  k.receiver = receiver;
  k.type = &typeid(F);
  std::memcpy(k.fn.data(), &f, sizeof(F));
  return k;
}
// Liveness of a receiver: Object-derived receivers are checked through their slot.
struct ReceiverLife {
  std::uint32_t slot = 0, generation = 0;
  const Object* object = nullptr;
  bool tracked = false;
  bool alive() const;
};
template <class R>
ReceiverLife lifeOf(R& r) {
  ReceiverLife l;
  if constexpr (std::is_polymorphic_v<R>) {
    if (const Object* o = detail::objectOfAny(&r)) {
      l.slot = o->slot();
      l.generation = o->generation();
      l.object = o;
      l.tracked = true;
    }
  }
  return l;
}
void reportHandlerException(const ReceiverLife& life, const char* what);
}  // namespace detail

template <class... A>
class Event {
 public:
  template <class R>
  void subscribe(R& receiver, void (R::*fn)(A...)) {
    list()->push_back({detail::makeKey(&receiver, fn), detail::lifeOf(receiver),
                       [r = &receiver, fn](A... args) { (r->*fn)(args...); }});
  }
  template <class R>
  void unsubscribe(R& receiver, void (R::*fn)(A...)) {
    removeLast(detail::makeKey(&receiver, fn));
  }
  void subscribe(void (*fn)(A...)) {
    list()->push_back({detail::makeKey(nullptr, fn), {}, [fn](A... args) { fn(args...); }});
  }
  void unsubscribe(void (*fn)(A...)) { removeLast(detail::makeKey(nullptr, fn)); }

  void raise(A... args) const {
    if (!entries_ || entries_->items.empty()) return;
    auto snapshot = entries_;   // shares the list; copy-on-write below keeps it stable
    ++snapshot->raising;
    struct Guard {
      Entries* e;
      ~Guard() { --e->raising; }
    } guard{snapshot.get()};
    for (std::size_t i = 0; i < snapshot->items.size(); ++i) {
      const Entry& e = snapshot->items[i];
      if (e.life.tracked && !e.life.alive()) continue;
      try {
        e.call(args...);
      } catch (const std::exception& ex) {
        detail::reportHandlerException(e.life, ex.what());
        return;
      } catch (...) {
        detail::reportHandlerException(e.life, "unknown exception");
        return;
      }
    }
  }
  void operator()(A... args) const { raise(args...); }
  std::size_t count() const { return entries_ ? entries_->items.size() : 0; }
  void clear() { entries_.reset(); }

 private:
  struct Entry {
    detail::DelegateKey key;
    detail::ReceiverLife life;
    std::function<void(A...)> call;
  };
  struct Entries {
    std::vector<Entry> items;
    int raising = 0;
  };
  // Copy-on-write: a change during a raise makes a new list, so the raise keeps its snapshot.
  std::vector<Entry>* list() {
    if (!entries_) entries_ = std::make_shared<Entries>();
    if (entries_->raising > 0 || entries_.use_count() > 1) {
      auto copy = std::make_shared<Entries>();
      copy->items = entries_->items;
      entries_ = std::move(copy);
    }
    return &entries_->items;
  }
  void removeLast(const detail::DelegateKey& k) {
    if (!entries_) return;
    auto& items = entries_->items;
    for (std::size_t i = items.size(); i-- > 0;) {
      if (items[i].key == k) {
        auto* l = list();
        l->erase(l->begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }
  mutable std::shared_ptr<Entries> entries_;
};

}  // namespace eng
