/*
 * Builds a test world with the engine's and the game's components registered, for tests that end a
 * run by raising gameplay events. SetUp ties the board to the level data; loadLevel hands that
 * data to the loaded game manager and keeps pointers to the manager and its panel. A test calls
 * loadLevel before it uses either pointer.
 */
#pragma once
// A level with the shipped game-over template and a fake leaderboard, for the end of a run and the board
// panel.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/fake_leaderboard.hpp"
#include "engine/testing/test_world.hpp"
#include "engine/ui/graphic.hpp"
#include "frontend/game_manager.hpp"
#include "frontend/game_over_ui.hpp"
#include "frontend/leaderboard_data.hpp"
#include "frontend/level_preview.hpp"
#include "game_registration.hpp"

namespace holdout::testing {

class OutcomeWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    // The events are static, so listeners left by an earlier test would still hear this one.
    VKLGameplayEvents::ClearAll();
    eng::registerEngine(world.registry());
    registerGame(world.registry());
    board.leaderboardName = "Outpost";
    board.publicKey = "outpost-test";
    level.levelName = "Outpost";
    level.leaderboardData = &board;
  }
  void TearDown() override {
    // Tests install settings that live on their own stack and are gone by now, so the global
    // pointer must be dropped.
    eng::setGlobalSettings(nullptr);
    VKLGameplayEvents::ClearAll();
  }

  // The game-over template in a level of its own, with the test's level data; extra objects go first.
  VKLGameManager& loadLevel(nlohmann::json objects = nlohmann::json::array()) {
    objects.push_back({{"id", "game-over"}, {"name", "Game Over"}, {"template", "templates/game_over"}});
    nlohmann::json doc = {{"format", 1}, {"name", "Test Level"}, {"objects", objects}};
    eng::LoadReport report;
    EXPECT_NE(eng::scenes::loadFromJson(doc, "Test Level", report), nullptr);
    EXPECT_FALSE(report.hasErrors());
    manager = VKLGameManager::Instance();
    EXPECT_NE(manager, nullptr);
    manager->level = &level;
    panel = manager->gameOverUI.get();
    EXPECT_NE(panel, nullptr);
    world.step();
    return *manager;
  }

  static std::string textOf(const eng::Ref<eng::ui::Text>& t) { return t ? t->text() : std::string("<none>"); }
  // Also false before loadLevel, since panel starts out null.
  bool panelShown() const { return panel && panel->gameObject().activeInHierarchy(); }

  eng::testing::TestWorld world;
  eng::testing::FakeLeaderboard fake;
  LeaderboardData board;
  LevelPreviewData level;
  // Borrowed from the loaded scene, not owned; each loadLevel call sets both anew.
  VKLGameManager* manager = nullptr;
  VKLGameOverUI* panel = nullptr;
};

}  // namespace holdout::testing
