#pragma once
// Receivers of animation events, by name. A clip event calls, on each live component of the animator's
// object, the receiver registered under the event's name for that component's class (or a base of it):
//
//   anim::registerEvent<CharacterAnimationEventHandler>("ShowSyringe", &CharacterAnimationEventHandler::ShowSyringe);
//   anim::registerEvent<CharacterAnimationEventHandler>("ShowMelee", &CharacterAnimationEventHandler::ShowMelee);  // (int)
//
// A receiver takes nothing, or one int, float or std::string, which is the event's intArg, floatArg or
// stringArg. Register at start-up, like the other registries; registering a name again for the same class
// replaces the receiver.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/anim/clip.hpp"
#include "engine/core/object.hpp"

namespace eng::anim {

struct EventReceiver {
  std::string name;
  std::type_index owner = typeid(void);
  std::function<bool(const Component&)> accepts;
  std::function<void(Component&, const ClipEvent&)> call;
};

void addEventReceiver(EventReceiver receiver);
bool hasEventReceiver(std::string_view name);
// Calls the receivers on the live components of `target`; returns how many ran. An exception from a
// receiver is logged with the component's path and the next component still gets the event.
int dispatchEvent(GameObject& target, const ClipEvent& event);

namespace detail {
template <class M> struct MethodTraits;
template <class C, class R> struct MethodTraits<R (C::*)()> { using Arg = void; };
template <class C, class R> struct MethodTraits<R (C::*)() const> { using Arg = void; };
template <class C, class R, class A> struct MethodTraits<R (C::*)(A)> { using Arg = std::remove_cvref_t<A>; };
template <class C, class R, class A> struct MethodTraits<R (C::*)(A) const> { using Arg = std::remove_cvref_t<A>; };
}  // namespace detail

template <class T, class M>
void registerEvent(std::string_view name, M method) {
  static_assert(std::is_member_function_pointer_v<M>, "registerEvent<T>: pass &T::Method");
  static_assert(std::is_polymorphic_v<T>, "registerEvent<T>: T is a component class or interface");
  using Arg = typename detail::MethodTraits<M>::Arg;
  static_assert(std::is_void_v<Arg> || std::is_same_v<Arg, int> || std::is_same_v<Arg, float> ||
                    std::is_same_v<Arg, std::string>,
                "registerEvent<T>: the receiver takes nothing, or one int, float or std::string");
  EventReceiver r;
  r.name = std::string(name);
  r.owner = typeid(T);
  r.accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  r.call = [method](Component& c, const ClipEvent& e) {
    auto* t = dynamic_cast<T*>(&c);
    if (!t) return;
    if constexpr (std::is_void_v<Arg>) std::invoke(method, *t);
    else if constexpr (std::is_same_v<Arg, int>) std::invoke(method, *t, static_cast<int>(e.intArg));
    else if constexpr (std::is_same_v<Arg, float>) std::invoke(method, *t, e.floatArg);
    else std::invoke(method, *t, e.stringArg);
  };
  addEventReceiver(std::move(r));
}

}  // namespace eng::anim
