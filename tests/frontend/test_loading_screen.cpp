// The loading screen: its timings on real time while the game is paused, the refusal of a second request,
// unknown and unreadable scenes, an empty tip list, single-mode loads that keep only the loading screen,
// the second copy that removes itself, and the direct load when there is no loading screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "frontend/load_scene_manager.hpp"
#include "menus_fixture.hpp"

using namespace holdout;
using nlohmann::json;

namespace {

json rect() { return {{"type", "eng.RectTransform"}, {"fields", json::object()}}; }

// A loading screen as the shipped template builds it: the manager's own object is the faded group.
json loadingScreen(const std::string& id = "ls", bool delayed = false) {
  auto child = [](const std::string& cid, json widget) {
    return json{{"id", cid}, {"name", cid}, {"components", json::array({rect(), std::move(widget)})}};
  };
  return {
      {"id", id},
      {"name", "Loading Screen"},
      {"components", json::array({rect(),
                                  {{"type", "eng.Canvas"}, {"fields", {{"sortOrder", 100}}}},
                                  {{"type", "eng.CanvasGroup"}, {"fields", {{"alpha", 0}, {"blocksRaycasts", false}}}},
                                  {{"type", "LoadSceneManager"},
                                   {"fields",
                                    {{"loadDelayed", delayed},
                                     {"loadingScreen", {{"object", id}}},
                                     {"loadingBar", {{"object", id + "-bar"}}},
                                     {"loadingTip", {{"object", id + "-tip"}}},
                                     {"background", {{"object", id + "-bg"}}}}}}})},
      {"children", json::array({child(id + "-bg", {{"type", "eng.Image"}, {"fields", json::object()}}),
                                child(id + "-bar", {{"type", "eng.Image"}, {"fields", {{"type", "Filled"}}}}),
                                child(id + "-tip", {{"type", "eng.Text"}, {"fields", json::object()}})})}};
}

class LoadingScreen : public holdout::testing::MenusWorld {
 protected:
  LoadSceneManager& start(bool delayed = false) {
    useTestScenes();
    loadScene(json::array({loadingScreen("ls", delayed), {{"id", "m"}, {"name", "Start Marker"}}}));
    LoadSceneManager* m = LoadSceneManager::Instance();
    EXPECT_NE(m, nullptr);
    tips.tips = {"Reload behind cover.", "Headshots pay more."};
    m->tipData = &tips;
    return *m;
  }
  static float alpha(LoadSceneManager& m) { return m.loadingScreen.get()->alpha; }
  static float bar(LoadSceneManager& m) { return m.loadingBar.get()->fillAmount; }
  // Steps until the load reports done (bounded); returns the bar values seen meanwhile.
  std::vector<float> stepUntilDone(LoadSceneManager& m) {
    std::vector<float> seen;
    for (int i = 0; i < 120 && !(m.CurrentLoad() && m.CurrentLoad()->isDone()); ++i) {
      world.step();
      seen.push_back(bar(m));
    }
    EXPECT_TRUE(m.CurrentLoad() && m.CurrentLoad()->isDone());
    return seen;
  }

  LoadingSceneTip tips;
};

TEST_F(LoadingScreen, FadesInWaitsLoadsAndFadesOutOnRealTimeWhilePaused) {
  LoadSceneManager& m = start(/*delayed=*/true);
  eng::GameObject& screen = m.gameObject();
  eng::time::setScale(0);
  const double gameTime = eng::time::now();

  const double requested = eng::time::realNow();
  m.StartLoadScene("Target", nullptr, eng::Color{1, 1, 1, 1});
  EXPECT_TRUE(m.IsLoading());
  EXPECT_EQ(bar(m), 0.f);
  const std::string tip = m.loadingTip.get()->text();
  EXPECT_TRUE(tip == tips.tips[0] || tip == tips.tips[1]) << tip;

  world.stepSeconds(0.25f);
  EXPECT_GT(alpha(m), 0.f);
  EXPECT_LT(alpha(m), 1.f);
  world.stepSeconds(0.3f);
  EXPECT_FLOAT_EQ(alpha(m), 1.f);

  // The load waits for the delay, two seconds after the request.
  while (!m.CurrentLoad() && eng::time::realNow() - requested < 3) world.step();
  ASSERT_NE(m.CurrentLoad(), nullptr);
  EXPECT_NEAR(eng::time::realNow() - requested, 2.0, 1.5 / 60);

  std::vector<float> seen = stepUntilDone(m);
  ASSERT_FALSE(seen.empty());
  for (float v : seen) {
    EXPECT_GE(v, 0.f);
    EXPECT_LT(v, 1.f);  // the bar keeps the last progress it was given; it is not set to full
  }
  EXPECT_GT(bar(m), 0.f);

  // Done: the fade-out starts and hides the screen half a second later.
  world.step();
  EXPECT_LT(alpha(m), 1.f);
  EXPECT_TRUE(screen.activeSelf());
  world.stepSeconds(0.5f);
  EXPECT_FALSE(screen.activeSelf());
  EXPECT_FALSE(m.IsLoading());
  EXPECT_EQ(eng::time::now(), gameTime);  // all of it ran while the game stood still

  // Single mode: the old scene went, the loading screen stayed as the instance.
  EXPECT_TRUE(isLoaded("Target"));
  EXPECT_FALSE(isLoaded("Start"));
  EXPECT_EQ(eng::findObject("Start Marker"), nullptr);
  EXPECT_NE(eng::findObject("Target Marker"), nullptr);
  EXPECT_EQ(LoadSceneManager::Instance(), &m);
  EXPECT_TRUE(screen.scene().isPersistent());
}

TEST_F(LoadingScreen, WithoutDelayTheLoadStartsInTheRequestFrame) {
  LoadSceneManager& m = start();
  m.StartLoadScene("Target", nullptr, eng::Color{0, 0, 0, 0});
  ASSERT_NE(m.CurrentLoad(), nullptr);
  EXPECT_EQ(m.CurrentLoad()->sceneName(), "Target");
  EXPECT_EQ(m.CurrentLoad()->mode(), eng::LoadMode::Single);
}

TEST_F(LoadingScreen, ASecondRequestWhileOneRunsIsIgnored) {
  LoadSceneManager& m = start(/*delayed=*/true);
  m.StartLoadScene("Target", nullptr, eng::Color{1, 1, 1, 1});
  world.stepSeconds(0.5f);
  m.StartLoadScene("Start", nullptr, eng::Color{1, 1, 1, 1});
  EXPECT_TRUE(world.log().contains("request for 'Start' is ignored")) << world.log().dump();
  world.stepSeconds(1.6f);
  ASSERT_NE(m.CurrentLoad(), nullptr);
  EXPECT_EQ(m.CurrentLoad()->sceneName(), "Target");

  // Still refused during the fade-out, which would otherwise hide the new sequence's screen.
  stepUntilDone(m);
  world.step();
  world.log().clear();
  m.StartLoadScene("Start", nullptr, eng::Color{1, 1, 1, 1});
  EXPECT_TRUE(world.log().contains("is ignored"));
  world.stepSeconds(0.6f);
  EXPECT_FALSE(m.gameObject().activeSelf());
  EXPECT_TRUE(isLoaded("Target"));

  // Hidden: the next request shows the screen again, with the bar back at 0 and the new background.
  m.loadingBar.get()->setFillAmount(0.7f);
  m.StartLoadScene("Start", nullptr, eng::Color{0.2f, 0.3f, 0.4f, 1});
  EXPECT_TRUE(m.gameObject().activeSelf());
  EXPECT_EQ(bar(m), 0.f);
  EXPECT_EQ(m.background.get()->sprite.get(), nullptr);
  EXPECT_EQ(m.background.get()->color, (eng::Color{0.2f, 0.3f, 0.4f, 1}));
  EXPECT_TRUE(m.IsLoading());
}

TEST_F(LoadingScreen, AFailedLoadLogsAndFadesOutInsteadOfHanging) {
  for (const char* name : {"Nowhere", "Unreadable"}) {
    SCOPED_TRACE(name);
    LoadSceneManager& m = start();
    world.log().clear();
    m.StartLoadScene(name, nullptr, eng::Color{1, 1, 1, 1});
    for (int i = 0; i < 10 && m.CurrentLoad() && !m.CurrentLoad()->isDone(); ++i) world.step();
    world.stepSeconds(0.6f);
    EXPECT_TRUE(world.log().contains(eng::log::Level::Error, name)) << world.log().dump();
    EXPECT_FALSE(m.IsLoading());
    EXPECT_FALSE(m.gameObject().activeSelf());
    EXPECT_TRUE(isLoaded("Start"));  // nothing was lost: the scene the player was in stays
  }
}

TEST_F(LoadingScreen, AnEmptyTipListIsAnErrorButTheLoadGoesOn) {
  LoadSceneManager& m = start();
  tips.tips.clear();
  m.StartLoadScene("Target", nullptr, eng::Color{1, 1, 1, 1});
  EXPECT_TRUE(world.log().contains(eng::log::Level::Error, "tip list is empty"));
  EXPECT_EQ(m.loadingTip.get()->text(), "");
  stepUntilDone(m);
  world.stepSeconds(0.6f);
  EXPECT_TRUE(isLoaded("Target"));
  EXPECT_FALSE(m.gameObject().activeSelf());
}

TEST_F(LoadingScreen, ASecondLoadingScreenRemovesItself) {
  useTestScenes();
  loadScene(json::array({loadingScreen("first"), loadingScreen("second")}));
  LoadSceneManager* m = LoadSceneManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(&m->gameObject(), eng::findObject("Loading Screen"));
  world.step();
  std::vector<LoadSceneManager*> all;
  eng::findAll(all, true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], m);
}

TEST_F(LoadingScreen, WithoutALoadingScreenTheSceneLoadsDirectly) {
  useTestScenes();
  loadScene(
      json::array({{{"id", "m"}, {"name", "Start Marker"}, {"components", json::array({{{"type", "LoadScene"}}})}}}));
  ASSERT_EQ(LoadSceneManager::Instance(), nullptr);
  eng::findObject("Start Marker")->getComponent<LoadScene>()->Load("Target");
  world.step();
  EXPECT_TRUE(isLoaded("Target"));
  EXPECT_FALSE(isLoaded("Start"));
}

}  // namespace
