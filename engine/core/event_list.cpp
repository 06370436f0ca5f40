/*
 * Builds and runs the bindings and listeners of an event list. resolveBinding (for level data) and
 * bind (for code) look an operation up in the registry, fit the constant to its argument with
 * fitArg and store the operation's function in a Binding. invoke then calls the stored functions,
 * bindings first and listeners after them, checking before each call that the objects involved are
 * still there.
 */
#include "engine/core/event_list.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace eng {

// The names carry their article because they are dropped straight into messages such as "takes an
// int, not a string".
std::string_view argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
  }
  return "?";
}

namespace {

// Fits a constant to what the operation takes: ints widen to floats, whole floats narrow to ints.
bool fitArg(const Operation& op, OpValue& v, std::string& why, std::string& note) {
  if (op.arg == ArgKind::None) {
    if (v.kind != ArgKind::None) note = eng::format("operation '{0}' takes no argument; the argument is ignored", op.name);
    v = OpValue{};
    return true;
  }
  if (v.kind == ArgKind::None) {
    why = eng::format("operation '{0}' takes {1}, but the binding gives none", op.name, argKindName(op.arg));
    return false;
  }
  if (v.kind == op.arg) return true;
  if (op.arg == ArgKind::Float && v.kind == ArgKind::Int) {
    v.f = static_cast<float>(v.i);
    v.kind = ArgKind::Float;
    return true;
  }
  // 3.0 becomes 3, while 3.5 falls through to the error. 2147483520 is the largest float below
  // 2^31, so whatever passes this test fits an int32 and the cast is defined.
  if (op.arg == ArgKind::Int && v.kind == ArgKind::Float && std::trunc(v.f) == v.f &&
      std::abs(v.f) < 2147483520.f) {
    v.i = static_cast<std::int32_t>(v.f);
    v.kind = ArgKind::Int;
    return true;
  }
  why = eng::format("operation '{0}' takes {1}, not {2}", op.name, argKindName(op.arg), argKindName(v.kind));
  return false;
}

}  // namespace

namespace detail {

// An empty componentType means an operation on the object itself; otherwise the component is found
// first and the operation must suit it. The caller's arg stays untouched, as fitArg works on a
// copy.
std::optional<EventList::Binding> resolveBinding(GameObject& target, std::string_view targetLabel,
                                                 std::string_view componentType, std::string_view opName,
                                                 const OpValue& arg, std::string& why, std::string& note) {
  const Operation* op = nullptr;
  Component* comp = nullptr;
  if (componentType.empty()) {
    op = registry().findObjectOp(opName);
    if (!op) {
      why = registry().hasOpNamed(opName)
                ? eng::format("operation '{0}' belongs to a component; name it with \"component\"", opName)
                : eng::format("unknown operation '{0}'", opName);
      return std::nullopt;
    }
  } else {
    comp = findComponentNamed(target, targetLabel, componentType, why);
    if (!comp) return std::nullopt;
    op = registry().findOp(opName, *comp);
    if (!op) {
      why = eng::format("{0} has no operation '{1}'", componentType, opName);
      return std::nullopt;
    }
  }
  OpValue v = arg;
  if (!fitArg(*op, v, why, note)) return std::nullopt;
  EventList::Binding b;
  b.target = Ref<GameObject>(&target);
  b.component = Ref<Component>(comp);
  // Kept apart from the Ref so that invoke can tell a component that has gone (skip the binding)
  // from an object operation, which never had one.
  b.onComponent = comp != nullptr;
  b.op = op->name;
  b.arg = std::move(v);
  b.call = op->call;
  return b;
}

}  // namespace detail

// Takes the component directly instead of by type name, and logs the failure that resolveBinding
// would hand back in why.
bool EventList::bind(GameObject& target, Component* component, std::string_view opName, OpValue arg) {
  const Operation* op = component ? registry().findOp(opName, *component) : registry().findObjectOp(opName);
  std::string why, note;
  if (!op) {
    log::error("EventList.bind: no operation '{0}' for {1}", opName,
               component ? std::string(component->typeName()) : std::string("an object"));
    return false;
  }
  if (!fitArg(*op, arg, why, note)) {
    log::error("EventList.bind: {0}", why);
    return false;
  }
  if (!note.empty()) log::warning("EventList.bind: {0}", note);
  Binding b;
  b.target = Ref<GameObject>(&target);
  b.component = Ref<Component>(component);
  b.onComponent = component != nullptr;
  b.op = op->name;
  b.arg = std::move(arg);
  b.call = op->call;
  bindings_.push_back(std::move(b));
  return true;
}

void EventList::invoke() {
  // Snapshots: a call may add or remove bindings and listeners, or destroy their objects.
  const std::vector<Binding> bindings = bindings_;
  for (const Binding& b : bindings) {
    GameObject* g = b.target.get();
    // Checked at each turn, not once up front, because an earlier binding may have destroyed this
    // target.
    if (!g || g->isMarkedForDestroy()) continue;
    Component* c = nullptr;
    if (b.onComponent) {
      c = b.component.get();
      if (!c || c->isMarkedForDestroy()) continue;
    }
    try {
      b.call(*g, c, b.arg);
    } catch (const std::exception& e) {
      Engine::reportException(c ? c->path() : g->path(), ("event list op " + b.op).c_str(), e.what());
      // Ends the whole invoke: the remaining bindings and all listeners are skipped.
      return;
    } catch (...) {
      Engine::reportException(c ? c->path() : g->path(), ("event list op " + b.op).c_str(), "unknown exception");
      return;
    }
  }
  // Runs after the bindings, so owners they freed are dropped too. The owned flag protects
  // listeners registered without an owner, whose Ref is none from the start.
  std::erase_if(listeners_, [](const Listener& l) { return l.owned && !l.owner; });
  // Taken only now, so a listener added by a binding above runs in this same invoke, while one
  // added by another listener waits for the next.
  const std::vector<Listener> listeners = listeners_;
  for (const Listener& l : listeners) {
    if (l.owned) {
      GameObject* o = l.owner.get();
      if (!o || o->isMarkedForDestroy()) continue;
    }
    if (!l.fn) continue;
    try {
      l.fn();
    } catch (const std::exception& e) {
      GameObject* o = l.owner.get();
      Engine::reportException(o ? o->path() : std::string("event list"), "event list listener", e.what());
      return;
    } catch (...) {
      GameObject* o = l.owner.get();
      Engine::reportException(o ? o->path() : std::string("event list"), "event list listener", "unknown exception");
      return;
    }
  }
}

ListenerId EventList::addListener(Ref<GameObject> owner, std::function<void()> fn) {
  const ListenerId id = nextId_++;
  // Must be read before owner is moved from in the next statement.
  const bool owned = static_cast<bool>(owner);
  listeners_.push_back({id, std::move(owner), owned, std::move(fn)});
  return id;
}

void EventList::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void EventList::removeAllListeners() { listeners_.clear(); }

}  // namespace eng
