// The end of a run: the result record on death and on escape, the first outcome winning, one user-name
// read for the panel and the upload, and the panel whatever the upload does.
#include <gtest/gtest.h>

#include "engine/core/prefs.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/summary.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_driver.hpp"
#include "frontend/load_scene_manager.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"
#include "player/player_vitals.hpp"
#include "outcome_fixture.hpp"

namespace holdout::testing {
namespace {

using Outcome = OutcomeWorld;

TEST_F(Outcome, DeathInTheThirdRoundShowsAndUploadsRoundThreeAfterTheWait) {
  eng::SettingsCollection settings;
  settings.getOrCreateString("username", "Ann");
  eng::setGlobalSettings(&settings);
  loadLevel();
  VKLGameplayEvents::ZombieDied({});
  // What the vitals' death raise brings about: the director and the inventory report inside it.
  VKLGameplayEvents::PlayerDied({"Ann"});
  VKLGameplayEvents::WaveSystemFinished({2});
  VKLGameplayEvents::InventorySystemFinished({740});
  world.stepSeconds(1.f);
  VKLGameplayEvents::ZombieDied({});   // kills during the wait still count
  world.stepSeconds(1.4f);
  EXPECT_FALSE(panelShown());
  EXPECT_TRUE(fake.uploads().empty());
  world.stepSeconds(0.2f);
  ASSERT_TRUE(panelShown());
  EXPECT_EQ(textOf(panel->title), "Game Over");
  EXPECT_EQ(textOf(panel->round), "YOU DIED ON ROUND 3");
  EXPECT_EQ(textOf(panel->username), "Ann");
  EXPECT_EQ(textOf(panel->kills), "2 Kills");
  EXPECT_EQ(textOf(panel->points), "740 Points");
  ASSERT_EQ(fake.uploads().size(), 1u);
  EXPECT_EQ(fake.uploads()[0].key, "outpost-test");
  EXPECT_EQ(fake.uploads()[0].username, "Ann");
  EXPECT_EQ(fake.uploads()[0].score, 3);

  nlohmann::ordered_json summary;
  eng::summary::fill(summary);
  EXPECT_EQ(summary["gameOver"], true);
  EXPECT_EQ(summary["uploads"], 1);
  EXPECT_EQ(summary["result"],
            nlohmann::ordered_json({{"kills", 2}, {"username", "Ann"}, {"won", false}, {"points", 740}, {"round", 3}}));
}

TEST_F(Outcome, EscapeReadsThePointsFromThePlayersInventory) {
  loadLevel({{{"id", "wallet"},
              {"name", "Player"},
              {"components", {{{"type", "VKLPlayerInventory"}, {"fields", {{"points", 620}}}}}}}});
  VKLGameplayEvents::EndGame({"Bo", true});
  VKLGameplayEvents::WaveSystemFinished({0});
  world.stepSeconds(0.15f);
  ASSERT_TRUE(panelShown());
  EXPECT_EQ(textOf(panel->title), "SURVIVED!");
  EXPECT_EQ(textOf(panel->round), "YOU ESCAPED ON ROUND 1");
  EXPECT_EQ(textOf(panel->points), "620 Points");
  EXPECT_TRUE(manager->Result().won);
  EXPECT_EQ(manager->Result().points, 620);
}

TEST_F(Outcome, TheFirstOutcomeWins) {
  struct Case {
    bool deathFirst;
    const char* title;
    float wait;
  };
  for (Case c : {Case{true, "Game Over", 2.6f}, Case{false, "SURVIVED!", 0.2f}}) {
    SCOPED_TRACE(c.title);
    auto& m = loadLevel();
    if (c.deathFirst) {
      VKLGameplayEvents::PlayerDied({"Ann"});
      world.stepSeconds(1.f);
      VKLGameplayEvents::EndGame({"Ann", true});   // within the death's wait
    } else {
      VKLGameplayEvents::EndGame({"Ann", true});
      VKLGameplayEvents::PlayerDied({"Ann"});
    }
    world.stepSeconds(c.wait);
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(textOf(panel->title), c.title);
    EXPECT_EQ(m.Result().won, !c.deathFirst);
    world.stepSeconds(3.f);   // no second sequence, no second upload
    EXPECT_EQ(m.UploadAttempts(), 1);
    eng::destroy(m.gameObject());
    world.step();
  }
}

TEST_F(Outcome, OneUserNameReadServesThePanelAndTheUpload) {
  // No "username" yet: it is made once with its default and saved.
  eng::SettingsCollection settings;
  eng::setGlobalSettings(&settings);
  auto& m = loadLevel();
  VKLGameplayEvents::PlayerDied({"VKL PLAYER"});
  world.stepSeconds(2.6f);
  ASSERT_TRUE(panelShown());
  const std::string shown = textOf(panel->username);
  EXPECT_EQ(shown.rfind("VKL Player ", 0), 0u) << shown;
  const int number = std::stoi(shown.substr(11));
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 999);
  ASSERT_EQ(fake.uploads().size(), 1u);
  EXPECT_EQ(fake.uploads()[0].username, shown);
  EXPECT_EQ(eng::prefs().getString("settings/username"), shown);
  EXPECT_EQ(m.ReadUsername(), shown) << "read again, the name stays";
}

TEST_F(Outcome, AStoredNameIsStrippedForBothAndInertOnThePanel) {
  eng::prefs().setString("settings/username", "  <b>Zed</b>\x07\n");
  loadLevel();   // no settings object at all: the stored setting is read
  VKLGameplayEvents::PlayerDied({"VKL PLAYER"});
  world.stepSeconds(2.6f);
  ASSERT_TRUE(panelShown());
  ASSERT_EQ(fake.uploads().size(), 1u);
  EXPECT_EQ(fake.uploads()[0].username, "<b>Zed</b>");
  EXPECT_EQ(textOf(panel->username), eng::escapeRichText("<b>Zed</b>"));
  EXPECT_EQ(panel->username->shownText(), "<b>Zed</b>");
}

TEST_F(Outcome, AFailedUploadIsLoggedAndThePanelStillShows) {
  fake.uploadError = "service answered 500";
  auto& m = loadLevel();
  VKLGameplayEvents::PlayerDied({"Ann"});
  world.stepSeconds(2.6f);
  world.step();   // the reply arrives in the next input phase
  EXPECT_TRUE(panelShown());
  EXPECT_EQ(m.UploadAttempts(), 1);
  EXPECT_EQ(m.UploadFailures(), 1);
  EXPECT_TRUE(world.log().contains(eng::log::Level::Warning, "Leaderboard upload failed")) << world.log().dump();
}

TEST_F(Outcome, WithNoRoundReportedTheRoundIsZeroAndALevelWithoutBoardUploadsNothing) {
  auto& m = loadLevel();
  m.level = nullptr;
  VKLGameplayEvents::PlayerDied({"Ann"});
  world.stepSeconds(2.6f);
  ASSERT_TRUE(panelShown());
  EXPECT_EQ(textOf(panel->round), "YOU DIED ON ROUND 0");
  EXPECT_EQ(m.UploadAttempts(), 0);
  EXPECT_TRUE(world.log().contains("the round is not uploaded"));
}

TEST_F(Outcome, TheButtonGoesThroughTheLoadingScreenWhenThereIsOne) {
  loadLevel();
  const eng::Template* t = eng::assets().load<eng::Template>("templates/loading_screen");
  ASSERT_NE(t, nullptr);
  eng::instantiate(*t);
  LoadSceneManager* loader = LoadSceneManager::Instance();
  ASSERT_NE(loader, nullptr);
  eng::scenes::setLoaderMode(eng::LoaderMode::Inline);   // the load advances with the frames
  panel->LoadMainMenu();
  EXPECT_TRUE(loader->IsLoading());
  world.stepSeconds(4.f);
  eng::scenes::setLoaderMode(eng::LoaderMode::Threaded);
  EXPECT_EQ(eng::scenes::active().name(), kMainMenuScene);
}

TEST_F(Outcome, TheButtonGoesToTheMainMenuDirectlyWithoutALoadingScreen) {
  loadLevel();
  panel->LoadMainMenu();
  world.step();
  EXPECT_EQ(eng::scenes::active().name(), kMainMenuScene);
}

}  // namespace
}  // namespace holdout::testing

namespace holdout::testing {
namespace {

// The shipped level end to end: the real player dies, the game over shows after the wait and the round
// goes to the level's board.
TEST_F(Outcome, ThePlayerDyingInOutpostEndsTheRunOnItsBoard) {
  auto file = eng::scenes::fileFor("Outpost");
  ASSERT_TRUE(file);
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*file, report), nullptr);
  EXPECT_FALSE(report.hasErrors()) << world.log().dump();
  world.step();
  VKLGameManager* m = VKLGameManager::Instance();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->Level(), nullptr) << "the level's game manager names the level data";
  VKLPlayer* player = VKLPlayerManager::Instance() ? VKLPlayerManager::Instance()->GetPlayer() : nullptr;
  ASSERT_NE(player, nullptr);
  player->GetPlayerVitals()->RemoveHealth(10000);
  world.stepSeconds(2.7f);
  EXPECT_TRUE(m->GameOverShown());
  EXPECT_FALSE(m->Result().won);
  EXPECT_EQ(m->Result().points, 500);
  ASSERT_EQ(fake.uploads().size(), 1u);
  EXPECT_EQ(fake.uploads()[0].key, "outpost");
  EXPECT_EQ(fake.uploads()[0].score, static_cast<int>(m->Result().roundReached));
  EXPECT_EQ(fake.uploads()[0].username, m->Result().username);
}

// The level brings its own event system: without one the panel's button takes neither the pointer nor the
// keys, and the player is stuck on the game over. (The test driver would make one itself, so look first.)
TEST_F(Outcome, TheGameOverButtonInOutpostTakesTheKeysAndThePointer) {
  eng::scenes::setLoaderMode(eng::LoaderMode::Inline);   // loads advance with the frames
  for (bool byPointer : {false, true}) {
    SCOPED_TRACE(byPointer ? "pointer" : "keys");
    eng::LoadReport report;
    ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("Outpost"), report), nullptr);
    world.step();
    ASSERT_NE(eng::ui::EventSystem::current(), nullptr) << "Outpost has no live event system";
    eng::ui::EventSystem::current()->setSelected(nullptr);   // as the run's firing clicks on no widget do
    VKLPlayer* player = VKLPlayerManager::Instance() ? VKLPlayerManager::Instance()->GetPlayer() : nullptr;
    ASSERT_NE(player, nullptr);
    player->GetPlayerVitals()->RemoveHealth(10000);
    world.stepSeconds(2.7f);
    ASSERT_TRUE(VKLGameManager::Instance() && VKLGameManager::Instance()->GameOverShown());
    eng::GameObject* button = eng::findObject("Main Menu Button");
    ASSERT_NE(button, nullptr);
    eng::ui::UiDriver ui;
    if (byPointer) {
      EXPECT_EQ(ui.click(*button), button);
    } else {
      EXPECT_EQ(ui.selected(), button) << "keys and gamepads start on the panel's button";
      ui.clickAt({2, 2});   // the player still firing: a click on the panel's background
      world.step();
      EXPECT_EQ(ui.selected(), button) << "the button keeps the keys";
      eng::input::setControl("<Keyboard>/enter", 1);
      eng::input::setControl("<Keyboard>/enter", 0);
    }
    // The second round goes through the loading screen the main menu brought along.
    for (int i = 0; i < 600 && eng::scenes::active().name() != kMainMenuScene; ++i) world.step();
    EXPECT_EQ(eng::scenes::active().name(), kMainMenuScene);
  }
  eng::scenes::setLoaderMode(eng::LoaderMode::Threaded);
}

}  // namespace
}  // namespace holdout::testing
