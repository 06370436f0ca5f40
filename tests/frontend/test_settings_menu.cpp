// The game's settings: created with their defaults, checked when read back from the preferences, applied
// through the mixer and the renderer, and shown and edited by the rows of the settings menu.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/mixer.hpp"
#include "engine/core/prefs.hpp"
#include "engine/input/action.hpp"
#include "engine/input/fake_backend.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_driver.hpp"
#include "frontend/game_pauser.hpp"
#include "frontend/settings_integration.hpp"
#include "menus_fixture.hpp"

using namespace holdout;

namespace {

// Runs a settings initializer in a test world and checks that a value agrees in each place it
// lives: the setting object, the mixer or renderer it drives, the stored preference and the menu
// row that shows it. This table pairs a volume's setting id with the mixer parameter it drives;
// SetUp builds one connection asset per pair and makeInitializer joins the two again by index, so
// both must walk it in the same order. Tests that build their own initializer load a scene, call
// makeInitializer and step the world before reading values. The last two tests take their menus
// from shipped content instead.
constexpr const char* kVolumes[][2] = {{"masterVolume", "MasterVolume"},
                                       {"musicVolume", "MusicVolume"},
                                       {"effectsVolume", "SFXVolume"},
                                       {"uiVolume", "UIVolume"}};

// Owns the connection assets and the action asset, while the initializer gets plain pointers to
// them. They therefore have to outlive the host object, which TearDown destroys while the members
// still exist.
class SettingsMenu : public holdout::testing::MenusWorld {
 protected:
  void SetUp() override {
    holdout::testing::MenusWorld::SetUp();
    // Mixer levels are global, so a level left by another test would show up in the decibel
    // checks. TearDown resets them again for the tests that follow.
    eng::mixer::resetToDefault();
    for (auto& [id, parameter] : kVolumes) {
      // Each asset has its own heap allocation, so its address stays the same when the vector
      // grows; makeInitializer hands out those addresses.
      auto a = std::make_unique<eng::MixerVolumeConnectionAsset>();
      a->exposedParameterName = parameter;
      volumeAssets.push_back(std::move(a));
    }
    // The order of the two bindings fixes their setting ids: the mouse button becomes
    // "binding/Fire/0" and the trigger "binding/Fire/1".
    fire = &actions.addMap("Player").addAction("Fire", eng::ActionKind::Button);
    fire->addBinding("<Mouse>/leftButton");
    fire->addBinding("<Gamepad>/rightTrigger");
    actions.enable();
  }
  void TearDown() override {
    // Null when the test never called makeInitializer. A test that destroys the host itself must
    // clear the pointer, or the object would be destroyed twice.
    if (host) eng::destroy(*host);
    world.step();
    eng::mixer::resetToDefault();
    holdout::testing::MenusWorld::TearDown();
  }

  // An initializer with every connection, on a new object, awake now.
  VKLSettingsInitializer& makeInitializer() {
    host = &eng::createObject("Settings");
    // The object stays inactive while its fields are filled in, because activating it is what
    // wakes the component. Woken earlier, the initializer would find no volumes, connections or
    // actions.
    host->setActive(false);
    auto& init = host->addComponent<VKLSettingsInitializer>();
    for (std::size_t i = 0; i < volumeAssets.size(); ++i)
      init.volumes.push_back({kVolumes[i][0], volumeAssets[i].get()});
    init.upscalingConnection = &upscaling;
    init.renderScaleConnection = &renderScale;
    init.rebindableActions = {&actions};
    host->setActive(true);
    return init;
  }
  // Dereferences the global collection, so call it only once an initializer has put one in place.
  eng::SettingsCollection& settings() { return *eng::globalSettings(); }
  template <class S>
  S& get(const char* id) {
    // The cast yields null for a setting of another type too, so the one check covers both the id
    // and the type, and the failure message names the id.
    auto* s = dynamic_cast<S*>(settings().find(id));
    EXPECT_NE(s, nullptr) << id;
    return *s;
  }
  // An unknown parameter becomes NaN, which equals nothing and lies near nothing, so a comparison
  // with it fails. A fallback of 0 would pass for full volume.
  float dB(const char* name) { return eng::mixer::getParameter(name).value_or(NAN); }

  std::vector<std::unique_ptr<eng::MixerVolumeConnectionAsset>> volumeAssets;
  eng::UpscalingConnectionAsset upscaling;
  eng::RenderScaleConnectionAsset renderScale;
  eng::InputActionAsset actions;
  eng::InputAction* fire = nullptr;
  eng::GameObject* host = nullptr;
};

TEST_F(SettingsMenu, EverySettingIsCreatedWithItsDefaultAndStored) {
  loadScene(nlohmann::json::array());
  makeInitializer();
  world.step();
  for (auto& [id, parameter] : kVolumes) {
    EXPECT_EQ(get<eng::FloatSetting>(id).get(), 1.f) << id;
    // Full volume is 0 dB, since 20 * log10(1) = 0.
    EXPECT_FLOAT_EQ(dB(parameter), 0.f) << parameter;
  }
  EXPECT_EQ(get<eng::FloatSetting>("renderScale").get(), 1.f);
  EXPECT_EQ(get<eng::OptionSetting>("upscalingFilter").get(), 0);
  // Five options make 0 to 4 the valid indices; other tests use 7 as an index outside them.
  EXPECT_EQ(get<eng::OptionSetting>("upscalingFilter").optionCount(), 5);
  for (const char* id : {"lookSensitivity", "aimSensitivity", "lookSensitivityGamepad", "aimSensitivityGamepad",
                         "lookSensitivityMobile", "aimSensitivityMobile"})
    EXPECT_EQ(get<eng::FloatSetting>(id).get(), 1.f) << id;
  EXPECT_TRUE(get<eng::TypedSetting<bool>>("gore").get());
  EXPECT_FALSE(get<eng::TypedSetting<bool>>("enableMobileControls").get());   // no touchscreen here
  // A search that may only start at position 0 finds the prefix at the very front or not at all,
  // so the rest of the name is left open.
  EXPECT_EQ(get<eng::TypedSetting<std::string>>("username").get().rfind("VKL Player ", 0), 0u);
  EXPECT_EQ(get<eng::KeyBindingSetting>("binding/Fire/0").get(), "<Mouse>/leftButton");
  EXPECT_EQ(get<eng::KeyBindingSetting>("binding/Fire/1").get(), "<Gamepad>/rightTrigger");
  // This is a desktop build: the display settings stay shown.
  for (const char* id : {"resolution", "refreshRate", "vSync", "fullscreen"}) EXPECT_TRUE(settings().hasActive(id)) << id;
  // Nothing in this test sets a value, so these keys exist only because the defaults themselves
  // are written out, under "settings/" plus the id.
  for (const char* key : {"settings/masterVolume", "settings/gore", "settings/username", "settings/enableMobileControls"})
    EXPECT_TRUE(eng::prefs().hasKey(key)) << key;
}

// A touchscreen makes the touch controls' default on; a stored choice is kept, never forced.
TEST_F(SettingsMenu, TouchControlsDefaultFollowsTheDeviceAndKeepTheStoredChoice) {
  auto fake = std::make_unique<eng::FakeInputBackend>();
  // Ownership moves to the input system on the next line; this plain pointer is kept to feed the
  // backend events afterwards.
  eng::FakeInputBackend* f = fake.get();
  eng::input::setBackend(std::move(fake));
  // The touchscreen must be known before makeInitializer runs, because the default is chosen when
  // the setting is created. The next two calls take the device change in without stepping a frame.
  f->deviceChange({eng::DeviceClass::Touchscreen, "", "Touchscreen", 3}, eng::DeviceChange::Added);
  eng::input::pollBackend();
  eng::input::processQueued();
  loadScene(nlohmann::json::array());
  makeInitializer();
  world.step();
  EXPECT_TRUE(get<eng::TypedSetting<bool>>("enableMobileControls").get());

  get<eng::TypedSetting<bool>>("enableMobileControls").set(false);
  eng::destroy(*host);
  host = nullptr;
  world.step();
  // The touchscreen is still present, so the default would again be on. Reading false afterwards
  // shows that the stored choice wins.
  makeInitializer();   // the next level
  world.step();
  EXPECT_FALSE(get<eng::TypedSetting<bool>>("enableMobileControls").get());
  // Booleans are stored as integers. The fallback of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(eng::prefs().getInt("settings/enableMobileControls", -1), 0);
}

// Stored values are checked for range and finiteness before they reach the mixer and the renderer.
TEST_F(SettingsMenu, StoredValuesAreChecked) {
  // The preferences are filled before the initializer exists, since it reads them as it sets
  // itself up. Text where a number belongs gives the default, so "loud" ends as 1.
  eng::prefs().setString("settings/masterVolume", "loud");
  eng::prefs().setFloat("settings/musicVolume", -3.f);
  eng::prefs().setFloat("settings/effectsVolume", 0.1f);
  eng::prefs().setInt("settings/upscalingFilter", 7);
  eng::prefs().setFloat("settings/lookSensitivity", 500.f);
  eng::prefs().setFloat("settings/renderScale", 0.f);
  eng::prefs().setInt("settings/gore", 5);
  loadScene(nlohmann::json::array());
  makeInitializer();
  world.step();
  EXPECT_EQ(get<eng::FloatSetting>("masterVolume").get(), 1.f);
  EXPECT_FLOAT_EQ(dB("MasterVolume"), 0.f);
  EXPECT_EQ(get<eng::FloatSetting>("musicVolume").get(), 0.f);   // below the range: mute
  // By the formula a volume of 0 would be minus infinity; the mixer gets its finite silence level
  // instead.
  EXPECT_EQ(dB("MusicVolume"), eng::mixer::kSilenceDb);
  // The stored 0.1 is in range and passes unchanged: 20 * log10(0.1) = -20.
  EXPECT_NEAR(dB("SFXVolume"), -20.f, 1e-3f);
  // A bad index is not clamped to the nearest valid one: 7 becomes 0, not 4.
  EXPECT_EQ(get<eng::OptionSetting>("upscalingFilter").get(), 0);
  // Numbers outside the range move to its nearest end: 500 becomes 10 here, and the render scale
  // of 0 becomes 0.1 below.
  EXPECT_EQ(get<eng::FloatSetting>("lookSensitivity").get(), 10.f);
  EXPECT_EQ(get<eng::FloatSetting>("renderScale").get(), 0.1f);
  EXPECT_NEAR(eng::renderer::renderScale(), 0.1f, 1e-6f);
  // The stored 5 is neither 0 nor 1; the setting comes up on, which is also its default.
  EXPECT_TRUE(get<eng::TypedSetting<bool>>("gore").get());
  EXPECT_TRUE(std::isfinite(dB("MasterVolume")));
}

TEST_F(SettingsMenu, VolumesReachTheMixerInDecibelsWithZeroAsMute) {
  loadScene(nlohmann::json::array());
  makeInitializer();
  world.step();
  auto& volume = get<eng::FloatSetting>("masterVolume");
  struct Case {
    float set, stored, dB;
  };
  // The level is 20 * log10(volume), so 0.5 gives -6.0206 dB. Clamping comes before the
  // conversion: -0.5 is stored as 0 and lands on the -80 dB floor, 2 is stored as 1 and gives 0
  // dB.
  for (const Case& c : {Case{1.f, 1.f, 0.f}, Case{0.5f, 0.5f, -6.0206f}, Case{0.1f, 0.1f, -20.f},
                        Case{0.f, 0.f, -80.f}, Case{-0.5f, 0.f, -80.f}, Case{2.f, 1.f, 0.f}}) {
    SCOPED_TRACE(c.set);
    // Moves the volume away first, so that each case is a real change. Without it the -0.5 case
    // could pass on the 0 left by the case before.
    volume.set(0.3f);
    volume.set(c.set);
    EXPECT_FLOAT_EQ(volume.get(), c.stored);   // as the mixer reads it back
    EXPECT_NEAR(dB("MasterVolume"), c.dB, 1e-3f);
  }
  // Back from the mixer: -20 dB is 0.1, the floor and below are 0 (mute).
  struct Back {
    float dB, volume;
  };
  // The way back is 10^(dB / 20), so -20 gives 0.1. At -80 the formula would give 0.0001, which
  // the tolerance of 1e-6 rejects: the floor has to read as exactly mute, not as a very low
  // volume.
  for (const Back& b : {Back{-20.f, 0.1f}, Back{-80.f, 0.f}, Back{-95.f, 0.f}}) {
    SCOPED_TRACE(b.dB);
    eng::mixer::setParameter("MasterVolume", 0.f);
    eng::mixer::setParameter("MasterVolume", b.dB);
    EXPECT_NEAR(volume.get(), b.volume, 1e-6f);
  }
  world.step();
  // The last change was made on the mixer's side, -95 dB read as 0, and it has to reach the
  // preferences as well.
  EXPECT_EQ(eng::prefs().getFloat("settings/masterVolume", -1.f), 0.f);
}

// An unknown upscaling index selects Auto, and the setting and the preferences hold the index applied.
TEST_F(SettingsMenu, UpscalingIndexOutOfRangeFallsBackToAuto) {
  loadScene(nlohmann::json::array());
  makeInitializer();
  world.step();
  auto& filter = get<eng::OptionSetting>("upscalingFilter");
  filter.set(2);
  EXPECT_EQ(eng::renderer::upscaling(), eng::Upscaling::Point);
  world.step();
  // The bad index enters through the connection asset and not through the setting, so the fallback
  // to 0 has to travel back to the setting and, after a step, to the stored value, which would
  // otherwise stay at 2.
  upscaling.connectionAs<int>()->set(7);
  EXPECT_TRUE(world.log().contains(eng::log::Level::Warning, "Index out of range. Falling back to default upscaling filter."));
  EXPECT_EQ(eng::renderer::upscaling(), eng::Upscaling::Auto);
  EXPECT_EQ(filter.get(), 0);
  world.step();
  EXPECT_EQ(eng::prefs().getInt("settings/upscalingFilter", -1), 0);
}

// Rows: a slider edits its setting and follows it; a rebinding row takes the next control of its kind.
TEST_F(SettingsMenu, RowsEditAndShowTheirSettings) {
  loadScene(nlohmann::json::array());
  makeInitializer();
  auto& sliderRow = eng::createObject("Music");
  auto& slider = sliderRow.addComponent<eng::ui::Slider>();
  // The id is assigned after addComponent has returned, so the row can bind to its setting only
  // later, by the end of the step below. The same holds for the label, which becomes a child of
  // its row last.
  sliderRow.addComponent<VKLSettingRow>().settingId = "musicVolume";
  auto& bindRow = eng::createObject("Fire Pad");
  bindRow.addComponent<eng::ui::Button>();
  bindRow.addComponent<VKLSettingRow>().settingId = "binding/Fire/1";
  auto& label = eng::createObject("Label").addComponent<eng::ui::Text>();
  label.transform().setParent(&bindRow.transform());
  world.step();
  EXPECT_EQ(slider.value(), 1.f);
  EXPECT_EQ(label.text(), "<Gamepad>/rightTrigger");

  // Both directions are checked without a step in between: the slider's value reaches the mixer at
  // once, and a change to the setting moves the slider at once. Only the preference is read after
  // a step.
  slider.setValue(0.1f);
  EXPECT_NEAR(dB("MusicVolume"), -20.f, 1e-3f);
  get<eng::FloatSetting>("musicVolume").set(0.5f);
  EXPECT_FLOAT_EQ(slider.value(), 0.5f);
  world.step();
  EXPECT_FLOAT_EQ(eng::prefs().getFloat("settings/musicVolume", -1.f), 0.5f);

  bindRow.getComponent<eng::ui::Button>()->press();
  EXPECT_TRUE(bindRow.getComponent<VKLSettingRow>()->IsListening());
  eng::input::setControl("<Keyboard>/k", 1);   // not a gamepad control: still waiting
  world.step();
  eng::input::setControl("<Keyboard>/k", 0);
  eng::input::setControl("<Gamepad>/buttonNorth", 1);
  world.step();
  eng::input::setControl("<Gamepad>/buttonNorth", 0);
  world.step();
  EXPECT_FALSE(bindRow.getComponent<VKLSettingRow>()->IsListening());
  // One accepted control has to show up in the action's binding, in the row's label and in the
  // preferences.
  EXPECT_EQ(fire->effectivePath(1), "<Gamepad>/buttonNorth");
  EXPECT_EQ(label.text(), "<Gamepad>/buttonNorth");
  EXPECT_EQ(eng::prefs().getString("settings/binding/Fire/1"), "<Gamepad>/buttonNorth");

  // Started from the gamepad's submit, the same press is not taken as the new binding.
  eng::ui::UiDriver ui;
  ui.select(bindRow);
  // This button also fits binding 1, being a gamepad control, so the press that starts the
  // listening could end it too. After press and release the row must still be waiting and the old
  // binding must stand.
  eng::input::setControl("<Gamepad>/buttonSouth", 1);
  world.step();
  eng::input::setControl("<Gamepad>/buttonSouth", 0);
  world.step();
  EXPECT_TRUE(bindRow.getComponent<VKLSettingRow>()->IsListening());
  EXPECT_EQ(fire->effectivePath(1), "<Gamepad>/buttonNorth");
}

TEST_F(SettingsMenu, ValidatorHidesRowsOfInactiveSettingsAndReportsRowsWithoutBinding) {
  loadScene(nlohmann::json::array());
  makeInitializer();
  // The setting stays in the collection and is only marked inactive, before the rows are built, so
  // the validator meets it in that state on its first step.
  settings().find("refreshRate")->setActive(false);
  auto row = [](const char* id) -> eng::GameObject& {
    auto& g = eng::createObject(id);
    g.addComponent<VKLSettingRow>().settingId = id;
    g.addComponent<VKLSettingValidator>();
    return g;
  };
  eng::GameObject& vSync = row("vSync");
  eng::GameObject& refresh = row("refreshRate");
  eng::GameObject& bare = eng::createObject("Bare");
  bare.addComponent<VKLSettingValidator>();
  world.step();
  EXPECT_TRUE(vSync.activeSelf());
  EXPECT_FALSE(refresh.activeSelf());
  // An object without a row is reported but stays shown; only an inactive setting hides its row.
  EXPECT_TRUE(bare.activeSelf());
  EXPECT_TRUE(world.log().contains(eng::log::Level::Error, "no SettingRow found on the scene object 'Bare'"));
}

}  // namespace

namespace {

// The shipped pause menu: the Pause key opens it, its Settings button shows the settings rows, Back returns,
// and Quit leaves for the main menu at normal speed.
TEST_F(SettingsMenu, ThePauseMenuReachesTheSettingsAndQuitsToTheMainMenu) {
  // makeInitializer is not called here, so the settings have to come with the template, and host
  // stays null for TearDown.
  loadScene(nlohmann::json::parse(R"([
    { "id": "canvas", "name": "Canvas",
      "components": [ { "type": "eng.RectTransform" }, { "type": "eng.Canvas" } ],
      "children": [ { "id": "pause-menu", "template": "templates/menus/pause" } ] },
    { "id": "events", "name": "Event System", "components": [ { "type": "eng.EventSystem" } ] } ])"));
  world.step();
  ASSERT_NE(eng::globalSettings(), nullptr);
  auto* pauser = eng::findObject("Pause")->getComponent<VKLGamePauser>();
  ASSERT_NE(pauser, nullptr);
  // The order in pauseMenus matters: the first panel is the one shown on pause, the second is the
  // settings page.
  eng::GameObject& menu = *pauser->pauseMenus.at(0).get();
  eng::GameObject& settingsPage = *pauser->pauseMenus.at(1).get();
  eng::input::setControl("<Keyboard>/escape", 1);
  world.step();
  eng::input::setControl("<Keyboard>/escape", 0);
  world.step();
  // Time stays stopped during the clicks that follow, so opening the settings page and going back
  // must work without scaled time.
  EXPECT_EQ(eng::time::scale(), 0.f);
  ASSERT_TRUE(menu.activeInHierarchy());

  eng::ui::UiDriver ui;
  ASSERT_NE(ui.selected(), nullptr);   // keys and a gamepad start on Resume
  EXPECT_EQ(ui.selected()->name(), "Resume");
  ui.click(*eng::findObject("Settings"));
  world.step();
  EXPECT_FALSE(menu.activeSelf());
  ASSERT_TRUE(settingsPage.activeInHierarchy());
  EXPECT_TRUE(eng::findObject("VSync")->activeInHierarchy());   // desktop: the display rows stay
  EXPECT_FLOAT_EQ(eng::findObject("Master Volume")->getComponent<eng::ui::Slider>()->value(), 1.f);
  eng::GameObject& fireKey = *eng::findObject("Fire (Keyboard)");
  EXPECT_EQ(fireKey.getComponent<VKLSettingRow>()->valueText->text(), "<Mouse>/leftButton");
  ui.click(*eng::findObject("Back"));
  world.step();
  EXPECT_TRUE(menu.activeSelf());
  EXPECT_FALSE(settingsPage.activeSelf());

  ui.click(*eng::findObject("Quit to Main Menu"));
  world.stepFrames(3);
  EXPECT_EQ(eng::time::scale(), 1.f);
  EXPECT_TRUE(isLoaded("K Main Menu"));
}

}  // namespace

namespace {

// The main menu reaches the same settings rows; editing one is stored, and Cancel goes back.
TEST_F(SettingsMenu, TheMainMenuReachesTheSettings) {
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("K Main Menu"), report), nullptr);
  EXPECT_FALSE(report.hasErrors());
  world.step();
  eng::ui::UiDriver ui;
  ui.click(*eng::findObject("Settings"));
  world.step();
  ASSERT_NE(eng::findObject("Settings Menu"), nullptr);
  // A null result means the panel is not up; the same name is found again after Back.
  EXPECT_EQ(eng::findObject("Main Panel"), nullptr);
  eng::GameObject& gore = *eng::findObject("Gore");
  // The setting starts at its default, on, so one click turns it off.
  ui.click(gore);
  world.step();
  EXPECT_FALSE(get<eng::TypedSetting<bool>>("gore").get());
  EXPECT_EQ(eng::prefs().getInt("settings/gore", -1), 0);
  ui.click(*eng::findObject("Back"));
  world.step();
  EXPECT_NE(eng::findObject("Main Panel"), nullptr);
  EXPECT_EQ(eng::findObject("Settings Menu"), nullptr);
}

}  // namespace
