#pragma once
// Event lists bound in level data: "when this happens, call that operation on that object". Bindings are
// resolved once at load against the operation registry; nothing is looked up by name when they run.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/handle.hpp"

namespace eng {

class Component;
class GameObject;

// The constant a binding may pass to its operation.
enum class ArgKind { None, Bool, Int, Float, String };
std::string_view argKindName(ArgKind);

struct OpValue {
  ArgKind kind = ArgKind::None;
  bool b = false;
  std::int32_t i = 0;
  float f = 0.f;
  std::string s;
};

// A bindable operation, as the registry keeps it. Object operations have no `accepts`.
struct Operation {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::string ownerName;                         // the component type (or "GameObject") it belongs to
  std::type_index owner = typeid(void);
  std::function<bool(const Component&)> accepts; // null for object operations
  std::function<void(GameObject&, Component*, const OpValue&)> call;
  bool onObject() const { return !accepts; }
};

using ListenerId = std::uint64_t;

class EventList {
 public:
  struct Binding {
    Ref<GameObject> target;
    Ref<Component> component;   // none for object operations
    bool onComponent = false;
    std::string op;             // for log lines
    OpValue arg;
    std::function<void(GameObject&, Component*, const OpValue&)> call;
  };

  // Bindings in order, then runtime listeners. Bindings whose target is gone and listeners whose owner is
  // gone are skipped. An exception ends the list and is logged with the target's path.
  void invoke();

  // A listener with a none owner runs for as long as it stays registered.
  ListenerId addListener(Ref<GameObject> owner, std::function<void()> fn);
  void removeListener(ListenerId id);
  void removeAllListeners();

  void addBinding(Binding b) { bindings_.push_back(std::move(b)); }
  // Binds an operation from the registry in code; false (and a log line) if it does not apply.
  bool bind(GameObject& target, Component* component, std::string_view op, OpValue arg = {});
  void clearBindings() { bindings_.clear(); }
  const std::vector<Binding>& bindings() const { return bindings_; }
  std::size_t bindingCount() const { return bindings_.size(); }
  std::size_t listenerCount() const { return listeners_.size(); }

 private:
  struct Listener {
    ListenerId id;
    Ref<GameObject> owner;
    bool owned;
    std::function<void()> fn;
  };
  std::vector<Binding> bindings_;
  std::vector<Listener> listeners_;
  ListenerId nextId_ = 1;
};

namespace detail {
// Resolves a binding on a found target object against the registry. Null with `why` when the component
// or operation is missing or the argument does not fit; `note` carries a warning (an ignored argument).
std::optional<EventList::Binding> resolveBinding(GameObject& target, std::string_view targetLabel,
                                                 std::string_view componentType, std::string_view op,
                                                 const OpValue& arg, std::string& why, std::string& note);
}  // namespace detail

}  // namespace eng
