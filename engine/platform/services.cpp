/*
 * Brings the engine's subsystems up on one Engine, takes them down again, and registers their
 * component types and asset formats. installServices runs the installers in order and links
 * subsystems through hooks: particles cast rays through physics, navigation reads physics
 * geometry, and the pool resets bodies, animators and audio. A sceneLoaded subscription bakes
 * navigation. The input actions sit in two globals that gameActions fills on demand and
 * shutdownServices clears, so they can be loaded again afterwards.
 */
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
#include "engine/movement/character_movement.hpp"
#include "engine/net/leaderboard.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/pool/pool.hpp"
#include "engine/platform/debug_draw.hpp"
#include "engine/render/renderer.hpp"
#include "engine/settings/builtin_connections.hpp"
#include "engine/ui/ui.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template.hpp"
#include "engine/core/prefs.hpp"
#include "engine/input/input.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

namespace eng {

namespace {
std::unique_ptr<InputActionAsset> g_actions;
// Tells "not loaded yet" from "tried and failed", since g_actions is null in both cases.
bool g_actionsTried = false;

// Particles that collide cast their rays through the physics world.
std::optional<ParticleRayHit> particleRay(vec3 origin, vec3 dir, float length, LayerMask mask) {
  QueryFilter f;
  f.mask = mask;
  auto hit = physics::raycast(origin, dir, length, f);
  // A hit without a collider counts as a miss, because the result needs the collider's game
  // object.
  if (!hit || !hit->collider) return std::nullopt;
  return ParticleRayHit{hit->point, hit->normal, hit->distance, &hit->collider->gameObject()};
}

// Every loaded scene gets its navigation mesh from its static geometry (cached on disk by a hash).
void bakeNavigation(Scene& s) {
  const nlohmann::json* settings = scenes::navigationSettings(s);
  // A scene without navigation settings is left without a bake.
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
  installPhysics(engine);
  installMovement(engine);
  particles::setRaycastHook(&particleRay);
  // The pool keeps hooks by name, so installing again replaces this one. It runs on each spawn,
  // before the instance is activated.
  pool::addResetHook("rigidbodies", [](GameObject& g) {
    std::vector<Rigidbody*> list;
    g.getComponentsInChildren(list, true);
    for (Rigidbody* b : list) b->resetMotion();
  });
  installNavigation(engine);
  nav::setGeometrySource(&physics::collectStaticTriangles);
  installRender(engine);
  installUi(engine);
  installDebugDraw(engine);
  net::installNet(engine);
  // memoryPrefs also picks the navigation cache folder, not just the preferences store.
  nav::setCacheFolder(opt.memoryPrefs ? std::filesystem::path() : nav::defaultCacheFolder());
  // Unsubscribing first keeps repeated installs from subscribing twice and baking each scene
  // twice.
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

// From navigation on, users go before what they were installed on top of: UI before the renderer,
// movement before physics.
void shutdownServices() {
  g_actions.reset();
  g_actionsTried = false;
  shutdownPool();
  shutdownAudio();
  shutdownAnimation();
  // Done before navigation shuts down, so no later scene load starts a bake without it.
  scenes::sceneLoaded.unsubscribe(&bakeNavigation);
  shutdownNavigation();
  shutdownDebugDraw();
  net::shutdownNet();
  shutdownUi();
  shutdownRender();
  shutdownMovement();
  shutdownPhysics();
  input::reset();
  // The store goes last, so the steps above can still reach the preferences.
  setPrefs(nullptr);
}

}  // namespace eng

namespace eng {

void registerEngine(Registry& reg) {
  scenes::install();
  registerAudio(reg);
  registerAnimation(reg);
  registerPhysics(reg);
  registerMovement(reg);
  registerNavigation(reg);
  reg.assetFormat<InputActionAsset>(
      "InputActionAsset", [](const nlohmann::json& doc, std::string_view, LoadReport& report) {
        return InputActionAsset::load(doc, report);
      });
  registerRender(reg);
  registerUi(reg);
  registerSettingsConnections(reg);
  registerEases(reg);
}

// The pointer belongs to g_actions and dangles after shutdownServices, so callers should ask again
// rather than keep it.
InputActionAsset* gameActions() {
  if (!g_actionsTried) {
    // Set before loading, so a failure is logged once and not retried; a corrected file is read
    // only after shutdownServices.
    g_actionsTried = true;
    LoadReport report((assets().root() / "input/actions.json").string());
    g_actions = InputActionAsset::fromFile(assets().root() / "input/actions.json", report);
    report.flushToLog();
    // One error drops the whole asset, so callers get a complete set of actions or null.
    if (report.hasErrors()) g_actions.reset();
    if (g_actions) g_actions->enable();
  }
  return g_actions.get();
}

}  // namespace eng
