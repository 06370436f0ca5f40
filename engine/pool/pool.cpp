/*
 * Recycles instances of templates. spawn takes a kept instance or creates one, poses it, clears
 * its old tasks and tweens, runs the reset hooks and activates it; despawn deactivates it and
 * parks it under an inactive root in the persistent scene. Each instance has a Record whose live
 * flag and generation tell one life from the next. The state belongs to one engine and is rebuilt
 * when the current engine changes.
 */
#include "engine/pool/pool.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/scene/template.hpp"
#include "engine/tween/tween.hpp"

namespace eng {

namespace {

struct Record {
  const Template* source = nullptr;
  std::uint32_t generation = 0;
  bool live = false;
  CancelToken timed;
  Ref<GameObject> object;
};

struct PoolState {
  Engine* engine = nullptr;
  Ref<GameObject> root;
  std::unordered_map<ObjectId, Record> records;   // keyed by id, never by address
  // Keyed by the template's address, so a template must stay in place while its instances are in
  // use.
  std::unordered_map<const Template*, std::vector<Ref<GameObject>>> kept;
};

// Reset hooks outlive engines: services add them once, by name.
std::unordered_map<std::string, std::function<void(GameObject&)>>& resetHooks() {
  static std::unordered_map<std::string, std::function<void(GameObject&)>> h;
  return h;
}

std::unique_ptr<PoolState> g_state;

PoolState& state() {
  Engine* e = Engine::current();
  if (!g_state || g_state->engine != e) {
    g_state = std::make_unique<PoolState>();
    g_state->engine = e;
  }
  return *g_state;
}

GameObject& poolRoot(PoolState& s) {
  // The root can be destroyed like any object, so a dead or dying one is replaced.
  if (GameObject* r = s.root.get(); r && !r->isMarkedForDestroy()) return *r;
  Engine& e = *s.engine;
  GameObject& r = e.createObject("Pool", &e.persistentScene());
  r.setActive(false);
  s.root = Ref<GameObject>(r);
  return r;
}

GameObject& create(PoolState& s, const Template& t) {
  // Built inactive under the inactive root, so nothing wakes before spawn has posed it.
  GameObject& g = instantiateInactive(t, &poolRoot(s).transform());
  Record rec;
  rec.source = &t;
  rec.object = Ref<GameObject>(g);
  s.records[g.id()] = rec;
  return g;
}

GameObject& take(PoolState& s, const Template& t) {
  auto& list = s.kept[&t];
  while (!list.empty()) {
    Ref<GameObject> r = list.back();
    list.pop_back();
    // Kept instances may have been destroyed meanwhile; those are dropped and the next is tried.
    if (GameObject* g = r.get(); g && !g->isMarkedForDestroy()) return *g;
  }
  return create(s, t);
}

Task timedDespawn(Ref<GameObject> target, std::uint32_t generation, float lifetime) {
  co_await delay(lifetime);
  GameObject* g = target.get();
  if (!g || !g_state) co_return;
  auto it = g_state->records.find(g->id());
  // Say an instance with a 5 s timer is despawned at 2 s and spawned again at 3 s: the timer holds
  // generation 1, the record says 2, and the new life goes on.
  if (it == g_state->records.end() || !it->second.live || it->second.generation != generation) co_return;
  pool::despawn(*g);
}

}  // namespace

namespace pool {

GameObject& spawn(const Template& t, vec3 pos, quat rot, Transform* parent) {
  PoolState& s = state();
  GameObject& g = take(s, t);
  // Inserting into an unordered_map leaves references valid, so rec survives hooks that spawn more
  // instances.
  Record& rec = s.records[g.id()];
  // Pose and parent first: the instance wakes where it belongs.
  if (parent) {
    g.transform().setParent(parent, false);
  } else {
    g.transform().setParent(nullptr, false);
    // Without a parent it must leave the persistent scene, where the pool root keeps it.
    s.engine->moveToScene(g, s.engine->activeScene());
  }
  g.transform().setPosition(pos);
  g.transform().setRotation(rot);
  // Reset what the engine owns, so a recycled instance keeps nothing of its last life.
  rec.timed.cancel();
  rec.timed = CancelToken();
  s.engine->stopTasksInSubtree(g);
  tween::killAllInChildren(g);
  for (auto& [name, hook] : resetHooks()) hook(g);
  // Updated before activation, so code that runs on waking already sees the new life.
  ++rec.generation;
  rec.live = true;
  g.setActive(true);
  return g;
}

GameObject& spawnTimed(const Template& t, vec3 pos, quat rot, float lifetime, Transform* parent) {
  GameObject& g = spawn(t, pos, rot, parent);
  PoolState& s = state();
  Record& rec = s.records[g.id()];
  // Handed to the pool root, not the instance: despawn stops the instance's tasks, and this task
  // is what calls it.
  runTask(timedDespawn(Ref<GameObject>(g), rec.generation, lifetime), poolRoot(s), rec.timed);
  return g;
}

void despawn(GameObject& g) {
  PoolState& s = state();
  auto it = s.records.find(g.id());
  if (it == s.records.end()) {
    destroy(g);
    return;
  }
  Record& rec = it->second;
  if (!rec.live) {
    log::warning("pool: '{0}' is already in the pool", g.path());
    return;
  }
  // Cleared before deactivation, so a disable handler that calls despawn again gets the warning,
  // not a second entry in kept.
  rec.live = false;
  rec.timed.cancel();
  g.setActive(false);
  tween::killAllInChildren(g);
  s.engine->stopTasksInSubtree(g);
  g.transform().setParent(&poolRoot(s).transform(), true);
  s.kept[rec.source].push_back(Ref<GameObject>(g));
}

bool isPooled(const GameObject& g) { return g_state && g_state->records.count(g.id()) > 0; }

bool isLive(const GameObject& g) {
  if (!g_state) return false;
  auto it = g_state->records.find(g.id());
  return it != g_state->records.end() && it->second.live;
}

std::uint32_t spawnGeneration(const GameObject& g) {
  if (!g_state) return 0;
  auto it = g_state->records.find(g.id());
  return it == g_state->records.end() ? 0 : it->second.generation;
}

void prewarm(const Template& t, int count) {
  PoolState& s = state();
  // Adds to what is already kept: prewarming 5 twice leaves 10.
  for (int i = 0; i < count; ++i) s.kept[&t].push_back(Ref<GameObject>(create(s, t)));
}

Stats stats(const Template& t) {
  Stats st;
  if (!g_state) return st;
  for (auto& [id, rec] : g_state->records) {
    // Records of destroyed instances stay in the map, so dead references are skipped.
    if (rec.source != &t || !rec.object) continue;
    if (rec.live) ++st.live;
    else ++st.kept;
  }
  return st;
}

// Hooks run in no fixed order, so none may rely on another.
void addResetHook(std::string name, std::function<void(GameObject&)> hook) { resetHooks()[name] = std::move(hook); }

}  // namespace pool

void installPool(Engine& e) {
  // state() compares engine addresses, so an explicit reset is needed in case a new engine reuses
  // an old one's address.
  g_state.reset();
  state();
  (void)e;
}

void shutdownPool() { g_state.reset(); }

}  // namespace eng
