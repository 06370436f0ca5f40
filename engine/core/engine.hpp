#pragma once
// The engine: objects, scenes, the lifecycle passes and the frame driver. One Engine is current at a time;
// the free functions below act on it. Services plug into the frame through phase hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"

namespace eng {

class Registry;

struct EngineConfig {
  bool headless = true;
  std::uint64_t seed = 0;        // 0: seed the shared generators from the clock
  float fixedDt = 1.f / 60.f;
  int maxFixedSteps = 4;
};

// Points of the frame at which services run. Order of the list is the order within a frame.
enum class Phase {
  Input,            // poll devices, deliver actions, drain the main-thread queue
  Navigation,       // after routines
  Tweens,
  Animation,
  FixedStep,        // after each fixed update pass: movement bases, then physics
  PostFixedStep,    // after physics: triggers, then the stepped event
  Render,
  EndOfFrame,       // after end-of-frame waits and deferred destroys: scene switches
};

class Engine {
 public:
  explicit Engine(EngineConfig cfg = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current();
  const EngineConfig& config() const { return config_; }

  // ---- objects ----
  GameObject& createObject(std::string name, Scene* scene = nullptr, bool startInactive = false);
  void destroy(GameObject&);
  void markPersistent(GameObject&);
  // Moves a root object (and its subtree) to another scene's roots.
  void moveToScene(GameObject& root, Scene& scene);
  // Wakes and enables a freshly built, active batch of objects in execution order (scene load, instantiate).
  void wakeBatch(const std::vector<GameObject*>& roots);

  // ---- scenes ----
  Scene& createScene(std::string name, std::string file = {});
  Scene& persistentScene() { return *persistent_; }
  Scene& activeScene() { return *active_; }
  void setActiveScene(Scene& s) { active_ = &s; }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // Disables then destroys every object of the scene, with no frame in between, and drops it.
  void unloadScene(Scene&);
  Scene* findScene(std::string_view name) const;

  // ---- frame ----
  // One frame with the given real delta (seconds). Runs every phase.
  void frame(double realDelta);
  int addHook(Phase, std::function<void()> fn, int priority = 0);
  void removeHook(int id);
  void flushDestroyed();   // also run at the end of every frame

  // ---- clock (see time.hpp) ----
  double now() const { return now_; }
  double realNow() const { return realNow_; }
  float dt() const { return inFixed_ ? fixedDt_ * (scale_ > 0 ? 1.f : 0.f) : dt_; }
  float unscaledDt() const { return unscaledDt_; }
  std::int64_t frameCount() const { return frameCount_; }
  float scale() const { return scale_; }
  void setScale(float s);
  float fixedDt() const { return fixedDt_; }
  bool inFixedStep() const { return inFixed_; }
  void setCaptureFrameRate(float fps) { captureFps_ = fps; }
  float captureFrameRate() const { return captureFps_; }

  // ---- routines (routine.cpp) ----
  RoutineHandle startRoutine(Component& owner, Routine r);
  TaskHandle startTask(Task t, GameObject* owner, Scene* scene, CancelToken token);
  void stopRoutines(Component& owner);
  void stopTasks(std::vector<std::shared_ptr<detail::CoState>>& list);
  void stopTasksInSubtree(GameObject& root);
  void stopState(std::shared_ptr<detail::CoState> s);
  void resumeState(const std::shared_ptr<detail::CoState>& s);
  void resumeRoutines();     // after the frame update, before Phase::Navigation
  void resumeEndOfFrame();   // after Phase::Render, before deferred destroys and Phase::EndOfFrame
  void addWaiting(std::shared_ptr<detail::CoState> s);
  std::uint64_t nextWaitSequence() { return ++waitSequence_; }
  std::size_t waitingCount() const { return waiting_.size() + endOfFrame_.size(); }

  // ---- internals used by GameObject/Component ----
  void onComponentAdded(Component& c);
  void activateSubtree(GameObject& root);     // became active in hierarchy
  void deactivateSubtree(GameObject& root);   // became inactive in hierarchy
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  std::uint64_t nextSequence() { return ++sequence_; }
  std::size_t liveComponentCount() const;
  std::size_t objectCount() const { return objectCount_; }
  // Components of every loaded scene, in pass order (for findAll).
  template <class F> void forEachComponent(F&& f);

  // Runs a hook and logs an escaping exception with the component's path (errors stay local).
  template <class F> void guarded(Component& c, const char* hook, F&& f);
  static void reportException(const std::string& where, const char* hook, const char* what);

 private:
  void startPass();
  void componentPass(void (Component::*hook)(), const char* name, bool fixed);
  void mergePending();
  void runHooks(Phase p);
  void fixedSteps();
  void callAwakeEnable(Component& c);
  void collectSubtree(GameObject& g, std::vector<GameObject*>& out);
  void freeObject(GameObject* g);
  void destroyNow(GameObject& root);
  void freeQueued();
  bool isBuilding(const GameObject& g) const;

  EngineConfig config_;
  Engine* previous_ = nullptr;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* persistent_ = nullptr;
  Scene* active_ = nullptr;
  int nextSceneHandle_ = 1;

  std::vector<Component*> all_;        // sorted by (order, sequence); null entries are freed components
  std::vector<Component*> pending_;    // added since the last pass
  std::vector<Component*> unstarted_;  // awaiting start, sorted
  bool allDirty_ = false;
  std::vector<GameObject*> destroyQueue_;
  std::vector<GameObject*> freeQueue_;         // roots whose callbacks ran; memory goes at a safe point
  std::vector<std::unique_ptr<Scene>> deadScenes_;
  std::size_t objectCount_ = 0;
  std::uint64_t sequence_ = 0;

  struct Hook {
    int id;
    Phase phase;
    int priority;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;

  std::vector<std::shared_ptr<detail::CoState>> waiting_;
  std::vector<std::shared_ptr<detail::CoState>> endOfFrame_;
  std::uint64_t waitSequence_ = 0;

  double now_ = 0, realNow_ = 0;
  float dt_ = 0, unscaledDt_ = 0;
  std::int64_t frameCount_ = 0;
  float scale_ = 1;
  float fixedDt_ = 1.f / 60.f;
  double fixedAccum_ = 0;
  bool inFixed_ = false;
  float captureFps_ = 0;
  double lastDropLog_ = -10;
};

// Free functions on the current engine.
GameObject& createObject(std::string name);
void destroy(GameObject&);
void markPersistent(GameObject&);
template <class T>
void findAll(std::vector<T*>& out, bool includeInactive = false) {
  Engine* e = Engine::current();
  if (!e) return;
  e->forEachComponent([&](Component& c) {
    if (c.isMarkedForDestroy()) return;
    if (!includeInactive && !c.gameObject().activeInHierarchy()) return;
    if (auto* p = dynamic_cast<T*>(&c)) out.push_back(p);
  });
}
template <class T>
T* findFirst(bool includeInactive = false) {
  std::vector<T*> v;
  findAll<T>(v, includeInactive);
  return v.empty() ? nullptr : v.front();
}
GameObject* findObject(std::string_view name);   // first active object with that name, in creation order
void findWithTag(std::string_view tag, std::vector<GameObject*>& out);

template <class F>
void Engine::forEachComponent(F&& f) {
  // No merge here: game code calls this inside passes, which iterate all_.
  for (Component* c : all_)
    if (c) f(*c);
  for (Component* c : pending_)
    if (c) f(*c);
}

template <class F>
void Engine::guarded(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    reportException(c.path(), hook, ex.what());
  } catch (...) {
    reportException(c.path(), hook, "unknown exception");
  }
}

}  // namespace eng
