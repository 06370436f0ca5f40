// The level select: the list built from the level data (or one disabled button), the preview shown on
// hover and on selection with the level's board in the panel, and the level load through the loading
// screen with the preview picture, or directly when there is no loading screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/ui_driver.hpp"
#include "frontend/leaderboard_ui.hpp"
#include "frontend/level_preview.hpp"
#include "frontend/load_scene_manager.hpp"
#include "frontend/scene_loader.hpp"
#include "menus_fixture.hpp"

using namespace holdout;
using nlohmann::json;

namespace {

json widget(const std::string& id, const std::string& type) {
  return {{"id", id}, {"name", id}, {"components", json::array({{{"type", type}, {"fields", json::object()}}})}};
}

class LevelSelect : public holdout::testing::MenusWorld {
 protected:
  void SetUp() override {
    MenusWorld::SetUp();
    useTestScenes();
    buttonTemplate = eng::Template::fromEntry(
        {{"id", "btn"},
         {"name", "Level Button"},
         {"components",
          json::array({{{"type", "eng.Image"}, {"fields", json::object()}},
                       {{"type", "eng.Button"}, {"fields", json::object()}},
                       {{"type", "LevelPreviewButton"},
                        {"fields", {{"buttonText", {{"object", "caption"}}}, {"button", {{"object", "btn"}}}}}}})},
         {"children", json::array({widget("caption", "eng.Text")})}});
    picture = eng::ui::Sprite::fromTexture(&texture);
    for (const char* name : {"Target", "Dockyard", "Quarry"}) {
      auto d = std::make_unique<LevelPreviewData>();
      d->levelName = name;
      d->levelDescription = std::string("Hold the ") + name + ".";
      d->levelPreviewSprite = picture.get();
      d->leaderboardData = &board;
      levels.push_back(std::move(d));
    }
  }

  // The menu with `count` levels; with a loading screen when asked.
  LevelPreviewManager& load(std::size_t count, bool loadingScreen = false) {
    json objects = json::array({{{"id", "list"}, {"name", "Level List"}},
                                widget("title", "eng.Text"),
                                widget("desc", "eng.Text"),
                                widget("img", "eng.Image"),
                                widget("board", "VKLLeaderboard"),
                                {{"id", "mgr"},
                                 {"name", "Level Select"},
                                 {"components", json::array({{{"type", "LevelPreviewManager"},
                                                              {"fields",
                                                               {{"levelPreviewButtonParent", {{"object", "list"}}},
                                                                {"leaderboard", {{"object", "board"}}},
                                                                {"levelPreviewUI",
                                                                 {{"levelName", {{"object", "title"}}},
                                                                  {"levelDescription", {{"object", "desc"}}},
                                                                  {"levelPreviewImage", {{"object", "img"}}}}}}}}})}}});
    if (loadingScreen) {
      objects.push_back(
          {{"id", "ls"},
           {"name", "Loading Screen"},
           {"components",
            json::array(
                {{{"type", "eng.CanvasGroup"}, {"fields", {{"alpha", 0}}}},
                 {{"type", "LoadSceneManager"},
                  {"fields", {{"loadingScreen", {{"object", "ls"}}}, {"background", {{"object", "ls-bg"}}}}}}})},
           {"children", json::array({widget("ls-bg", "eng.Image")})}});
    }
    loadScene(objects);
    auto* m = eng::findObject("Level Select")->getComponent<LevelPreviewManager>();
    m->levelPreviewButton = eng::TemplateRef(buttonTemplate.get());
    for (std::size_t i = 0; i < count; ++i) m->levelPreviewData.emplace_back(levels[i].get());
    world.step();
    return *m;
  }
  static std::string text(const char* name) { return eng::findObject(name)->getComponent<eng::ui::Text>()->text(); }
  static std::string caption(LevelPreviewButton& b) { return b.buttonText.get()->text(); }

  std::unique_ptr<eng::Template> buttonTemplate;
  eng::ui::UiTexture texture{2, 2, 4, std::vector<std::uint8_t>(16, 255), 1, false, "white"};
  std::unique_ptr<eng::ui::Sprite> picture;
  LeaderboardData board;
  std::vector<std::unique_ptr<LevelPreviewData>> levels;
  eng::ui::UiDriver ui;
};

TEST_F(LevelSelect, NoLevelsGiveOneDisabledComingSoonButton) {
  LevelPreviewManager& m = load(0);
  ASSERT_EQ(m.Buttons().size(), 1u);
  LevelPreviewButton& b = *m.Buttons()[0].get();
  EXPECT_FALSE(b.Button()->interactable);
  EXPECT_EQ(caption(b), "Coming soon...");
  b.onPointerEnter({});
  EXPECT_EQ(text("title"), "");
  EXPECT_EQ(m.PreviewedLevel(), nullptr);
  m.LoadPreviewedLevel();  // the Start button with nothing shown does nothing
  world.step();
  EXPECT_TRUE(isLoaded("Start"));
}

TEST_F(LevelSelect, ButtonsFollowTheDataAndShowTheirLevelOnHoverOrSelection) {
  LevelPreviewManager& m = load(3);
  ASSERT_EQ(m.Buttons().size(), 3u);
  eng::Transform& list = eng::findObject("Level List")->transform();
  ASSERT_EQ(list.childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    LevelPreviewButton& b = *m.Buttons()[static_cast<std::size_t>(i)].get();
    EXPECT_EQ(&b.gameObject(), &list.child(i).gameObject());
    EXPECT_EQ(caption(b), levels[static_cast<std::size_t>(i)]->levelName);
    EXPECT_TRUE(b.Button()->interactable);
  }
  EXPECT_EQ(text("title"), "");  // nothing is shown before a hover or a selection

  ui.select(m.Buttons()[1].get()->gameObject());  // a gamepad or keyboard selection
  EXPECT_EQ(text("title"), "Dockyard");
  EXPECT_EQ(text("desc"), "Hold the Dockyard.");
  EXPECT_EQ(eng::findObject("img")->getComponent<eng::ui::Image>()->sprite.get(), picture.get());
  EXPECT_EQ(eng::findObject("board")->getComponent<VKLLeaderboard>()->leaderboardData.get(), &board);

  m.Buttons()[2].get()->onPointerEnter({});
  EXPECT_EQ(text("title"), "Quarry");
  EXPECT_EQ(m.PreviewedLevel(), levels[2].get());
}

TEST_F(LevelSelect, ClickingALevelWithoutALoadingScreenLoadsItAtOnce) {
  LevelPreviewManager& m = load(1);
  ui.submit(m.Buttons()[0].get()->gameObject());
  world.step();
  EXPECT_TRUE(isLoaded("Target"));
  EXPECT_FALSE(isLoaded("Start"));
}

TEST_F(LevelSelect, ClickingALevelLoadsItThroughTheLoadingScreenOverItsPicture) {
  LevelPreviewManager& m = load(1, /*loadingScreen=*/true);
  LoadSceneManager* screen = LoadSceneManager::Instance();
  ASSERT_NE(screen, nullptr);
  m.Buttons()[0].get()->onPointerEnter({});
  m.LoadPreviewedLevel();  // the panel's Start button loads the level shown
  ASSERT_NE(screen->CurrentLoad(), nullptr);
  EXPECT_EQ(screen->CurrentLoad()->sceneName(), "Target");
  eng::ui::Image* bg = screen->background.get();
  EXPECT_EQ(bg->sprite.get(), picture.get());
  EXPECT_EQ(bg->color, (eng::Color{1, 1, 1, 1}));  // untinted
  for (int i = 0; i < 30; ++i) world.step();
  EXPECT_TRUE(isLoaded("Target"));
}

}  // namespace

namespace {

// The shipped main menu: Play opens the level select, which lists Outpost; selecting it fills the preview
// and the board panel from the level's data, and the loading screen is there for the load.
class ShippedMainMenu : public holdout::testing::MenusWorld {};

TEST_F(ShippedMainMenu, PlayShowsOutpostWithItsPreviewAndBoard) {
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("K Main Menu"), report), nullptr);
  EXPECT_FALSE(report.hasErrors());
  world.step();
  LoadSceneManager* screen = LoadSceneManager::Instance();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->gameObject().scene().isPersistent());
  ASSERT_NE(screen->tipData.get(), nullptr);
  EXPECT_FALSE(screen->tipData.get()->tips.empty());

  eng::ui::UiDriver ui;
  ASSERT_NE(ui.selected(), nullptr);  // Play, for a gamepad or keyboard
  EXPECT_EQ(ui.selected()->name(), "Play");
  ui.submit();
  world.step();
  eng::GameObject* panel = eng::findObject("Level Select Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(eng::findObject("Main Panel"), nullptr);  // closed
  auto* manager = panel->getComponent<LevelPreviewManager>();
  ASSERT_EQ(manager->Buttons().size(), 1u);
  LevelPreviewButton& outpost = *manager->Buttons()[0].get();
  EXPECT_EQ(outpost.buttonText.get()->text(), "Outpost");

  ui.select(outpost.gameObject());
  ASSERT_NE(manager->PreviewedLevel(), nullptr);
  EXPECT_EQ(manager->levelPreviewUI.levelName.get()->text(), "Outpost");
  EXPECT_FALSE(manager->levelPreviewUI.levelDescription.get()->text().empty());
  EXPECT_NE(manager->levelPreviewUI.levelPreviewImage.get()->sprite.get(), nullptr);
  const LeaderboardData* board = manager->PreviewedLevel()->GetLeaderboardData();
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(board->PublicKey().empty());
  EXPECT_EQ(manager->leaderboard.get()->leaderboardData.get(), board);
}

}  // namespace

namespace {

// The keys and a gamepad alone, through the real input actions: every panel selects its first control when
// it shows, Enter or A chooses, Escape or B goes back, and the level starts loading.
TEST_F(ShippedMainMenu, TheKeysAloneReachOutpostAndEscapeGoesBack) {
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("K Main Menu"), report), nullptr);
  world.step();
  eng::ui::UiDriver ui;   // reads the selection only
  auto press = [&](const char* control) {
    eng::input::setControl(control, 1);
    eng::input::setControl(control, 0);   // let go within the frame, as a quick tap does
    world.step();
    world.step();   // a panel's buttons start in the frame after it opens
  };
  auto selected = [&] { return ui.selected() ? ui.selected()->name() : std::string("nothing"); };
  ASSERT_EQ(selected(), "Play");

  for (const char* back : {"<Keyboard>/escape", "<Gamepad>/buttonEast"}) {
    SCOPED_TRACE(back);
    press("<Keyboard>/enter");
    eng::GameObject* panel = eng::findObject("Level Select Panel");
    ASSERT_NE(panel, nullptr);
    auto* manager = panel->getComponent<LevelPreviewManager>();
    ASSERT_EQ(manager->Buttons().size(), 1u);
    EXPECT_EQ(ui.selected(), &manager->Buttons()[0].get()->gameObject());
    ASSERT_NE(manager->PreviewedLevel(), nullptr);
    EXPECT_EQ(manager->PreviewedLevel()->LevelName(), "Outpost");
    press(back);
    EXPECT_EQ(eng::findObject("Level Select Panel"), nullptr);
    EXPECT_EQ(selected(), "Play");
  }

  press("<Gamepad>/buttonSouth");
  press("<Gamepad>/buttonSouth");
  LoadSceneManager* screen = LoadSceneManager::Instance();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->IsLoading());
  world.stepSeconds(1.6f);   // the loading screen's delay
  ASSERT_NE(screen->CurrentLoad(), nullptr);
  EXPECT_EQ(screen->CurrentLoad()->sceneName(), "Outpost");
}

// The pointer and the keys share one selection: hovering Quit selects it, and only it looks chosen (Play
// shrinks back); the hover that also selects plays the hover sound once.
TEST_F(ShippedMainMenu, HoveringAButtonMakesItTheOneSelected) {
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("K Main Menu"), report), nullptr);
  world.step();
  world.stepSeconds(0.3f);
  eng::GameObject* play = eng::findObject("Play");
  eng::GameObject* quit = eng::findObject("Quit");
  ASSERT_TRUE(play && quit);
  eng::ui::UiDriver ui;
  ASSERT_EQ(ui.selected(), play);
  const auto sounds = [] { return eng::audio::recording()->filter(eng::audio::AudioEventKind::OneShot).size(); };
  const std::size_t before = sounds();

  EXPECT_EQ(ui.hover(*quit), quit);
  EXPECT_EQ(ui.selected(), quit);
  EXPECT_EQ(sounds(), before + 1);
  world.stepSeconds(0.3f);
  using State = eng::ui::SelectionState;
  EXPECT_EQ(play->getComponent<eng::ui::Button>()->currentState(), State::Normal);
  EXPECT_EQ(quit->getComponent<eng::ui::Button>()->currentState(), State::Selected);
  EXPECT_FLOAT_EQ(play->transform().localScale().x, 1.f);
  EXPECT_GT(quit->transform().localScale().x, 1.f);

  ui.moveTo({1, 1});   // the pointer leaves: Quit stays the one chosen, for the keys
  world.stepSeconds(0.3f);
  EXPECT_EQ(ui.selected(), quit);
  EXPECT_GT(quit->transform().localScale().x, 1.f);
}

TEST_F(ShippedMainMenu, ReturningToTheMenuThroughTheLoadingScreenKeepsOneScreenAndAWorkingMenu) {
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("K Main Menu"), report), nullptr);
  world.step();
  LoadSceneManager* screen = LoadSceneManager::Instance();
  ASSERT_NE(screen, nullptr);
  // As the game-over screen's button does it.
  screen->StartLoadScene("K Main Menu", nullptr, eng::Color{0, 0, 0, 1});
  for (int i = 0; i < 600 && screen->IsLoading(); ++i) world.step();
  EXPECT_FALSE(screen->IsLoading());
  EXPECT_FALSE(screen->gameObject().activeSelf());
  std::vector<LoadSceneManager*> screens;
  eng::findAll(screens, true);
  ASSERT_EQ(screens.size(), 1u);  // the menu's own copy removed itself
  EXPECT_EQ(screens[0], screen);

  eng::ui::UiDriver ui;
  ASSERT_NE(ui.selected(), nullptr);
  EXPECT_EQ(ui.selected()->name(), "Play");
  ui.submit();
  world.step();
  eng::GameObject* panel = eng::findObject("Level Select Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getComponent<LevelPreviewManager>()->Buttons().size(), 1u);
}

}  // namespace

namespace {

// The plain scene list: one button per entry in order, the preview on hover, and the load on click (here
// without a loading screen, so directly).
TEST_F(LevelSelect, TheSceneListBuildsItsButtonsShowsAndLoads) {
  auto tpl = eng::Template::fromEntry(
      {{"id", "sbtn"},
       {"name", "Scene Button"},
       {"components",
        json::array({{{"type", "eng.Button"}, {"fields", json::object()}},
                     {{"type", "SceneloadButton"},
                      {"fields", {{"sceneNameText", {{"object", "scap"}}}, {"button", {{"object", "sbtn"}}}}}}})},
       {"children", json::array({widget("scap", "eng.Text")})}});
  loadScene(json::array(
      {{{"id", "list"}, {"name", "Scene List"}},
       widget("title", "eng.Text"),
       {{"id", "mgr"},
        {"name", "Scenes"},
        {"components", json::array({{{"type", "SceneloaderManager"},
                                     {"fields",
                                      {{"sceneLoadButtonParent", {{"object", "list"}}},
                                       {"scenePreviewUI", {{"sceneNameText", {{"object", "title"}}}}}}}}})}}}));
  SceneloadData target, other;
  target.sceneName = "Target";
  other.sceneName = "Elsewhere";
  auto* m = eng::findObject("Scenes")->getComponent<SceneloaderManager>();
  m->sceneLoadButtonPrefab = eng::TemplateRef(tpl.get());
  m->sceneloadData = {&other, &target};
  world.step();
  eng::Transform& list = eng::findObject("Scene List")->transform();
  ASSERT_EQ(list.childCount(), 2);
  auto* second = list.child(1).gameObject().getComponent<SceneloadButton>();
  EXPECT_EQ(second->sceneNameText.get()->text(), "Target");
  second->onPointerEnter({});
  EXPECT_EQ(text("title"), "Target");
  ui.submit(second->gameObject());
  world.step();
  EXPECT_TRUE(isLoaded("Target"));
}

}  // namespace
