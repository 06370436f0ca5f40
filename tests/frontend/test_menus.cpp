// Menus and UI feedback: one panel open at a time (by name, by panel, bound to a button in data), empty
// menu slots skipped with a warning, and the feedback responses of a control on real time while the game
// is paused, with the scene's one UI audio manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_driver.hpp"
#include "frontend/ui_audio_manager.hpp"
#include "frontend/ui_element.hpp"
#include "frontend/ui_menu.hpp"
#include "menus_fixture.hpp"

using namespace holdout;
using nlohmann::json;

namespace {

// The object's name is its id, so menu() can look a panel up by id while the manager goes by
// menuName. That is what lets "levels" and "levels-2" share the name "Level Select" and still be
// told apart.
json panel(const std::string& id, const std::string& name) {
  return {
      {"id", id}, {"name", id}, {"components", json::array({{{"type", "UIMenu"}, {"fields", {{"menuName", name}}}}})}};
}

// Takes the entry by value and returns the edited copy, so the panel is off from the moment the
// scene loads. The manager does not list "extra" and so would not close it at the start; starting
// inactive is what makes open() read 0 for it.
json inactive(json entry) {
  entry["active"] = false;
  return entry;
}

class Menus : public holdout::testing::MenusWorld {
 protected:
  void load() {
    loadScene(json::array({{{"id", "mgr"},
                            {"name", "Menus"},
                            {"components", json::array({{{"type", "UIMenuManager"},
                                                         {"fields",
                                                          {{"defaultMenu", {{"object", "main"}}},
                                                           {"Menus", json::array({{{"object", "main"}},
                                                                                  nullptr,
                                                                                  {{"object", "levels"}},
                                                                                  {{"object", "levels-2"}},
                                                                                  {{"object", "settings"}}})}}}}})}},
                           panel("main", "Main"),
                           panel("levels", "Level Select"),
                           panel("levels-2", "Level Select"),
                           panel("settings", "Settings"),
                           inactive(panel("extra", "Extra")),
                           {{"id", "play"},
                            {"name", "Play"},
                            {"components", json::array({{{"type", "eng.Button"},
                                                         {"fields",
                                                          {{"onClick", json::array({{{"target", "mgr"},
                                                                                     {"component", "UIMenuManager"},
                                                                                     {"op", "OpenMenu"},
                                                                                     {"arg", "Settings"}}})}}}}})}}}));
    manager = eng::findObject("Menus")->getComponent<UIMenuManager>();
    // One step lets the manager do its start work, closing the listed panels and opening the
    // default, before a test reads their state.
    world.step();
  }
  // Searches the components with inactive objects included, because a closed panel is an inactive
  // object. The id has to be that of a panel in the loaded scene.
  static UIMenu& menu(const char* id) {
    eng::GameObject* g = nullptr;
    std::vector<UIMenu*> all;
    eng::findAll(all, true);
    for (UIMenu* m : all)
      if (m->gameObject().name() == id) g = &m->gameObject();
    EXPECT_NE(g, nullptr) << id;
    return *g->getComponent<UIMenu>();
  }
  // Which panels are open, in the order main, levels, levels-2, settings, extra (the last is not listed).
  std::string open() {
    // One digit per panel: "01100" means that both "Level Select" panels are open and the rest
    // closed. Reading the state also checks, for each panel, that IsOpen() agrees with the
    // object's active flag, so a panel that changes only one of the two fails here.
    std::string s;
    for (const char* id : {"main", "levels", "levels-2", "settings", "extra"}) {
      UIMenu& m = menu(id);
      EXPECT_EQ(m.IsOpen(), m.gameObject().activeSelf()) << id;
      s += m.IsOpen() ? '1' : '0';
    }
    return s;
  }

  UIMenuManager* manager = nullptr;
};

// The listed panels are all active in the scene data, so the zeros for levels, levels-2 and
// settings show that the manager closed them. The warning comes from the null entry in the middle
// of the list, and the entries after it are still handled.
TEST_F(Menus, StartOpensTheDefaultAndClosesTheRest) {
  load();
  EXPECT_EQ(open(), "10000");
  EXPECT_TRUE(world.log().contains(eng::log::Level::Warning, "Menu is null"));
}

TEST_F(Menus, OpenMenuByNameOpensEveryPanelOfThatNameAndClosesTheOthers) {
  load();
  struct Case {
    const char* name;
    const char* expect;
  };
  // The cases run on one scene, so their order matters. "Main" twice shows that opening an open
  // menu leaves it open. "main" matches no panel, since names are compared with case, and leaves
  // everything closed; "Settings" then opens from that state.
  for (const Case& c : {Case{"Level Select", "01100"}, Case{"Main", "10000"}, Case{"Main", "10000"},
                        Case{"main", "00000"}, Case{"Settings", "00010"}}) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so the warning has to come from this call and not from the start or an
    // earlier case.
    world.log().clear();
    // OpenMenu also accepts a panel; the std::string picks the version that goes by name.
    manager->OpenMenu(std::string(c.name));
    EXPECT_EQ(open(), c.expect);
    EXPECT_TRUE(world.log().contains(eng::log::Level::Warning, "Menu is null"));
  }
}

TEST_F(Menus, OpenMenuWithAPanelClosesTheListedOnesAndOpensIt) {
  load();
  // Opens two panels first, so the next call has more than one to close.
  manager->OpenMenu(std::string("Level Select"));
  manager->OpenMenu(menu("extra"));  // not one of the manager's panels
  EXPECT_EQ(open(), "00001");
  // Closing works on a panel outside the list too, and does not bring the default menu back.
  manager->CloseMenu(menu("extra"));
  EXPECT_EQ(open(), "00000");
}

TEST_F(Menus, AButtonBoundInDataSwitchesTheMenu) {
  load();
  eng::ui::UiDriver ui;
  // Runs the onClick binding from the scene data, which calls OpenMenu with "Settings" on the
  // manager. The result is read without a step, so the switch has to happen within the submit.
  ui.submit(*eng::findObject("Play"));
  EXPECT_EQ(open(), "00010");
}

// ---------------- feedback ----------------

class Feedback : public holdout::testing::MenusWorld {
 protected:
  // The rest scale is 2 rather than 1, so growing to 1.5 times rest gives 3 and cannot be mistaken
  // for setting the scale to 1.5. The tests add their responses before calling this, and the data
  // is attached before the first step.
  eng::GameObject& control(bool interactable = true) {
    loadScene(json::array(
        {{{"id", "btn"},
          {"name", "Control"},
          {"transform", {{"scale", {2, 2, 2}}}},
          {"components", json::array({{{"type", "eng.RectTransform"}, {"fields", json::object()}},
                                      {{"type", "eng.Image"}, {"fields", json::object()}},
                                      {{"type", "eng.Button"}, {"fields", {{"interactable", interactable}}}},
                                      {{"type", "UIElement"}}})}}}));
    eng::GameObject& g = *eng::findObject("Control");
    g.getComponent<UIElement>()->UIElementDataAsset = &data;
    world.step();
    return g;
  }
  // Appends a response; hoverEvent holds the action for every event type, clicks included. The
  // returned reference points into the vector, so finish with it before the next add(), which may
  // move the elements.
  UIElementEvent& add(UIElementEventType type, UIElementEventAction action) {
    UIElementEvent e;
    e.eventType = type;
    e.hoverEvent = action;
    e.expandedScale = 1.5f;
    data.UIElementEvents.push_back(e);
    return data.UIElementEvents.back();
  }
  static float scale(eng::GameObject& g) { return g.transform().localScale().x; }

  // The data lives in the test, not in the asset store, and dies before the world: the control must let
  // go of it first, or the deselect that its teardown plays would read freed events.
  void TearDown() override {
    // Both lookups may come back null, so a test that stopped before making its control still
    // tears down.
    if (eng::GameObject* g = eng::findObject("Control"))
      if (auto* element = g->getComponent<UIElement>()) element->UIElementDataAsset = nullptr;
    MenusWorld::TearDown();
  }

  UIElementData data;
  eng::ui::UiDriver ui;
};

TEST_F(Feedback, ExpandShrinkAndBounceRunOnRealTimeWhilePaused) {
  add(UIElementEventType::Enter, UIElementEventAction::Expand);
  add(UIElementEventType::Exit, UIElementEventAction::Shrink);
  add(UIElementEventType::Click, UIElementEventAction::Bounce);
  eng::GameObject& g = control();
  // With game time stopped, an animation driven by it would never leave the rest scale. The exact
  // comparison of now() at the end confirms that the game clock did not move.
  eng::time::setScale(0);
  const double gameTime = eng::time::now();

  ui.select(g);  // a gamepad selection counts as the pointer entering
  // Stops partway through the expansion, between 2 and 3; the next 0.1 s brings it to its end.
  // Checking the middle rules out a jump straight to the final scale.
  world.stepSeconds(0.07f);
  EXPECT_GT(scale(g), 2.f);
  EXPECT_LT(scale(g), 3.f);
  world.stepSeconds(0.1f);
  EXPECT_FLOAT_EQ(scale(g), 3.f);  // 1.5 of the rest scale 2

  eng::GameObject& other = eng::createObject("Elsewhere");
  ui.select(other);  // deselect: back to the rest scale
  world.stepSeconds(0.17f);
  EXPECT_FLOAT_EQ(scale(g), 2.f);

  ui.submit(g);  // out to 1.5 of rest, then back
  float peak = 0;
  // The top of the bounce can fall between two steps, so the peak is sampled after each one and
  // compared with a tolerance. The end has to land on the rest scale itself.
  for (int i = 0; i < 21; ++i) {
    world.step();
    peak = std::max(peak, scale(g));
  }
  EXPECT_NEAR(peak, 3.f, 0.02f);
  EXPECT_FLOAT_EQ(scale(g), 2.f);
  EXPECT_EQ(eng::time::now(), gameTime);
}

TEST_F(Feedback, AudioPlaysARandomClipAtARandomPitchAndSkipsAnEmptyList) {
  const auto* click = eng::assets().load<eng::AudioClip>("audio/click.wav");
  const auto* beep = eng::assets().load<eng::AudioClip>("audio/beep.wav");
  ASSERT_TRUE(click && beep);
  // The responses run in the order they are added, so the one without clips comes first to show
  // that it does not stop the two behind it.
  add(UIElementEventType::Click, UIElementEventAction::Audio);  // no clips: warned and skipped
  UIElementEvent& sound = add(UIElementEventType::Click, UIElementEventAction::Audio);
  sound.audioClips = {click, beep};
  sound.randomPitch = {1.2f, 1.6f};
  int custom = 0;
  add(UIElementEventType::Click, UIElementEventAction::CustomEvent).customEvent.addListener({}, [&] { ++custom; });
  eng::GameObject& g = control();

  constexpr int kPresses = 40;
  // No step between presses: the sound and the custom event both have to happen inside submit().
  for (int i = 0; i < kPresses; ++i) ui.submit(g);
  EXPECT_TRUE(world.log().contains(eng::log::Level::Warning, "has no clip"));
  EXPECT_EQ(custom, kPresses);  // the responses after the empty one still ran
  auto shots = eng::audio::recording()->filter(eng::audio::AudioEventKind::OneShot);
  // One shot per press, not two: the response without clips contributes none.
  ASSERT_EQ(shots.size(), static_cast<std::size_t>(kPresses));
  int clicks = 0;
  // Both start outside the pitch range of 1.2 to 1.6, so the first shot replaces them.
  float low = 10.f, high = 0.f;
  for (const auto& shot : shots) {
    EXPECT_TRUE(shot.clip == click || shot.clip == beep);
    clicks += shot.clip == click ? 1 : 0;
    EXPECT_GE(shot.pitch, 1.2f);
    EXPECT_LE(shot.pitch, 1.6f);
    low = std::min(low, shot.pitch);
    high = std::max(high, shot.pitch);
  }
  // Both clips come up, and the pitch spreads over the range rather than staying put.
  EXPECT_GT(clicks, 0);
  EXPECT_LT(clicks, kPresses);
  // Half of the 0.4 wide range.
  EXPECT_GT(high - low, 0.2f);
}

TEST_F(Feedback, AControlNotInteractableAtStartNeverGivesFeedbackYetMakesTheAudioManager) {
  add(UIElementEventType::Enter, UIElementEventAction::Expand);
  eng::GameObject& g = control(/*interactable=*/false);
  // Enabling the button after the first step changes nothing, because the element has already
  // settled that it gives no feedback. Otherwise the Play() below would grow it from 2 to 3, well
  // within the 0.2 s.
  g.getComponent<eng::ui::Button>()->setInteractable(true);
  g.getComponent<UIElement>()->Play(UIElementEventType::Enter);
  world.stepSeconds(0.2f);
  EXPECT_FLOAT_EQ(scale(g), 2.f);
  std::vector<UIAudioManager*> managers;
  eng::findAll(managers, true);
  // The scene data holds no audio manager, so the one found was made while the control started.
  EXPECT_EQ(managers.size(), 1u);
  EXPECT_EQ(UIAudioManager::Instance(), managers.empty() ? nullptr : managers[0]);
}

}  // namespace
