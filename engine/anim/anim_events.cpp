#include "engine/anim/anim_events.hpp"

#include <map>
#include <mutex>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng::anim {

namespace {

struct Table {
  std::mutex mutex;
  std::map<std::string, std::vector<EventReceiver>, std::less<>> byName;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

void addEventReceiver(EventReceiver receiver) {
  if (receiver.name.empty() || !receiver.accepts || !receiver.call) return;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto& list = t.byName[receiver.name];
  for (EventReceiver& existing : list) {
    if (existing.owner == receiver.owner) {
      existing = std::move(receiver);
      return;
    }
  }
  list.push_back(std::move(receiver));
}

bool hasEventReceiver(std::string_view name) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.byName.find(name) != t.byName.end();
}

int dispatchEvent(GameObject& target, const ClipEvent& event) {
  // Copy the receivers out: a receiver may register others, and the lock must not be held while game
  // code runs.
  std::vector<EventReceiver> receivers;
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(event.name);
    if (it == t.byName.end()) return 0;
    receivers = it->second;
  }
  // A receiver may add or destroy components; walk a snapshot of weak handles.
  std::vector<Ref<Component>> components;
  components.reserve(target.components().size());
  for (const auto& c : target.components()) components.emplace_back(c.get());
  Engine* engine = Engine::current();
  int calls = 0;
  for (const Ref<Component>& ref : components) {
    Component* c = ref.get();
    if (!c || !c->isLive()) continue;
    for (const EventReceiver& r : receivers) {
      if (!r.accepts(*c)) continue;
      ++calls;
      if (engine) engine->guarded(*c, "animation event", [&] { r.call(*c, event); });
      else r.call(*c, event);
      break;
    }
  }
  return calls;
}

}  // namespace eng::anim
