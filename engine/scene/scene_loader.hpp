#pragma once
// Loading scenes by name, from the scene registry (assets/scenes/index.json).
//
// loadAsync: (1) a worker parses the file and loads the assets and templates it names, while progress
// goes 0 -> 0.9; (2) over the next frames the main thread creates the objects inactive, 0.9 -> 1, and
// resolves their references; the operation is then done; (3) at the end of that frame the swap runs. In
// single mode the other scenes, except the persistent one, are disabled and destroyed; then the new
// scene becomes active and its objects wake and enable in execution order; they start next frame.
// LoaderMode::Inline runs the worker's share on the main thread, one step per frame (tests).
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/event.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/scene.hpp"
#include "engine/scene/scene_file.hpp"

namespace eng {

enum class LoaderMode { Threaded, Inline };

namespace detail {
struct LoadState;
}

class LoadOperation {
 public:
  ~LoadOperation();
  float progress() const;
  bool isDone() const;        // every object built and resolved (or the load failed)
  bool isActivated() const;   // the swap has run
  bool failed() const;
  const std::string& sceneName() const;
  LoadMode mode() const;
  Scene* scene() const;       // once the main thread has started building it
  const LoadReport& report() const;

 private:
  friend struct detail::LoadState;
  explicit LoadOperation(std::shared_ptr<detail::LoadState> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::LoadState> state_;
};

namespace scenes {

// Null, with a log line, when the name is not in the scene registry.
std::shared_ptr<LoadOperation> loadAsync(std::string_view name, LoadMode mode = LoadMode::Single);
// Single mode, built now; the swap happens at the end of this frame. False when unknown or unreadable.
bool loadNow(std::string_view name);
void unload(Scene& scene);
// The loaded scenes, in load order: not the persistent scene, nor scenes still being built.
std::span<Scene* const> loaded();
Scene& active();
void setActive(Scene& scene);

void setLoaderMode(LoaderMode mode);
LoaderMode loaderMode();

extern Event<Scene&> sceneLoaded;
extern Event<Scene&> sceneUnloading;

}  // namespace scenes
}  // namespace eng
