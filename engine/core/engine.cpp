/*
 * Runs the life of scenes, objects and components: frame() moves the clock, then drives start,
 * update, routines, phase hooks, lateUpdate, fixed steps and end-of-frame work in a set order. New
 * components wait in pending_ until mergePending() sorts them into all_ and unstarted_, the lists
 * the passes walk. Destruction is staged: destroy() marks and queues, flushDestroyed() runs the
 * hooks, and freeQueued() purges the pass lists before deleting. The free functions and the time
 * namespace act on g_current, which the constructor sets.
 */
#include "engine/core/engine.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/component_type.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"

namespace eng {

namespace {
Engine* g_current = nullptr;

// Execution order, then creation sequence.
bool passOrder(const Component* a, const Component* b) {
  if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
  return a->sequence() < b->sequence();
}
}  // namespace

Engine::Engine(EngineConfig cfg) : config_(cfg) {
  // Engines nest: the constructor hides the engine that was current, and the destructor brings it
  // back.
  previous_ = g_current;
  g_current = this;
  fixedDt_ = cfg.fixedDt > 0 && std::isfinite(cfg.fixedDt) ? cfg.fixedDt : 1.f / 60.f;
  if (config_.maxFixedSteps < 1) config_.maxFixedSteps = 1;
  // Created first so that it sits at the front of scenes_, which the destructor unloads from the
  // back.
  auto& p = createScene("DontDestroyOnLoad");
  p.persistent_ = true;
  persistent_ = &p;
  active_ = &createScene("Untitled");
}

Engine::~Engine() {
  // Scenes go in reverse load order; the persistent scene last.
  while (!scenes_.empty()) {
    Scene* s = scenes_.back().get();
    // This takes the scene out of scenes_, which is what ends the loop.
    unloadScene(*s);
    freeQueued();
  }
  for (auto& st : std::vector<std::shared_ptr<detail::CoState>>(waiting_)) stopState(st);
  for (auto& st : std::vector<std::shared_ptr<detail::CoState>>(endOfFrame_)) stopState(st);
  waiting_.clear();
  endOfFrame_.clear();
  deadScenes_.clear();
  hooks_.clear();
  if (g_current == this) g_current = previous_;
}

Engine* Engine::current() { return g_current; }

// ---------------- objects ----------------

GameObject& Engine::createObject(std::string name, Scene* scene, bool startInactive) {
  Scene& sc = scene ? *scene : *active_;
  auto* g = new GameObject(std::move(name), sc);
  sc.roots_.push_back(g);
  ++objectCount_;
  if (startInactive) {
    // No hooks run, and activateSubtree() passes over the object, until wakeBatch() clears this
    // flag.
    g->building_ = true;
  } else {
    g->activeInHierarchy_ = true;
  }
  return *g;
}

bool Engine::isBuilding(const GameObject& g) const { return g.building_; }

void Engine::markPersistent(GameObject& g) {
  // Asking for a child moves its whole tree, so that no tree is split between scenes.
  Transform& root = g.transform().root();
  GameObject& r = root.gameObject();
  if (&r.scene() == persistent_) return;
  std::erase(r.scene_->roots_, &r);
  persistent_->roots_.push_back(&r);
  std::vector<GameObject*> sub;
  collectSubtree(r, sub);
  for (GameObject* o : sub) {
    o->scene_ = persistent_;
    o->persistent_ = true;
  }
}

void Engine::moveToScene(GameObject& g, Scene& scene) {
  // Only a root can move, as a child stays in its parent's scene; otherwise the call does nothing.
  if (g.transform().parent() || &g.scene() == &scene) return;
  std::erase(g.scene_->roots_, &g);
  scene.roots_.push_back(&g);
  std::vector<GameObject*> sub;
  collectSubtree(g, sub);
  for (GameObject* o : sub) {
    o->scene_ = &scene;
    o->persistent_ = scene.persistent_;
  }
}

// Parents are appended before their children; wakeBatch() and activateSubtree() rely on that when
// they read a parent's flag.
void Engine::collectSubtree(GameObject& g, std::vector<GameObject*>& out) {
  out.push_back(&g);
  for (Transform* c : g.transform().children()) collectSubtree(c->gameObject(), out);
}

void Engine::callAwakeEnable(Component& c) {
  if (c.marked_ || !c.gameObject().activeInHierarchy()) return;
  if (!c.awoken_) {
    // Set before the call, so that awake() is not entered twice if it leads back here.
    c.awoken_ = true;
    guarded(c, "awake", [&] { c.awake(); });
  }
  // awake() may have disabled, deactivated or destroyed its own component, so the conditions are
  // tested again. enableCalled_ records that one onDisable is now owed.
  if (c.enabled_ && !c.enableCalled_ && !c.marked_ && c.gameObject().activeInHierarchy()) {
    c.enableCalled_ = true;
    guarded(c, "onEnable", [&] { c.onEnable(); });
  }
}

void Engine::wakeBatch(const std::vector<GameObject*>& roots) {
  std::vector<GameObject*> objs;
  for (GameObject* r : roots) collectSubtree(*r, objs);
  for (GameObject* o : objs) o->building_ = false;
  // Flags first, top-down, so that wake hooks see the whole batch as it will be.
  for (GameObject* o : objs) {
    Transform* p = o->transform().parent();
    // The parent's flag is already up to date, so one inactive object turns off everything below
    // it.
    bool parentActive = !p || p->gameObject().activeInHierarchy_;
    o->activeInHierarchy_ = o->activeSelf_ && parentActive && !o->marked_;
  }
  std::vector<Component*> comps;
  for (GameObject* o : objs) {
    if (!o->activeInHierarchy_) continue;
    for (auto& c : o->components_) comps.push_back(c.get());
  }
  // Hooks run in execution order across the whole batch, where activateSubtree() goes object by
  // object.
  std::stable_sort(comps.begin(), comps.end(), passOrder);
  for (Component* c : comps) callAwakeEnable(*c);
}

void Engine::activateSubtree(GameObject& root) {
  std::vector<GameObject*> objs;
  collectSubtree(root, objs);
  std::vector<GameObject*> activated;
  for (GameObject* o : objs) {
    if (o->building_) continue;
    Transform* p = o->transform().parent();
    bool parentActive = !p || p->gameObject().activeInHierarchy_;
    bool now = o->activeSelf_ && parentActive && !o->marked_;
    // Only objects that turn from inactive to active get hooks.
    if (now && !o->activeInHierarchy_) activated.push_back(o);
    o->activeInHierarchy_ = now;
  }
  for (GameObject* o : activated) {
    // Walked by index because a hook may add a component here and make the vector reallocate.
    for (std::size_t i = 0; i < o->components_.size(); ++i) callAwakeEnable(*o->components_[i]);
  }
}

void Engine::deactivateSubtree(GameObject& root) {
  std::vector<GameObject*> objs;
  collectSubtree(root, objs);
  std::vector<GameObject*> deactivated;
  for (GameObject* o : objs) {
    if (o->activeInHierarchy_) deactivated.push_back(o);
    // Every flag in the subtree falls before the first onDisable, so no hook finds part of it
    // still active.
    o->activeInHierarchy_ = false;
  }
  for (GameObject* o : deactivated) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
      }
    }
  }
  // Deactivation stops the routines of the whole subtree; tasks live on.
  for (GameObject* o : deactivated)
    for (auto& c : o->components_) stopRoutines(*c);
}

void Engine::enableComponent(Component& c) { callAwakeEnable(c); }

void Engine::disableComponent(Component& c) {
  // Without an onEnable to match, as on an object that was never active, nothing is called.
  if (!c.enableCalled_) return;
  c.enableCalled_ = false;
  guarded(c, "onDisable", [&] { c.onDisable(); });
}

void Engine::onComponentAdded(Component& c) {
  // Breaks ties in passOrder(), so components of equal order run in the order they were added.
  c.sequence_ = nextSequence();
  // Kept out of all_ for now, so that adding a component inside a pass does not disturb the list
  // being walked.
  pending_.push_back(&c);
  if (c.gameObject().activeInHierarchy()) callAwakeEnable(c);
}

// A component sits in pending_ or in all_, not both; unstarted_ repeats entries of all_ and is
// left out.
std::size_t Engine::liveComponentCount() const {
  std::size_t n = 0;
  for (Component* c : all_) n += c && c->isLive();
  for (Component* c : pending_) n += c && c->isLive();
  return n;
}

void Engine::destroy(GameObject& g) {
  if (g.marked_) return;
  std::vector<GameObject*> objs;
  collectSubtree(g, objs);
  for (GameObject* o : objs) {
    // Marking the whole subtree at once keeps callAwakeEnable() from waking any of it, while
    // onDisable and onDestroy wait for flushDestroyed().
    o->marked_ = true;
    for (auto& c : o->components_) c->marked_ = true;
  }
  destroyQueue_.push_back(&g);
}

void Engine::destroyNow(GameObject& root) {
  std::vector<GameObject*> objs;
  collectSubtree(root, objs);
  for (GameObject* o : objs) {
    // Repeated because children or components may have joined since destroy() marked the subtree.
    o->marked_ = true;
    for (auto& c : o->components_) c->marked_ = true;
  }
  // Each object finishes both hooks before the next, so a child's onDisable comes after its
  // parent's onDestroy. unloadScene() differs: it disables everything first.
  for (GameObject* o : objs) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.enableCalled_) {
        c.enableCalled_ = false;
        guarded(c, "onDisable", [&] { c.onDisable(); });
      }
    }
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      // Pairs with awake(): a component that never woke gets no onDestroy.
      if (c.awoken_) guarded(c, "onDestroy", [&] { c.onDestroy(); });
    }
  }
  for (GameObject* o : objs) {
    o->activeInHierarchy_ = false;
    // Done after the hooks, so that a routine started by one of them is stopped too.
    for (auto& c : o->components_) stopRoutines(*c);
    stopTasks(o->tasks_);
  }
  // Detach now, so that a later destroy of an ancestor in this flush does not see it again.
  if (Transform* p = root.transform_.parent_) {
    std::erase(p->children_, &root.transform_);
    root.transform_.parent_ = nullptr;
    root.transform_.invalidateWorld();
  } else {
    std::erase(root.scene_->roots_, &root);
  }
  // Only queued, as hooks later in the same flush may still hold pointers into this subtree.
  freeQueue_.push_back(&root);
}

void Engine::flushDestroyed() {
  // Destroy hooks may destroy more; the queue grows while we walk it.
  for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
    GameObject* g = destroyQueue_[i];
    // A child whose ancestor is also queued goes with the ancestor's subtree.
    bool underQueued = false;
    // destroy(child) followed by destroy(parent) queues both; the child is skipped here and
    // destroyNow(parent) covers it, so its hooks run once.
    for (Transform* p = g->transform().parent(); p; p = p->parent()) {
      if (std::find(destroyQueue_.begin(), destroyQueue_.end(), &p->gameObject()) != destroyQueue_.end()) {
        underQueued = true;
        break;
      }
    }
    if (!underQueued) destroyNow(*g);
  }
  destroyQueue_.clear();
  freeQueued();
}

void Engine::freeQueued() {
  if (freeQueue_.empty() && deadScenes_.empty()) return;
  std::unordered_set<const Component*> dead;
  std::vector<GameObject*> roots;
  roots.swap(freeQueue_);
  for (GameObject* r : roots) {
    std::vector<GameObject*> objs;
    collectSubtree(*r, objs);
    for (GameObject* o : objs)
      for (auto& c : o->components_) dead.insert(c.get());
  }
  if (!dead.empty()) {
    // The pass lists hold raw pointers, so entries of dying components must go before anything is
    // deleted. One set for all roots lets each list be cleaned in a single sweep.
    auto gone = [&](Component* c) { return c == nullptr || dead.count(c) > 0; };
    std::erase_if(all_, gone);
    std::erase_if(pending_, gone);
    std::erase_if(unstarted_, gone);
  }
  for (GameObject* r : roots) freeObject(r);
  // Last, since the objects just freed pointed at their scene.
  deadScenes_.clear();
}

void Engine::freeObject(GameObject* g) {
  for (Transform* c : g->transform_.children_) {
    c->parent_ = nullptr;
    freeObject(&c->gameObject());
  }
  g->transform_.children_.clear();
  // Components go before their object so that their slots die first.
  while (!g->components_.empty()) g->components_.pop_back();
  --objectCount_;
  delete g;
}

// ---------------- scenes ----------------

Scene& Engine::createScene(std::string name, std::string file) {
  auto s = std::make_unique<Scene>();
  s->name_ = std::move(name);
  s->file_ = std::move(file);
  s->handle_ = nextSceneHandle_++;
  // Each scene is held by its own pointer, so the returned reference survives growth of scenes_.
  scenes_.push_back(std::move(s));
  return *scenes_.back();
}

Scene* Engine::findScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name_ == name && s->loaded_) return s.get();
  return nullptr;
}

void Engine::unloadScene(Scene& scene) {
  if (!scene.loaded_) return;
  // Cleared first: a hook that unloads the same scene again returns at the check above.
  scene.loaded_ = false;
  std::vector<GameObject*> roots = scene.roots_;
  std::vector<GameObject*> objs;
  for (GameObject* r : roots) collectSubtree(*r, objs);
  // Everything is disabled first, then everything is destroyed, in creation order.
  for (GameObject* o : objs) {
    for (auto& c : o->components_) {
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        guarded(*c, "onDisable", [&] { c->onDisable(); });
      }
    }
  }
  for (GameObject* o : objs) {
    o->marked_ = true;
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_) c->marked_ = true;
  }
  for (GameObject* o : objs) {
    for (auto& c : o->components_) {
      if (c->awoken_) guarded(*c, "onDestroy", [&] { c->onDestroy(); });
      stopRoutines(*c);
    }
    stopTasks(o->tasks_);
  }
  stopTasks(scene.tasks_);
  std::erase(destroyQueue_, nullptr);
  // Their hooks have just run; left in the queue, they would get onDestroy a second time from
  // flushDestroyed().
  std::erase_if(destroyQueue_, [&](GameObject* g) { return &g->scene() == &scene; });
  for (GameObject* r : roots) freeQueue_.push_back(r);
  scene.roots_.clear();
  // The scene record itself outlives its objects until the next safe point.
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
    if (it->get() == &scene) {
      // Moving the pointer keeps the scene's address, so the comparisons with &scene below still
      // work.
      deadScenes_.push_back(std::move(*it));
      scenes_.erase(it);
      break;
    }
  }
  if (active_ == &scene) {
    active_ = nullptr;
    // The newest remaining scene that is not persistent takes over: with DontDestroyOnLoad,
    // Untitled and Arena present, unloading an active Arena makes Untitled active. The persistent
    // scene steps in only when nothing else is left.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it)
      if (!(*it)->persistent_) {
        active_ = it->get();
        break;
      }
    if (!active_) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
  }
  if (persistent_ == &scene) persistent_ = nullptr;
  if (!active_ && persistent_ == nullptr && !scenes_.empty()) active_ = scenes_.front().get();
}

// ---------------- passes ----------------

void Engine::mergePending() {
  if (pending_.empty()) return;
  // all_ and unstarted_ are already in pass order, so sorting the newcomers and merging them in is
  // enough.
  std::stable_sort(pending_.begin(), pending_.end(), passOrder);
  std::size_t mid = all_.size();
  all_.insert(all_.end(), pending_.begin(), pending_.end());
  std::inplace_merge(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(mid), all_.end(), passOrder);
  mid = unstarted_.size();
  unstarted_.insert(unstarted_.end(), pending_.begin(), pending_.end());
  std::inplace_merge(unstarted_.begin(), unstarted_.begin() + static_cast<std::ptrdiff_t>(mid), unstarted_.end(),
                     passOrder);
  pending_.clear();
}

void Engine::startPass() {
  mergePending();
  if (unstarted_.empty()) return;
  // Components that become live during the pass start in it; new ones join the next pass.
  bool any = true;
  // Sweeps repeat until one starts nothing. If B's start() activates A, listed earlier and not yet
  // started, the first sweep has already passed A and the second starts it.
  while (any) {
    any = false;
    for (std::size_t i = 0; i < unstarted_.size(); ++i) {
      Component* c = unstarted_[i];
      if (c->started_ || !c->isLive()) continue;
      c->started_ = true;
      any = true;
      guarded(*c, "start", [&] { c->start(); });
    }
  }
  // Components that are still inactive stay listed for a later pass.
  std::erase_if(unstarted_, [](Component* c) { return c->started_; });
}

void Engine::componentPass(void (Component::*hook)(), const char* name, bool) {
  mergePending();
  const std::size_t n = all_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = all_[i];
    // No pass hook comes before start(), so a component added during update waits for a later
    // startPass().
    if (!c->started_ || !c->isLive()) continue;
    guarded(*c, name, [&] { (c->*hook)(); });
  }
}

int Engine::addHook(Phase p, std::function<void()> fn, int priority) {
  const int id = nextHookId_++;
  Hook h{id, p, priority, std::move(fn)};
  // Keeps hooks_ sorted by phase, then by priority, lower first. Equals go after those present:
  // among priorities 0, 0 and 5, a new 0 lands third.
  auto it = std::upper_bound(hooks_.begin(), hooks_.end(), h, [](const Hook& a, const Hook& b) {
    return a.phase != b.phase ? a.phase < b.phase : a.priority < b.priority;
  });
  hooks_.insert(it, std::move(h));
  return id;
}

void Engine::removeHook(int id) {
  // Only the function is emptied, as erasing here would shift the indices of a runHooks() in
  // progress; runHooks() erases the entry when it ends.
  for (auto& h : hooks_)
    if (h.id == id) h.fn = nullptr;
}

void Engine::runHooks(Phase p) {
  // Hooks may add hooks; iterate by index over a stable prefix.
  const std::size_t n = hooks_.size();
  for (std::size_t i = 0; i < n && i < hooks_.size(); ++i) {
    if (hooks_[i].phase != p || !hooks_[i].fn) continue;
    // Called through a copy: the hook may remove itself or add others, which would clear or move
    // the stored function while it runs.
    auto fn = hooks_[i].fn;
    try {
      fn();
    } catch (const std::exception& ex) {
      reportException("engine", "phase hook", ex.what());
    }
  }
  std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void Engine::setScale(float s) {
  if (!std::isfinite(s) || s < 0) {
    log::warning("time scale {0} rejected", s);
    return;
  }
  // Only a warning: a scale of 0.5 is still applied.
  if (s != 0.f && s != 1.f) log::warning("time scale set to {0}; only the pause toggle should change it", s);
  scale_ = s;
}

void Engine::fixedSteps() {
  // While paused no time is added, and the remainder is kept for later.
  if (scale_ <= 0) return;
  fixedAccum_ += static_cast<double>(dt_);
  int steps = 0;
  const double step = static_cast<double>(fixedDt_);
  // With a step of 0.02, a 0.05 s frame runs two steps and carries 0.01 over. The 1e-7 counts a
  // sum that rounding left just short of a step as whole.
  while (fixedAccum_ + 1e-7 >= step && steps < config_.maxFixedSteps) {
    inFixed_ = true;
    startPass();
    componentPass(&Component::fixedUpdate, "fixedUpdate", true);
    runHooks(Phase::FixedStep);
    runHooks(Phase::PostFixedStep);
    inFixed_ = false;
    fixedAccum_ -= step;
    ++steps;
  }
  // Reached when the cap ended the loop. With a step of 0.02 and a cap of 4, 0.11 s runs four
  // steps and leaves 0.03: one whole step is dropped and 0.01 is kept.
  if (fixedAccum_ + 1e-7 >= step) {
    // Whole steps go, with the same tolerance as the loop: fmod alone can keep almost a full step, which
    // the next frame would then run as a catch-up.
    const double kept = std::max(0.0, fixedAccum_ - step * std::floor((fixedAccum_ + 1e-7) / step));
    // Time is dropped whenever this happens, but logged at most once per second of real time.
    if (realNow_ - lastDropLog_ >= 1.0) {
      log::warning("fixed steps fell behind; {0} s of simulation dropped", fixedAccum_ - kept);
      lastDropLog_ = realNow_;
    }
    fixedAccum_ = kept;
  }
  // The tolerance can run a step slightly early and leave a tiny negative remainder.
  if (fixedAccum_ < 0) fixedAccum_ = 0;
}

void Engine::frame(double realDelta) {
  // While capturing, each frame counts as exactly 1/fps, however long it took: 0.02 s at 50 fps.
  if (captureFps_ > 0) realDelta = 1.0 / static_cast<double>(captureFps_);
  if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
  // The clock first: every hook of the frame sees this frame's time.
  ++frameCount_;
  realNow_ += realDelta;
  // After a 0.5 s stall realNow_ moves by 0.5, but unscaledDt_ is held to 0.1 and so, at scale 1,
  // now_ advances by 0.1.
  unscaledDt_ = static_cast<float>(std::min(realDelta, 0.1));
  dt_ = unscaledDt_ * scale_;
  now_ += static_cast<double>(dt_);
  runHooks(Phase::Input);
  startPass();
  componentPass(&Component::update, "update", false);
  resumeRoutines();
  runHooks(Phase::Navigation);
  runHooks(Phase::Tweens);
  runHooks(Phase::Animation);
  componentPass(&Component::lateUpdate, "lateUpdate", false);
  fixedSteps();   // each step ends with Phase::FixedStep and Phase::PostFixedStep
  runHooks(Phase::Render);
  resumeEndOfFrame();
  // Objects destroyed during the frame go before the EndOfFrame hooks run; the second flush takes
  // what those hooks destroy.
  flushDestroyed();
  runHooks(Phase::EndOfFrame);
  flushDestroyed();
}

void Engine::reportException(const std::string& where, const char* hook, const char* what) {
  log::error("Exception in {0} ({1}): {2}", where, hook, what);
}

// ---------------- free functions ----------------

GameObject& createObject(std::string name) { return Engine::current()->createObject(std::move(name)); }
void destroy(GameObject& g) {
  if (Engine* e = Engine::current()) e->destroy(g);
}
void markPersistent(GameObject& g) {
  if (Engine* e = Engine::current()) e->markPersistent(g);
}

namespace {
// Visits the active objects of every loaded scene in creation order (pre-order); stops when f returns true.
template <class F>
void visitActiveObjects(F&& f) {
  Engine* e = Engine::current();
  if (!e) return;
  for (auto& s : e->scenes()) {
    std::vector<Transform*> stack;
    // Pushed in reverse so that the stack yields the roots, and further down the children, in
    // their listed order.
    for (auto it = s->roots().rbegin(); it != s->roots().rend(); ++it) stack.push_back(&(*it)->transform());
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      GameObject& g = t->gameObject();
      if (g.activeInHierarchy() && f(g)) return;
      for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
  }
}
}  // namespace

GameObject* findObject(std::string_view name) {
  GameObject* found = nullptr;
  visitActiveObjects([&](GameObject& g) {
    if (g.name() != name) return false;
    found = &g;
    return true;
  });
  return found;
}

void findWithTag(std::string_view tag, std::vector<GameObject*>& out) {
  // Returning false keeps the walk going; matches are appended to whatever `out` already holds.
  visitActiveObjects([&](GameObject& g) {
    if (g.compareTag(tag)) out.push_back(&g);
    return false;
  });
}

// ---------------- time ----------------

namespace time {
// With no engine these functions read as a stopped clock: zero times, scale 1 and a 1/60 s step.
double now() { return g_current ? g_current->now() : 0.0; }
float dt() { return g_current ? g_current->dt() : 0.f; }
float unscaledDt() { return g_current ? g_current->unscaledDt() : 0.f; }
double realNow() { return g_current ? g_current->realNow() : 0.0; }
std::int64_t frameCount() { return g_current ? g_current->frameCount() : 0; }
float scale() { return g_current ? g_current->scale() : 1.f; }
void setScale(float s) {
  if (g_current) g_current->setScale(s);
}
float fixedDt() { return g_current ? g_current->fixedDt() : 1.f / 60.f; }
bool inFixedStep() { return g_current && g_current->inFixedStep(); }
void setCaptureFrameRate(float fps) {
  // A rate that is zero, negative or not finite becomes 0, which frame() takes as capture off.
  if (g_current) g_current->setCaptureFrameRate(fps > 0 && std::isfinite(fps) ? fps : 0.f);
}
}  // namespace time

}  // namespace eng
