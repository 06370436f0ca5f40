// The small level behaviours: the escape's order of events, an object that switches itself off on every
// enable, tweened moves and turns bound from a level's event list, and the random pick of one model.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../game/game_test.hpp"
#include "../game/player_world.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/settings/settings_collection.hpp"
#include "frontend/game_manager.hpp"
#include "player/player_inventory.hpp"
#include "world/generic_interactable.hpp"
#include "world/world_utilities.hpp"

using namespace holdout;
using nlohmann::json;

namespace {

// ---- the escape ----

// What the hub hears, and whether the player was still on at that moment.
struct EscapeWatch {
  VKLPlayer* player = nullptr;
  std::vector<std::string> order;
  std::string state() const { return player && player->gameObject().activeSelf() ? " (player on)" : " (player off)"; }
  void OnInventoryFinished(InventoryFinishedInfo info) { order.push_back("points " + std::to_string(info.points) + state()); }
  void OnEndGame(EndGameInfo info) { order.push_back("end " + info.username + (info.won ? " won" : " lost") + state()); }
};

class Escape : public holdout::testing::PlayerWorld {};

TEST_F(Escape, ReportsThePointsThenSwitchesThePlayerOffThenEndsTheRun) {
  eng::SettingsCollection settings;
  settings.getOrCreateString("username", "Ana");
  eng::setGlobalSettings(&settings);
  for (bool won : {true, false}) {
    SCOPED_TRACE(won);
    EscapeWatch watch;
    VKLGameplayEvents::ClearAll();
    VKLGameplayEvents::OnInventorySystemFinished.subscribe(watch, &EscapeWatch::OnInventoryFinished);
    VKLGameplayEvents::OnEndGame.subscribe(watch, &EscapeWatch::OnEndGame);
    loadLevel(json::array(
        {{{"id", "escape"}, {"name", "Escape"},
          {"components", {{{"type", "GenericInteractable"}, {"fields", {{"pointsCost", 300}}}},
                          {{"type", "EndGame"}, {"fields", {{"wonGame", won}}}}}}},
         {{"id", "game-over"}, {"name", "Game Over"}, {"template", "templates/game_over"}}}));
    world.step();
    spawnPlayer();
    watch.player = hub;
    VKLPlayerInventory* inventory = hub->GetInventory();
    inventory->RemovePoints(inventory->Points() - 1000);
    eng::GameObject* escape = eng::findObject("Escape");
    ASSERT_NE(escape, nullptr);
    escape->getComponent<GenericInteractable>()->Interact(*hub);
    EXPECT_EQ(watch.order, (std::vector<std::string>{"points 700 (player on)",
                                               std::string("end Ana ") + (won ? "won" : "lost") + " (player off)"}));
    EXPECT_FALSE(hub->gameObject().activeSelf());

    // The run's result: won or lost as the listener says, with the wallet as it was at the escape.
    world.stepSeconds(0.3f);
    VKLGameManager* manager = VKLGameManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->GameOverShown());
    EXPECT_EQ(manager->Result().won, won);
    EXPECT_EQ(manager->Result().points, 700);
    VKLGameplayEvents::ClearAll();
  }
}

// ---- switching off ----

class SelfDisabling : public holdout::testing::GameTest {
 protected:
  // An inactive object carrying the component, so the test sees its first enable.
  DisableGameobject& make(float delay) {
    eng::GameObject& g = eng::createObject("Flash");
    g.setActive(false);
    DisableGameobject& d = g.addComponent<DisableGameobject>();
    d.delay = delay;
    d.OnDeactivated.addListener({}, [this, &g] {
      events.push_back(eng::time::now());
      activeAtEvent.push_back(g.activeSelf());
    });
    return d;
  }
  std::vector<double> events;
  std::vector<bool> activeAtEvent;
};

TEST_F(SelfDisabling, WithoutADelayTheEventComesFirstOnEveryEnable) {
  DisableGameobject& d = make(0);
  for (int i = 1; i <= 2; ++i) {
    d.gameObject().setActive(true);
    EXPECT_FALSE(d.gameObject().activeSelf()) << i;
    EXPECT_EQ(activeAtEvent, std::vector<bool>(static_cast<std::size_t>(i), true)) << i;
    world.step();
  }
}

TEST_F(SelfDisabling, WithADelayTheObjectGoesOffThenTheEventOnEveryEnable) {
  DisableGameobject& d = make(2);
  for (int i = 1; i <= 2; ++i) {
    SCOPED_TRACE(i);
    const double on = eng::time::now();
    d.gameObject().setActive(true);
    world.stepSeconds(1.9f);
    EXPECT_TRUE(d.gameObject().activeSelf());
    world.stepSeconds(0.2f);
    EXPECT_FALSE(d.gameObject().activeSelf());
    ASSERT_EQ(events.size(), static_cast<std::size_t>(i));
    EXPECT_FALSE(activeAtEvent.back());   // the step that switched its own object off went on to the event
    EXPECT_NEAR(events.back() - on, 2.0, 0.05);
  }

  // Disabling the component alone drops the wait: the next enable waits its whole delay again.
  d.gameObject().setActive(true);
  world.stepSeconds(1.5f);
  d.setEnabled(false);
  d.setEnabled(true);
  world.stepSeconds(1.0f);
  EXPECT_TRUE(d.gameObject().activeSelf());
  world.stepSeconds(1.1f);
  EXPECT_FALSE(d.gameObject().activeSelf());
  EXPECT_EQ(events.size(), 3u);
}

// ---- moves, turns and the model pick, as a level sets them up ----

class LevelBehaviours : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::registerEngine(world.registry());
  }
  eng::LoadReport load(json objects) {
    json doc = {{"format", 1}, {"name", "Utilities"}, {"objects", objects}};
    eng::LoadReport report;
    EXPECT_NE(eng::scenes::loadFromJson(doc, "Utilities", report), nullptr);
    world.step();
    return report;
  }
};

TEST_F(LevelBehaviours, ABoughtDoorMovesAndTurnsThroughItsEventList) {
  load(json::array(
      {{{"id", "door"}, {"name", "Door"},
        {"transform", {{"position", {0, 1, 0}}}},
        {"components",
         {{{"type", "GenericInteractable"},
           {"fields", {{"OnInteractEvent", {{{"target", "door"}, {"component", "MoveObject"}, {"op", "Move"}},
                                            {{"target", "door"}, {"component", "RotateObject"}, {"op", "Rotate"}}}}}}},
          {{"type", "MoveObject"}, {"fields", {{"targetPosition", {0, 3.5, 0}}, {"time", 1}, {"easeType", "NotUsed"}}}},
          {{"type", "RotateObject"}, {"fields", {{"targetRotation", {0, 90, 0}}, {"time", 1}}}}}}}}));
  eng::GameObject* door = eng::findObject("Door");
  ASSERT_NE(door, nullptr);
  GenericInteractable* use = door->getComponent<GenericInteractable>();
  use->OnInteractEvent.invoke();
  world.stepSeconds(0.5f);
  // An unset ease is the tween layer's default (a quadratic ease-out: three quarters of the way at half
  // time), not a jump and not linear.
  EXPECT_NEAR(door->transform().localPosition().y, 1 + 2.5f * eng::evaluateEase(eng::kDefaultEase, 0.5f), 0.05f);
  use->OnInteractEvent.invoke();   // a second move to the same place runs alongside and ends there too
  world.stepSeconds(1.6f);
  EXPECT_NEAR(door->transform().localPosition().y, 3.5f, 1e-3f);
  EXPECT_NEAR(door->transform().localEulerAngles().y, 90.f, 1e-2f);
}

TEST_F(LevelBehaviours, MeshSelectorShowsExactlyOneAndAnEmptyListIsReported) {
  json objects = json::array({{{"id", "pick"}, {"name", "Pick"},
                               {"components", {{{"type", "MeshSelector"},
                                                {"fields", {{"selectOnStart", true},
                                                            {"renderers", {{{"object", "a"}}, {{"object", "b"}}, {{"object", "c"}}}}}}}}}},
                              {{"id", "a"}, {"name", "A"}},
                              {{"id", "b"}, {"name", "B"}},
                              {{"id", "c"}, {"name", "C"}},
                              {{"id", "none"}, {"name", "None"},
                               {"components", {{{"type", "MeshSelector"}, {"fields", {{"selectOnStart", true}}}}}}}});
  const eng::LoadReport report = load(objects);
  bool emptyReported = false;
  for (const eng::LoadProblem& p : report.problems())
    emptyReported = emptyReported || (p.object == "none" && p.field.find("renderers") != std::string::npos);
  EXPECT_TRUE(emptyReported);

  MeshSelector* selector = eng::findObject("Pick")->getComponent<MeshSelector>();
  std::set<std::string> seen;
  for (int i = 0; i < 40; ++i) {
    if (i > 0) selector->Select();
    std::vector<std::string> shown;
    for (const eng::Ref<eng::GameObject>& r : selector->renderers)
      if (r.get()->activeSelf()) shown.push_back(r.get()->name());
    ASSERT_EQ(shown.size(), 1u) << i;
    seen.insert(shown.front());
  }
  EXPECT_EQ(seen.size(), 3u);   // each of the three comes up in forty picks
}

}  // namespace
