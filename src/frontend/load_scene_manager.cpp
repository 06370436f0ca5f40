/*
 * Loads scenes behind a fading loading screen that survives scene changes. The first
 * LoadSceneManager to awake claims a shared slot, through which Instance and LoadOrDirect find it.
 * A request passes Begin, which refuses it while another load runs, then LoadSequence fades in,
 * shows a tip, polls the load and ends in FadeOut, which deactivates the object once the fade is
 * over. Failed loads take the same way out, so the screen does not stay up.
 */
#include "frontend/load_scene_manager.hpp"

#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/ui_tweens.hpp"

namespace holdout {

void LoadingSceneTip::describe(eng::Fields<LoadingSceneTip>& f) { f.field("tips", &LoadingSceneTip::tips).nonEmpty(); }

void LoadSceneManager::describe(eng::Fields<LoadSceneManager>& f) {
  f.field("SceneName", &LoadSceneManager::SceneName);
  f.field("LoadAdditively", &LoadSceneManager::LoadAdditively);
  f.field("loadDelayed", &LoadSceneManager::loadDelayed);
  f.field("loadOnStart", &LoadSceneManager::loadOnStart);
  f.field("delay", &LoadSceneManager::delay).min(0);
  f.field("tipData", &LoadSceneManager::tipData);
  f.field("loadingScreen", &LoadSceneManager::loadingScreen);
  f.field("loadingBar", &LoadSceneManager::loadingBar);
  f.field("loadingTip", &LoadSceneManager::loadingTip);
  f.field("background", &LoadSceneManager::background);
}

namespace {

// The slot is created on first use, so it does not depend on the order in which static objects of
// different files are set up.
eng::InstanceSlot<LoadSceneManager>& managerSlot() {
  static eng::InstanceSlot<LoadSceneManager> s;
  return s;
}

// For the fades: on game time they would stand still whenever the time scale is 0, as it is during
// a pause.
eng::TweenOptions unscaled() {
  eng::TweenOptions o;
  o.time = eng::TimeBase::Unscaled;
  return o;
}

}  // namespace

// ---------------- LoadingSceneTip ----------------

std::string LoadingSceneTip::Tip() const {
  const int i = eng::random().index(tips.size());
  // A negative index stands for no tip and gives an empty string, so it never reaches the cast to
  // an unsigned index.
  return i < 0 ? std::string() : tips[static_cast<std::size_t>(i)];
}

// ---------------- LoadSceneManager ----------------

LoadSceneManager* LoadSceneManager::Instance() { return managerSlot().get(); }

void LoadSceneManager::LoadOrDirect(const std::string& sceneName, const eng::ui::Sprite* backgroundSprite,
                                    eng::Color backgroundColor) {
  if (LoadSceneManager* m = Instance()) {
    m->StartLoadScene(sceneName, backgroundSprite, backgroundColor);
    return;
  }
  eng::log::info("LoadSceneManager: no loading screen, loading '{0}' directly", sceneName);
  eng::scenes::loadNow(sceneName);  // logs an unknown name itself
}

void LoadSceneManager::awake() {
  if (!managerSlot().claim(*this)) {
    // The first loading screen stays for the whole game; a copy in a scene loaded later goes.
    eng::destroy(gameObject());
    return;
  }
  // Marks the one instance that owns the slot. A rejected copy is destroyed too, and without this
  // flag its onDestroy would ask to release a slot it never held.
  claimed_ = true;
  eng::markPersistent(gameObject());
}

void LoadSceneManager::start() {
  if (loadOnStart) StartLoadScene();
}

void LoadSceneManager::onDestroy() {
  if (claimed_) managerSlot().release(*this);
}

// The fade-out counts as loading. Its completion deactivates this object, which would hide the
// screen in the middle of a new load begun during the fade.
bool LoadSceneManager::IsLoading() const { return routine_.running() || fadeOut_.alive(); }

bool LoadSceneManager::Begin(const std::string& sceneName) {
  if (IsLoading()) {
    eng::log::info("LoadSceneManager: a load is already running; the request for '{0}' is ignored", sceneName);
    return false;
  }
  // HideLoadingScreen switched the object off after the previous load, so it has to be active
  // again before the routine is started on it. A refused request is dropped, not queued.
  gameObject().setActive(true);
  return true;
}

void LoadSceneManager::StartLoadScene() {
  if (!Begin(SceneName)) return;
  routine_ = startRoutine(LoadSequence(SceneName));
}

void LoadSceneManager::StartLoadScene(const std::string& sceneName, const eng::ui::Sprite* backgroundSprite,
                                      eng::Color backgroundColor) {
  if (!Begin(sceneName)) return;
  // The bar still shows the fill of the previous load and would start there until the first
  // progress arrives.
  if (eng::ui::Image* bar = loadingBar.get()) bar->setFillAmount(0.f);
  if (eng::ui::Image* bg = background.get()) {
    bg->sprite = eng::AssetRef<const eng::ui::Sprite>(backgroundSprite);
    bg->color = backgroundColor;
  }
  routine_ = startRoutine(LoadSequence(sceneName));
}

// The name is taken by value because the coroutine outlives the call: after the first co_await a
// reference to the caller's string could dangle.
eng::Routine LoadSceneManager::LoadSequence(std::string sceneName) {
  load_.reset();
  if (eng::ui::CanvasGroup* group = loadingScreen.get()) {
    // While it shows, the screen takes the pointer: the menu under it is not clickable during a load.
    group->blocksRaycasts = true;
    fadeIn_.kill();
    fadeIn_ = eng::tween::alpha(*group, 1.f, kFadeSeconds, unscaled());
  }
  if (eng::ui::Text* tip = loadingTip.get()) {
    const LoadingSceneTip* data = tipData.get();
    if (!data || data->tips.empty()) {
      // The load goes on without a tip rather than leaving the player on a screen that never ends.
      eng::log::error("LoadSceneManager: the tip list is empty or missing; no tip is shown");
      tip->setText({});
    } else {
      tip->setText(data->Tip());
    }
  }
  // Waits in real time, with the screen already fading in, before the load is even requested.
  if (loadDelayed) co_await eng::realSeconds(delay);

  load_ = eng::scenes::loadAsync(sceneName, LoadAdditively ? eng::LoadMode::Additive : eng::LoadMode::Single);
  // No handle means the load did not start, so there is nothing to poll; the screen fades out and
  // the current scene goes on.
  if (!load_) {
    eng::log::error("LoadSceneManager: cannot load scene '{0}'", sceneName);
    FadeOut();
    co_return;
  }
  // Looks at the load once a frame and gives control back in between, so the bar and the fade can
  // move. The loop can also end in a failed load, which is why failed is asked afterwards.
  while (!load_->isDone()) {
    if (eng::ui::Image* bar = loadingBar.get()) bar->setFillAmount(load_->progress());
    co_await eng::nextFrame();
  }
  if (load_->failed()) eng::log::error("LoadSceneManager: loading scene '{0}' failed", sceneName);
  FadeOut();
}

void LoadSceneManager::FadeOut() {
  // A quick load can finish before the fade-in does; left alive, that tween would pull the same
  // alpha towards 1 while this one pulls it to 0.
  fadeIn_.kill();
  eng::ui::CanvasGroup* group = loadingScreen.get();
  // Without a canvas group there is no fade whose end could hide the object, so it is hidden at
  // once.
  if (!group) {
    HideLoadingScreen();
    return;
  }
  eng::TweenOptions o = unscaled();
  // The reference is resolved when the fade ends, so a manager destroyed in the meantime is not
  // touched.
  o.onComplete = [self = eng::Ref<LoadSceneManager>(this)] {
    if (LoadSceneManager* m = self.get()) m->HideLoadingScreen();
  };
  fadeOut_ = eng::tween::alpha(*group, 0.f, kFadeSeconds, std::move(o));
}

void LoadSceneManager::HideLoadingScreen() { gameObject().setActive(false); }

// ---------------- small helpers ----------------

void DontDestroyOnLoad::awake() { eng::markPersistent(gameObject()); }

void LoadScene::Load(std::string sceneName) {
  // No picture and a fully transparent colour: the loading background adds nothing of its own.
  LoadSceneManager::LoadOrDirect(sceneName, nullptr, eng::Color{0.f, 0.f, 0.f, 0.f});
}

}  // namespace holdout
