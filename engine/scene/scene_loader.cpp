/*
 * Loads scenes by name over several frames, or at once through loadNow(). A WorkerJob reads the
 * file and preloads the assets and templates it names, on a thread or one step per frame;
 * LoadState then builds the scene on the main thread and swaps it in at the end of a frame. The
 * engine hooks and the LoadOperation share one LoadState, and the job's `finished` flag hands the
 * parsed file and report from worker to main thread.
 */
#include "engine/scene/scene_loader.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "engine/core/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/internal/loading.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/scene/template.hpp"

namespace eng {

namespace scenes {
Event<Scene&> sceneLoaded;
Event<Scene&> sceneUnloading;
}  // namespace scenes

namespace detail {

namespace {

// Copied into each load as it starts, so a change affects later loads only.
LoaderMode g_loaderMode = LoaderMode::Threaded;
constexpr double kFrameBudgetSeconds = 0.004;   // main-thread building per frame (threaded mode)
// The part of the progress range given to the worker; building fills the remaining tenth.
constexpr float kWorkerShare = 0.9f;

}  // namespace

// The worker's share: read and check the file, then load every asset and template it names, one per step.
struct WorkerJob {
  std::filesystem::path path;
  LoadReport report;
  SceneFile parsed;
  bool ok = false;
  bool started = false;
  std::vector<std::pair<bool, std::string>> queue;   // (is a template, id)
  // Entries are prefixed "t:" or "a:", so one id can be queued both as a template and as an asset.
  // It also stops templates that name each other from being queued forever.
  std::set<std::string> seen;
  std::size_t next = 0;
  std::atomic<float> progress{0.f};
  // Stored with release after the last step and read with acquire. In threaded mode the main
  // thread must not touch `parsed`, `report` or `ok` until it reads true; only `progress` may be
  // read earlier.
  std::atomic<bool> finished{false};

  void scan(const nlohmann::json& j) {
    if (j.is_object()) {
      for (const char* key : {"template", "asset"}) {
        auto it = j.find(key);
        if (it != j.end() && it->is_string()) {
          const bool isTemplate = key[0] == 't';
          if (seen.insert((isTemplate ? "t:" : "a:") + it->get<std::string>()).second)
            queue.emplace_back(isTemplate, it->get<std::string>());
        }
      }
      for (auto& v : j) scan(v);
    } else if (j.is_array()) {
      for (auto& v : j) scan(v);
    }
  }

  // Keeps progress from moving backwards when the queue grows. Load and store are separate, which
  // suffices because only the thread running step() writes.
  void advance(float p) {
    float cur = progress.load();
    if (p > cur) progress.store(p);
  }

  // One unit of work; true once the worker's share is complete.
  bool step() {
    if (!started) {
      started = true;
      if (!readSceneFile(path, parsed, report)) {
        ok = false;
        advance(kWorkerShare);
        return true;
      }
      ok = true;
      scan(parsed.objects);
      // Reading the file counts as one unit beside the queued ones: with 3 queued, this gives 0.9
      // / 4 = 0.225.
      advance(kWorkerShare / static_cast<float>(1 + queue.size()));
      if (!queue.empty()) return false;
      advance(kWorkerShare);
      return true;
    }
    if (next < queue.size()) {
      // Failures are not reported here: the field that names the asset reports them, with its place.
      auto [isTemplate, id] = queue[next++];
      std::string why;
      if (isTemplate) {
        // A template can name further assets and templates, so scanning it may lengthen the queue
        // that is being worked through.
        if (auto* t = dynamic_cast<Template*>(assets().loadFormat("Template", id, why))) scan(t->root());
      } else {
        assets().loadRaw(id, std::type_index(typeid(void)), why);
      }
      // With 3 queued, the first gives 0.9 * 2 / 4 = 0.45. If the second then grows the queue to
      // 11, the formula drops to 0.9 * 3 / 12 = 0.225 and advance() holds 0.45.
      advance(kWorkerShare * static_cast<float>(1 + next) / static_cast<float>(1 + queue.size()));
    }
    if (next >= queue.size()) {
      advance(kWorkerShare);
      return true;
    }
    return false;
  }
};

struct LoadState {
  std::string name;
  LoadMode mode = LoadMode::Single;
  LoaderMode loader = LoaderMode::Threaded;
  std::shared_ptr<WorkerJob> job;
  std::thread worker;
  std::unique_ptr<SceneBuild> build;
  Engine* engine = nullptr;
  Scene* scene = nullptr;
  int sceneHandle = 0;
  float progress = 0.f;
  bool done = false, failed = false, activated = false;
  LoadReport report;
  int inputHook = 0, endHook = 0;

  ~LoadState() {
    // Destroying a joinable std::thread terminates the program, so this waits, for as long as the
    // worker still needs to finish its queue.
    if (worker.joinable()) worker.join();
    // A load that never swapped (its engine went away) leaves no record behind.
    if (scene && !activated) forgetScene(scene);
  }

  static std::shared_ptr<LoadOperation> makeOp(std::shared_ptr<LoadState> s) {
    return std::shared_ptr<LoadOperation>(new LoadOperation(std::move(s)));
  }

  // The raw pointer may outlive its scene, so it is trusted only if the same engine is current and
  // the stored handle still finds that very address.
  Scene* liveScene() const {
    if (!scene || Engine::current() != engine) return nullptr;
    return findSceneByHandle(sceneHandle) == scene ? scene : nullptr;
  }

  void removeHooks() {
    // Hook ids belong to the engine that issued them and must not be removed from another one.
    if (Engine::current() != engine) return;
    if (inputHook) engine->removeHook(inputHook);
    if (endHook) engine->removeHook(endHook);
    inputHook = endHook = 0;
  }

  // Sets `done` as well as `failed`, so code polling isDone() stops waiting. The scene is looked
  // up before the pointer is cleared, as liveScene() needs it.
  void fail() {
    failed = done = true;
    progress = 1.f;
    report.flushToLog();
    if (Scene* s = liveScene()) {
      setLoading(*s, false);
      detail::unloadScene(*s);
    }
    scene = nullptr;
    removeHooks();
  }

  // After the worker: the scene and its builder.
  bool beginBuild() {
    report.merge(job->report);
    if (!job->ok) {
      fail();
      return false;
    }
    // Uses the requested name, not the one written in the file.
    Scene& s = engine->createScene(name, job->parsed.file);
    scene = &s;
    sceneHandle = s.handle();
    setLoading(s, true);
    setNavigation(s, job->parsed.navigation);
    // SceneBuild keeps a reference to job->parsed, so the job must stay alive until the build is
    // reset.
    build = std::make_unique<SceneBuild>(*engine, s, job->parsed, report);
    return true;
  }

  void completeBuild() {
    build->finish();
    build.reset();
    report.flushToLog();
    progress = 1.f;
    // Done means built, not yet swapped in: the end-of-frame hook stays registered and does the
    // swap.
    done = true;
    if (inputHook) {
      engine->removeHook(inputHook);
      inputHook = 0;
    }
  }

  // In Phase::Input of each frame: the worker's share (inline) or its result (threaded), then building.
  void pump() {
    if (done) return;
    if (!job->finished.load(std::memory_order_acquire)) {
      if (loader == LoaderMode::Inline) {
        AssetProblemScope scope(&job->report);
        if (job->step()) job->finished.store(true, std::memory_order_release);
      }
      progress = std::max(progress, job->progress.load());
      // Inline runs one step per frame, so the building starts on the next one; a failure ends it now.
      if (!job->finished.load(std::memory_order_acquire)) return;
      if (loader == LoaderMode::Inline && job->ok) return;
    }
    if (!build) {
      if (scene && !liveScene()) {   // unloaded while it was being built
        fail();
        return;
      }
      if (!scene && !beginBuild()) return;
    }
    // Game code may have unloaded the scene since the last frame; building on would use a dead
    // scene.
    if (!liveScene()) {
      fail();
      return;
    }
    bool all = false;
    if (loader == LoaderMode::Inline) {
      all = build->step(1);
    } else {
      const auto start = std::chrono::steady_clock::now();
      // The clock is checked after each root, so at least one is built per frame and a single
      // large root can exceed the budget.
      do {
        all = build->step(1);
      } while (!all && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kFrameBudgetSeconds);
    }
    // Half the roots built gives 0.9 + 0.1 * 0.99 * 0.5 = 0.9495. The 0.99 keeps the value below 1
    // until completeBuild() sets it.
    progress = std::max(progress, kWorkerShare + (1.f - kWorkerShare) * 0.99f * build->fraction());
    if (all) completeBuild();
  }

  // In Phase::EndOfFrame: the swap, in the frame in which the build completed.
  void endOfFrame() {
    if (failed || activated || !done) return;
    Scene* s = liveScene();
    if (!s) {   // unloaded before the swap
      failed = true;
      scene = nullptr;
      removeHooks();
      return;
    }
    // Set before the swap, so that sceneLoaded listeners already see isActivated() as true.
    activated = true;
    removeHooks();
    activateScene(*s, mode);
  }
};

}  // namespace detail

// ---------------- LoadOperation ----------------

LoadOperation::~LoadOperation() = default;
float LoadOperation::progress() const { return state_->progress; }
bool LoadOperation::isDone() const { return state_->done; }
bool LoadOperation::isActivated() const { return state_->activated; }
bool LoadOperation::failed() const { return state_->failed; }
const std::string& LoadOperation::sceneName() const { return state_->name; }
LoadMode LoadOperation::mode() const { return state_->mode; }
Scene* LoadOperation::scene() const { return state_->liveScene(); }
const LoadReport& LoadOperation::report() const { return state_->report; }

namespace scenes {

namespace {

std::shared_ptr<detail::LoadState> makeState(std::string_view name, LoadMode mode, LoaderMode loader, const char* what) {
  install();
  Engine* e = Engine::current();
  if (!e) {
    log::error("scenes.{0}: no engine is running", what);
    return nullptr;
  }
  auto file = fileFor(name);
  if (!file) {
    log::error("scenes.{0}: no scene named '{1}' in scenes/index.json", what, name);
    return nullptr;
  }
  auto st = std::make_shared<detail::LoadState>();
  st->name = std::string(name);
  st->mode = mode;
  st->loader = loader;
  st->engine = e;
  st->job = std::make_shared<detail::WorkerJob>();
  st->job->path = *file;
  st->job->report.setFile(indexedFile(name));
  // A non-empty name keeps readSceneFile() from falling back to the file's stem.
  st->job->parsed.name = st->name;
  st->report.setFile(indexedFile(name));
  return st;
}

std::vector<Scene*>& loadedList() {
  static std::vector<Scene*> list;
  return list;
}

}  // namespace

std::shared_ptr<LoadOperation> loadAsync(std::string_view name, LoadMode mode) {
  auto st = makeState(name, mode, detail::g_loaderMode, "loadAsync");
  if (!st) return nullptr;
  if (st->loader == LoaderMode::Threaded) {
    // The thread holds the job and not the LoadState: if it held the last reference to the state,
    // the destructor would run on the worker and try to join itself.
    std::shared_ptr<detail::WorkerJob> job = st->job;
    st->worker = std::thread([job] {
      AssetProblemScope scope(&job->report, true);
      while (!job->step()) {
      }
      job->finished.store(true, std::memory_order_release);
    });
  }
  // The hooks hold the state, so the load carries on even if the caller drops the returned
  // operation.
  st->inputHook = st->engine->addHook(Phase::Input, [st] { st->pump(); }, 100);
  st->endHook = st->engine->addHook(Phase::EndOfFrame, [st] { st->endOfFrame(); }, 0);
  return detail::LoadState::makeOp(st);
}

// Reads and builds before returning, but leaves the swap to the end of the frame, so true means
// built and not yet active. No input hook is needed, as nothing is left to pump.
bool loadNow(std::string_view name) {
  auto st = makeState(name, LoadMode::Single, LoaderMode::Inline, "loadNow");
  if (!st) return false;
  {
    AssetProblemScope scope(&st->job->report);
    while (!st->job->step()) {
    }
    st->job->finished = true;
  }
  if (!st->beginBuild()) return false;
  st->build->step(st->job->parsed.objects.size());
  st->completeBuild();
  st->endHook = st->engine->addHook(Phase::EndOfFrame, [st] { st->endOfFrame(); }, 0);
  return true;
}

// A load still in progress for this scene notices through liveScene() at its next hook and ends as
// failed.
void unload(Scene& scene) {
  if (scene.isPersistent()) {
    log::warning("scenes.unload: the persistent scene is never unloaded");
    return;
  }
  detail::setLoading(scene, false);
  detail::unloadScene(scene);
}

// The span views one static list that each call refills, so copy it before calling again or
// unloading scenes from it.
std::span<Scene* const> loaded() {
  auto& list = loadedList();
  list.clear();
  if (Engine* e = Engine::current()) {
    for (auto& s : e->scenes())
      if (s->isLoaded() && !s->isPersistent() && !detail::isLoading(*s)) list.push_back(s.get());
  }
  return list;
}

// Requires a running engine, unlike setActive(), which does nothing without one.
Scene& active() { return Engine::current()->activeScene(); }

void setActive(Scene& scene) {
  if (Engine* e = Engine::current()) e->setActiveScene(scene);
}

void setLoaderMode(LoaderMode mode) { detail::g_loaderMode = mode; }
LoaderMode loaderMode() { return detail::g_loaderMode; }

}  // namespace scenes
}  // namespace eng
