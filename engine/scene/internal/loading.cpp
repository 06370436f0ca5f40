/*
 * Turns a parsed scene file into live objects and swaps the finished scene in. A load creates the
 * scene, marks it loading, stores its navigation settings, calls step() until it returns true,
 * then finish(), then activateScene(). A static map of records, shared by these functions, carries
 * the loading flag and navigation JSON from creation until unloadScene() or forgetScene() erases
 * them.
 */
#include "engine/scene/internal/loading.hpp"

#include <map>

#include "engine/scene/scene_loader.hpp"

namespace eng::detail {

namespace {

// Keyed by address, and checked against handle, name and file, so that a record left by an engine that
// is gone never applies to a new scene that happens to reuse the address.
struct SceneRecord {
  int handle = 0;
  std::string name, file;
  bool loading = false;
  nlohmann::json navigation;
  bool matches(const Scene& s) const { return s.handle() == handle && s.name() == name && s.file() == file; }
};

std::map<const Scene*, SceneRecord>& records() {
  static std::map<const Scene*, SceneRecord> r;
  return r;
}

// operator[] inserts a blank record for a new address, so new and stale entries take the same
// path: a mismatch resets the record to not loading, with null navigation.
SceneRecord& recordFor(const Scene& s) {
  auto& r = records()[&s];
  if (!r.matches(s)) r = SceneRecord{s.handle(), s.name(), s.file(), false, nullptr};
  return r;
}

}  // namespace

void setLoading(const Scene& scene, bool loading) { recordFor(scene).loading = loading; }

void forgetScene(const Scene* scene) { records().erase(scene); }

// Looks up without inserting; a scene with no record, or only a stale one, counts as not loading.
bool isLoading(const Scene& scene) {
  auto it = records().find(&scene);
  return it != records().end() && it->second.matches(scene) && it->second.loading;
}

void setNavigation(const Scene& scene, const nlohmann::json& nav) { recordFor(scene).navigation = nav; }

Scene* findSceneByHandle(int handle) {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  for (auto& s : e->scenes())
    if (s->handle() == handle && s->isLoaded()) return s.get();
  return nullptr;
}

// ---------------- SceneBuild ----------------

SceneBuild::SceneBuild(Engine& engine, Scene& scene, const SceneFile& file, LoadReport& report)
    : file_(file), report_(report), builder_(engine, scene, report) {}

// next_ persists between calls while n counts only this one: with 5 roots and maxRoots 2, the
// calls build 0-1, 2-3 and 4, and the third returns true. An empty scene returns true at once.
bool SceneBuild::step(std::size_t maxRoots) {
  const std::size_t total = file_.objects.size();
  for (std::size_t n = 0; next_ < total && n < maxRoots; ++n, ++next_) {
    report_.setFile(file_.file);
    builder_.buildEntry(file_.objects[next_], nullptr, scope_, pending_, "objects[" + std::to_string(next_) + "]", 0);
  }
  return next_ >= total;
}

// Call once, after step() has returned true: an entry may refer to one later in the array, and the
// builder's required-field checks need the references resolved.
void SceneBuild::finish() {
  report_.setFile(file_.file);
  resolvePending(pending_, report_);
  builder_.finish();
  report_.setObject("");
}

float SceneBuild::fraction() const {
  const std::size_t total = file_.objects.size();
  // With 3 of 12 roots built this gives 0.25; the empty case avoids dividing zero by zero.
  return total == 0 ? 1.f : static_cast<float>(next_) / static_cast<float>(total);
}

// ---------------- loading and swapping ----------------

Scene* loadParsed(const SceneFile& file, const std::string& sceneName, LoadReport& report, LoadMode mode) {
  Engine* e = Engine::current();
  if (!e) {
    report.error("", "no engine is running; the scene is not loaded");
    report.flushToLog();
    return nullptr;
  }
  Scene& s = e->createScene(sceneName, file.file);
  // Marked before anything is built, so that another load's Single swap does not unload this scene
  // halfway.
  setLoading(s, true);
  setNavigation(s, file.navigation);
  {
    SceneBuild build(*e, s, file, report);
    build.step(file.objects.size());
    build.finish();
  }
  report.flushToLog();
  activateScene(s, mode);
  return &s;
}

void unloadScene(Scene& scene) {
  Engine* e = Engine::current();
  if (!e || !scene.isLoaded()) return;
  // Raised while the scene is still intact, so listeners can read it, its record included.
  scenes::sceneUnloading.raise(scene);
  records().erase(&scene);
  e->unloadScene(scene);
}

void activateScene(Scene& scene, LoadMode mode) {
  Engine* e = Engine::current();
  if (!e) return;
  setLoading(scene, false);
  if (mode == LoadMode::Single) {
    // Gathered first and unloaded afterwards, because unloading may change the engine's scene list
    // during the loop.
    std::vector<Scene*> old;
    for (auto& s : e->scenes())
      if (s.get() != &scene && !s->isPersistent() && s->isLoaded() && !isLoading(*s)) old.push_back(s.get());
    for (Scene* s : old) unloadScene(*s);
    e->setActiveScene(scene);
  }
  // A copy, so that objects waking up cannot alter the list being woken.
  const std::vector<GameObject*> roots = scene.roots();
  e->wakeBatch(roots);
  scenes::sceneLoaded.raise(scene);
}

}  // namespace eng::detail

namespace eng::scenes {

// The pointer leads into the scene's record, so it must not be kept past the scene's unloading.
const nlohmann::json* navigationSettings(const Scene& scene) {
  auto it = detail::records().find(&scene);
  if (it == detail::records().end() || !it->second.matches(scene) || it->second.navigation.is_null()) return nullptr;
  return &it->second.navigation;
}

}  // namespace eng::scenes
