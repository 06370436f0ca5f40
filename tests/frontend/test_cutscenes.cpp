// Fly-throughs: the director's cycle over its containers, the container's travel along its dolly, the
// shape and arc-length spacing of a curved dolly track.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/camera_effects.hpp"
#include "engine/tween/ease.hpp"
#include "frontend/cutscene_container.hpp"
#include "frontend/cutscene_director.hpp"
#include "frontend/game_manager.hpp"
#include "menus_fixture.hpp"
#include "outcome_fixture.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"
#include "player/player_vitals.hpp"

namespace holdout {
namespace {

// How many of the director's containers are on, and (in `which`) the last one that is.
int activeCount(const VKLCutsceneDirector& d, int* which) {
  int n = 0;
  // With no container on, `which` keeps its old value, so callers set it to -1 first.
  for (std::size_t i = 0; i < d.cutscenes.size(); ++i)
    if (d.cutscenes[i]->gameObject().activeSelf()) {
      ++n;
      *which = static_cast<int>(i);
    }
  return n;
}

// The helpers build directors, containers and dollies in code without stepping the world, so a
// test can finish the wiring before the first frame runs.
class Cutscenes : public testing::MenusWorld {
 protected:
  VKLCutsceneContainer& addContainer(const std::string& name, float duration, eng::GameObject* parent = nullptr) {
    eng::GameObject& g = eng::createObject(name);
    if (parent) g.transform().setParent(&parent->transform());
    auto& c = g.addComponent<VKLCutsceneContainer>();
    c.duration = duration;
    return c;
  }
  eng::SplineDolly& addDolly(VKLCutsceneContainer& c, std::vector<eng::vec3> points) {
    eng::GameObject& g = eng::createObject(c.gameObject().name() + " Dolly");
    // As a child of the container, the dolly is inactive in the hierarchy whenever its container
    // is off.
    g.transform().setParent(&c.transform());
    auto& d = g.addComponent<eng::SplineDolly>();
    d.points = std::move(points);
    c.dolly = eng::Ref<eng::SplineDolly>(&d);
    return d;
  }
  VKLCutsceneDirector& addDirector(const std::vector<float>& durations) {
    eng::GameObject& g = eng::createObject("Director");
    auto& director = g.addComponent<VKLCutsceneDirector>();
    for (std::size_t i = 0; i < durations.size(); ++i) {
      auto& c = addContainer("Cutscene " + std::to_string(i), durations[i], &g);
      // The link goes both ways: the director lists the container, and the container knows whom to
      // tell when it ends. Without this one it would replay itself, as the container without a
      // director does below.
      c.cutsceneDirector = eng::Ref<VKLCutsceneDirector>(&director);
      director.cutscenes.emplace_back(&c);
    }
    return director;
  }
};

TEST_F(Cutscenes, DirectorCyclesItsContainersOneAtATime) {
  VKLCutsceneDirector& director = addDirector({15, 10, 20});
  // The switches of two full cycles, in game time, with the index each one switched to.
  std::vector<std::pair<double, int>> switches;
  const float dt = 0.0625f;   // exact in binary, and under the engine's longest frame
  // No valid index, so the first frame is recorded as the switch to container 0.
  int last = -1;
  // 80 s at 1/16 s a frame is 1280 frames: past the sixth switch at 70 s and short of the next one
  // at 90 s.
  for (int frame = 0; frame < static_cast<int>(80 / dt); ++frame) {
    world.step(dt);
    int which = -1;
    // Checked in every frame, so a switch may leave neither a gap nor two containers on together.
    ASSERT_EQ(activeCount(director, &which), 1) << "at " << eng::time::now() << " s";
    ASSERT_EQ(which, director.CurrentIndex());
    ASSERT_TRUE(director.CurrentCutscene()->Playing());
    if (which != last) switches.emplace_back(eng::time::now(), which);
    last = which;
  }
  // Running sums of the durations: 15, 15 + 10 = 25, 25 + 20 = 45, and then the same steps again
  // from 45.
  const std::vector<std::pair<double, int>> expected = {{0, 0}, {15, 1}, {25, 2}, {45, 0}, {60, 1}, {70, 2}};
  ASSERT_EQ(switches.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(switches[i].second, expected[i].second);
    // Switches are only seen after whole frames, so each may be off by up to two of them, 0.125 s.
    EXPECT_NEAR(switches[i].first, expected[i].first, 2 * dt) << "switch " << i;
  }
  // A full cycle takes the sum of the durations.
  EXPECT_NEAR(switches[3].first - switches[0].first, 45, 2 * dt);
  // The same holds when counted from another entry: container 1 starts at 15 s and again at 60 s.
  EXPECT_NEAR(switches[4].first - switches[1].first, 45, 2 * dt);
}

TEST_F(Cutscenes, OneEntryReplaysFromTheStartOfItsSpline) {
  VKLCutsceneDirector& director = addDirector({5});
  eng::SplineDolly& dolly = addDolly(*director.cutscenes[0], {{0, 0, 0}, {10, 0, 0}});
  std::vector<double> restarts;
  float previous = 0;
  // 256 frames of 1/16 s make 16 s, which leaves room for restarts at 5, 10 and 15 s and no
  // fourth.
  for (int frame = 0; frame < 16 * 16; ++frame) {
    world.step(0.0625f);
    EXPECT_TRUE(director.cutscenes[0]->gameObject().activeSelf());
    // The position does not fall while a shot plays, so a drop marks a restart.
    if (dolly.pathPosition < previous) restarts.push_back(eng::time::now());
    previous = dolly.pathPosition;
  }
  ASSERT_EQ(restarts.size(), 3u);
  for (std::size_t i = 0; i < restarts.size(); ++i) EXPECT_NEAR(restarts[i], 5.0 * static_cast<double>(i + 1), 0.125);
}

TEST_F(Cutscenes, ContainerMovesItsDollyOverItsDurationAndLoopsWithoutDirector) {
  VKLCutsceneContainer& c = addContainer("Alone", 4);
  // Evenly spaced points on a straight line, so x is simply 12 times the path position and y stays
  // at 1.
  eng::SplineDolly& dolly = addDolly(c, {{0, 1, 0}, {4, 1, 0}, {8, 1, 0}, {12, 1, 0}});
  eng::Transform& camera = dolly.transform();
  // There is no director to start this container, so the test does it.
  c.StartCutscene();
  const float dt = 0.0625f, d = 4;
  // The expected x puts the elapsed share of the duration through the ease: at 2 of 4 s it is 12
  // times the ease's value at 0.5.
  const auto expectAt = [&](float elapsed) {
    EXPECT_NEAR(camera.position().x, 12 * eng::evaluateEase(eng::kDefaultEase, elapsed / d), 1e-3) << elapsed;
    EXPECT_NEAR(camera.position().y, 1, 1e-4);
  };
  world.step(dt);   // the first frame of travel: at the start of the spline
  expectAt(dt);
  EXPECT_LT(camera.position().x, 0.5f);
  // With the frame already run this makes 32 frames of 1/16 s, or 2 s; the 32 after that reach 4
  // s.
  world.stepFrames(31, dt);   // D/2, at the tween layer's default ease
  expectAt(d / 2);
  world.stepFrames(32, dt);   // D: the end of the spline
  expectAt(d);
  EXPECT_NEAR(camera.position().x, 12, 1e-4);
  // No director to tell: it plays again from the start.
  world.stepFrames(2, dt);
  EXPECT_TRUE(c.Playing());
  // Below the middle of the track just after the end at 12, so it has jumped back and not stayed
  // or reversed.
  EXPECT_LT(camera.position().x, 6);
}

TEST_F(Cutscenes, DisablingAContainerStopsItWithoutAdvancingTheCycle) {
  VKLCutsceneDirector& director = addDirector({2, 2});
  // Halfway through the first container's 2 s.
  world.stepSeconds(1);
  director.cutscenes[0]->gameObject().setActive(false);
  // Far longer than the first container had left, so a cycle still running would have moved on by
  // now.
  world.stepSeconds(5);
  EXPECT_EQ(director.CurrentIndex(), 0);
  EXPECT_FALSE(director.cutscenes[0]->Playing());
}

TEST_F(Cutscenes, EmptyDirectorWarnsAndDoesNothing) {
  addDirector({});
  // Several frames, so an empty list has to hold up in the updates as well as at the start.
  world.stepFrames(10);
  EXPECT_TRUE(world.log().contains("no cutscenes to play"));
}

TEST_F(Cutscenes, SplineRunsFromEndToEndEvenlyByArcLength) {
  eng::GameObject& g = eng::createObject("Track");
  auto& dolly = g.addComponent<eng::SplineDolly>();
  // Uneven spacing and a sharp turn: parameter steps would bunch up on the short segment.
  dolly.points = {{0, 0, 0}, {1, 0, 0}, {1.5f, 0, 2}, {6, 1, 2}, {6, 1, 9}};
  EXPECT_NEAR(glm::length(dolly.evaluate(0) - dolly.points.front()), 0, 1e-5);
  EXPECT_NEAR(glm::length(dolly.evaluate(1) - dolly.points.back()), 0, 1e-4);

  const int steps = 200;
  const float length = dolly.length();
  float travelled = 0;
  eng::vec3 prev = dolly.evaluate(0);
  // Equal steps of the path position should cover equal distances: each of the 200 has to be
  // within 5% of a two-hundredth of the length.
  for (int i = 1; i <= steps; ++i) {
    eng::vec3 p = dolly.evaluate(static_cast<float>(i) / steps);
    const float step = glm::length(p - prev);
    // A step of zero would mean that the camera stalls, for example at a control point.
    EXPECT_GT(step, 0) << "at " << i;
    EXPECT_NEAR(step, length / steps, 0.05f * length / steps) << "at " << i;
    travelled += step;
    prev = p;
  }
  // Straight chords cut the bends slightly short, hence the 1% allowance.
  EXPECT_NEAR(travelled, length, 0.01f * length);

  dolly.setPathPosition(2);   // clamped
  EXPECT_EQ(dolly.pathPosition, 1);
  // Setting the position moves the transform at once; the world is not stepped here.
  EXPECT_NEAR(glm::length(g.transform().position() - dolly.points.back()), 0, 1e-4);
}

// The menu's fly-through brings its own set and drives the menu's camera through it, shot after shot.
TEST_F(Cutscenes, TheMenuFlyThroughDrivesTheMenuCamera) {
  loadScene({{{"id", "menu-camera"}, {"name", "Menu Camera"}, {"components", {{{"type", "eng.Camera"}}}}},
             {{"id", "menu-cutscene"}, {"template", "templates/menu_cutscene"}}},
            "Menu");
  // Any warning from loading the template fails the test, whatever its text.
  EXPECT_FALSE(world.log().contains(eng::log::Level::Warning, "")) << world.log().dump();
  world.step();
  auto* director = eng::findObject("Menu Cutscene")->getComponent<VKLCutsceneDirector>();
  ASSERT_NE(director, nullptr);
  eng::Camera* camera = eng::Camera::main();
  ASSERT_NE(camera, nullptr);
  std::vector<int> shown;
  for (int i = 0; i < 40; ++i) {
    world.stepSeconds(1);
    int which = -1;
    ASSERT_EQ(activeCount(*director, &which), 1);
    // Repeats are folded, so `shown` holds the order of the shots and not the 40 samples.
    if (shown.empty() || shown.back() != which) shown.push_back(which);
    const eng::SplineDolly* dolly = director->CurrentCutscene()->dolly.get();
    ASSERT_NE(dolly, nullptr);
    // The main camera has to sit on the dolly of the shot now playing, also right after a cut.
    EXPECT_NEAR(glm::length(camera->transform().position() - dolly->transform().position()), 0, 1e-4);
  }
  // Two shots, and the return to the first within 40 s.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 0}));
}

using OutpostGameOver = testing::OutcomeWorld;

// The panel's fly-through takes over the screen once the player is gone: its own camera, driven through
// the hall, the office and the yard in turn.
TEST_F(OutpostGameOver, TheFlyThroughRunsBehindThePanel) {
  // The shipped level brings its own game manager, so loadLevel is not used and the fixture's
  // manager and panel stay null.
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("Outpost"), report), nullptr);
  EXPECT_FALSE(report.hasErrors()) << world.log().dump();
  world.step();
  VKLGameManager* m = VKLGameManager::Instance();
  ASSERT_NE(m, nullptr);
  eng::GameObject* cutscene = m->gameOverCutscene.get();
  ASSERT_NE(cutscene, nullptr);
  // During play the fly-through is off; only the end of the run turns it on.
  EXPECT_FALSE(cutscene->activeInHierarchy());
  VKLPlayer* player = VKLPlayerManager::Instance() ? VKLPlayerManager::Instance()->GetPlayer() : nullptr;
  ASSERT_NE(player, nullptr);
  player->GetPlayerVitals()->RemoveHealth(10000);
  // Outlasts the wait after a death: the game-over tests find the panel still hidden at 2.4 s and
  // shown at 2.6 s.
  world.stepSeconds(2.7f);
  ASSERT_TRUE(m->GameOverShown());
  EXPECT_TRUE(cutscene->activeInHierarchy());
  auto* director = cutscene->getComponent<VKLCutsceneDirector>();
  ASSERT_NE(director, nullptr);
  ASSERT_EQ(director->cutscenes.size(), 3u);

  world.stepSeconds(2);   // the player has gone off by now
  // Looked up only now, since the main camera changes once the player is gone.
  eng::Camera* camera = eng::Camera::main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->transform().parent(), &cutscene->transform()) << "the cutscene's own camera";
  std::vector<int> shown;
  for (int i = 0; i < 50; ++i) {
    // Sampled before the step, so the shot already playing is the first one noted.
    int which = -1;
    ASSERT_EQ(activeCount(*director, &which), 1);
    if (shown.empty() || shown.back() != which) shown.push_back(which);
    const eng::SplineDolly* dolly = director->CurrentCutscene()->dolly.get();
    ASSERT_NE(dolly, nullptr);
    EXPECT_NEAR(glm::length(camera->transform().position() - dolly->transform().position()), 0, 1e-4);
    world.stepSeconds(1);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
  // Only warnings that mention a cutscene count here; the full level may log others.
  EXPECT_FALSE(world.log().contains(eng::log::Level::Warning, "Cutscene")) << world.log().dump();
}

}  // namespace
}  // namespace holdout
