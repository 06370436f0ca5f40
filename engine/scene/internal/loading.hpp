#pragma once
// What the synchronous and the asynchronous loads share: building a parsed scene in steps, the swap, and
// the bookkeeping of scenes still being built and of their navigation settings.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/scene/internal/builder.hpp"
#include "engine/scene/scene_file.hpp"

namespace eng::detail {

class SceneBuild {
 public:
  SceneBuild(Engine& engine, Scene& scene, const SceneFile& file, LoadReport& report);
  // Builds up to maxRoots more root entries; true once every root is built.
  bool step(std::size_t maxRoots);
  // Resolves the scene's references, then checks and validates its components.
  void finish();
  float fraction() const;

 private:
  const SceneFile& file_;
  LoadReport& report_;
  Builder builder_;
  IdMap scope_;
  std::vector<PendingRef> pending_;
  std::size_t next_ = 0;
};

// Builds all of `file` into a new scene, synchronously, then swaps it in and wakes it.
Scene* loadParsed(const SceneFile& file, const std::string& sceneName, LoadReport& report, LoadMode mode);
// The swap: in single mode, unload the other non-persistent, finished scenes and make this one active;
// then wake its objects and raise sceneLoaded.
void activateScene(Scene& scene, LoadMode mode);
void unloadScene(Scene& scene);

void setLoading(const Scene& scene, bool loading);
void forgetScene(const Scene* scene);   // by address only: the scene may be gone
bool isLoading(const Scene& scene);
void setNavigation(const Scene& scene, const nlohmann::json& nav);
Scene* findSceneByHandle(int handle);

}  // namespace eng::detail
