#include "engine/platform/services.hpp"

#include <memory>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/input/action.hpp"
#include "engine/nav/nav.hpp"
#include "engine/pool/pool.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template.hpp"
#include "engine/core/prefs.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/tween.hpp"

namespace eng {

namespace {
std::unique_ptr<InputActionAsset> g_actions;
bool g_actionsTried = false;

// Every loaded scene gets its navigation mesh from its static geometry (cached on disk by a hash).
void bakeNavigation(Scene& s) {
  const nlohmann::json* settings = scenes::navigationSettings(s);
  if (!settings) return;
  nav::bakeScene(s, *settings);
}
}  // namespace

void installServices(Engine& engine, const ServiceOptions& opt) {
  input::reset();
  installInput(engine);
  installTweens(engine);
  installPool(engine);
  installAudio(engine);
  installAnimation(engine);
  installNavigation(engine);
  installRender(engine);
  nav::setCacheFolder(opt.memoryPrefs ? std::filesystem::path() : nav::defaultCacheFolder());
  scenes::sceneLoaded.unsubscribe(&bakeNavigation);
  scenes::sceneLoaded.subscribe(&bakeNavigation);
  // A recycled instance keeps nothing of its last life: default animator states, silent sources.
  pool::addResetHook("animators", [](GameObject& g) {
    std::vector<Animator*> list;
    g.getComponentsInChildren(list, true);
    for (Animator* a : list) a->resetToDefaults();
  });
  pool::addResetHook("audio", [](GameObject& g) {
    std::vector<AudioSource*> list;
    g.getComponentsInChildren(list, true);
    for (AudioSource* s : list) s->stop();
  });
  scenes::install();
  if (opt.memoryPrefs) {
    setPrefs(Prefs::memory());
  } else {
    auto folder = opt.dataDir.empty() ? defaultPrefsFolder() : opt.dataDir;
    setPrefs(Prefs::openFile(folder / "prefs.json"));
  }
}

void shutdownServices() {
  g_actions.reset();
  g_actionsTried = false;
  shutdownPool();
  shutdownAudio();
  shutdownAnimation();
  scenes::sceneLoaded.unsubscribe(&bakeNavigation);
  shutdownNavigation();
  shutdownRender();
  input::reset();
  setPrefs(nullptr);
}

}  // namespace eng

namespace eng {

void registerEngine(Registry& reg) {
  scenes::install();
  registerAudio(reg);
  registerAnimation(reg);
  registerNavigation(reg);
  registerRender(reg);
}

InputActionAsset* gameActions() {
  if (!g_actionsTried) {
    g_actionsTried = true;
    LoadReport report((assets().root() / "input/actions.json").string());
    g_actions = InputActionAsset::fromFile(assets().root() / "input/actions.json", report);
    report.flushToLog();
    if (report.hasErrors()) g_actions.reset();
    if (g_actions) g_actions->enable();
  }
  return g_actions.get();
}

}  // namespace eng
