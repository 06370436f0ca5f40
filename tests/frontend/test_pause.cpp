// The pause: time, gameplay input, the pointer and the pause panels, and leaving a paused level.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/settings/settings_collection.hpp"
#include "frontend/game_pauser.hpp"
#include "frontend/settings_integration.hpp"
#include "menus_fixture.hpp"

using namespace holdout;

namespace {

class Pause : public holdout::testing::MenusWorld {
 protected:
  void SetUp() override {
    holdout::testing::MenusWorld::SetUp();
    // As in the game, "Pause" sits with the gameplay actions it switches off.
    auto& map = gameplay.addMap("Player");
    fire = &map.addAction("Fire", eng::ActionKind::Button);
    fire->addBinding("<Keyboard>/f");
    map.addAction("Pause", eng::ActionKind::Button).addBinding("<Keyboard>/escape");
    gameplay.enable();
    fire->performed.subscribe(*this, &Pause::onFire);
  }
  void TearDown() override {
    fire->performed.unsubscribe(*this, &Pause::onFire);
    holdout::testing::MenusWorld::TearDown();
  }
  void onFire(const eng::ActionContext&) { ++fired; }

  // A pauser with two panels, the first shown on pause.
  VKLGamePauser& makePauser(eng::InputActionAsset* actions) {
    menu = &eng::createObject("Pause Menu");
    subMenu = &eng::createObject("Settings Menu");
    menu->setActive(false);
    subMenu->setActive(false);
    eng::GameObject& host = eng::createObject("Pauser");
    host.setActive(false);
    auto& p = host.addComponent<VKLGamePauser>();
    p.inputActions = actions;
    p.inputActionsToDisable = {&gameplay};
    p.pauseMenus = {eng::Ref<eng::GameObject>(menu), eng::Ref<eng::GameObject>(subMenu)};
    host.setActive(true);
    return p;
  }
  void tap(const char* path) {
    eng::input::setControl(path, 1);
    world.step();
    eng::input::setControl(path, 0);
    world.step();
  }
  // Whether scaled time moves over a few frames.
  bool clockRuns() {
    const double before = eng::time::now();
    world.stepFrames(3);
    return eng::time::now() > before;
  }
  void expectRunning(bool withMenus = true) {
    EXPECT_EQ(eng::time::scale(), 1.f);
    EXPECT_TRUE(clockRuns());
    EXPECT_TRUE(fire->enabled());
    if (!withMenus) return;
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_FALSE(subMenu->activeSelf());
  }

  eng::InputActionAsset gameplay;
  eng::InputAction* fire = nullptr;
  int fired = 0;
  eng::GameObject* menu = nullptr;
  eng::GameObject* subMenu = nullptr;
};

TEST_F(Pause, PressingPauseStopsTimeAndInputAndFreesThePointerThenRestoresThem) {
  loadScene(nlohmann::json::array());
  eng::input::setCursor(eng::CursorLock::Locked, false);
  VKLGamePauser& pauser = makePauser(&gameplay);
  world.step();

  tap("<Keyboard>/escape");
  EXPECT_TRUE(pauser.IsPaused());
  EXPECT_EQ(eng::time::scale(), 0.f);
  EXPECT_FALSE(clockRuns());
  EXPECT_FALSE(fire->enabled());
  tap("<Keyboard>/f");
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(eng::input::cursorLock(), eng::CursorLock::None);
  EXPECT_TRUE(eng::input::cursorVisible());
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(subMenu->activeSelf());

  subMenu->setActive(true);   // a sub-panel opened from the pause menu
  tap("<Keyboard>/escape");
  EXPECT_FALSE(pauser.IsPaused());
  expectRunning();
  EXPECT_EQ(eng::input::cursorLock(), eng::CursorLock::Locked);
  EXPECT_FALSE(eng::input::cursorVisible());
  tap("<Keyboard>/f");
  EXPECT_EQ(fired, 1);
}

TEST_F(Pause, ResumingWhileRunningIsHarmless) {
  loadScene(nlohmann::json::array());
  eng::input::setCursor(eng::CursorLock::Locked, false);
  VKLGamePauser& pauser = makePauser(&gameplay);
  pauser.ResumeGame();
  expectRunning();
  EXPECT_EQ(eng::input::cursorLock(), eng::CursorLock::Locked);   // a resume with no pause leaves the pointer
}

TEST_F(Pause, MissingPauseActionIsReportedAndSkipped) {
  loadScene(nlohmann::json::array());
  eng::InputActionAsset noPause;
  noPause.addMap("Other").addAction("Jump", eng::ActionKind::Button).addBinding("<Keyboard>/escape");
  VKLGamePauser& pauser = makePauser(&noPause);
  EXPECT_TRUE(world.log().contains(eng::log::Level::Error, "no action \"Pause\""));
  tap("<Keyboard>/escape");
  EXPECT_FALSE(pauser.IsPaused());
  pauser.setEnabled(false);   // nothing to unsubscribe
  pauser.setEnabled(true);
  pauser.PauseGame();          // the menu's buttons still work
  EXPECT_EQ(eng::time::scale(), 0.f);
  pauser.ResumeGame();
  expectRunning();
}

// Disabling, deactivating or destroying the pauser while paused all resume.
TEST_F(Pause, LeavingWhilePausedResumes) {
  loadScene(nlohmann::json::array());
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    VKLGamePauser& pauser = makePauser(&gameplay);
    pauser.PauseGame();
    ASSERT_EQ(eng::time::scale(), 0.f);
    if (way == 0) pauser.setEnabled(false);
    else if (way == 1) pauser.gameObject().setActive(false);
    else eng::destroy(pauser.gameObject());
    world.step();
    expectRunning();
  }
}

// Quitting to the main menu from the pause menu, and a level unloaded while paused, both leave the next
// scene at normal speed.
TEST_F(Pause, TheSceneAfterAPausedLevelRunsAtNormalSpeed) {
  useTestScenes();
  for (bool exitButton : {true, false}) {
    SCOPED_TRACE(exitButton);
    loadScene(nlohmann::json::array(), "Start");
    VKLGamePauser& pauser = makePauser(&gameplay);
    tap("<Keyboard>/escape");
    ASSERT_TRUE(pauser.IsPaused());
    if (exitButton) pauser.ExitGame();
    eng::scenes::loadNow("Target");
    world.stepFrames(2);
    ASSERT_TRUE(isLoaded("Target"));
    expectRunning(false);   // the panels went with the level
  }
}

// The pause menu's way to the touch layout screen shows only while the touch controls are on.
TEST_F(Pause, TheTouchLayoutButtonShowsOnlyWithTouchControlsOn) {
  VKLGamePauser& pauser = makePauser(&gameplay);
  eng::GameObject& button = eng::createObject("Touch Layout");
  pauser.touchOnly = {eng::Ref<eng::GameObject>(&button)};
  eng::SettingsCollection settings;
  eng::SettingsCollection* before = eng::globalSettings();
  eng::setGlobalSettings(&settings);
  auto& touch = settings.getOrCreateBool(VKLSettingsInitializer::kMobileControls, false);
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on);
    touch.set(on);
    tap("<Keyboard>/escape");
    EXPECT_TRUE(pauser.IsPaused());
    EXPECT_EQ(button.activeSelf(), on);
    tap("<Keyboard>/escape");
    EXPECT_FALSE(pauser.IsPaused());
  }
  eng::setGlobalSettings(before);
}

}  // namespace
