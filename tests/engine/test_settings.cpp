/*
 * Checks how settings are created by id, validated, announced to listeners, pushed to connections
 * and stored in the preferences. A value given to a setting is checked first; if it changes the
 * setting, listeners hear of it and a bound connection receives it unless propagation is turned
 * off. Saving writes under "settings/" plus the id, and loading fills settings that have already
 * been created, so creation has to come before loadAll. The preferences and input state are
 * global, so the fixture replaces or resets them around each test. Captured log output shows that
 * refused values are reported.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/load_report.hpp"
#include "engine/core/prefs.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input.hpp"
#include "engine/settings/connection.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/log_capture.hpp"

namespace {

using eng::InputAction;

// A connection that remembers what was pushed and can report a change of its own.
class FakeConnection : public eng::Connection<float> {
 public:
  float get() override { return value; }
  void set(float v) override {
    value = v;
    pushes.push_back(v);
  }
  // Stores the value before raising the event, so a listener that calls get() sees the new one. It
  // leaves pushes alone, so an entry there can only come from set(), which is how an echo would
  // show up.
  void changeOutside(float v) {
    value = v;
    changed.raise(v);
  }
  float value = -1;
  std::vector<float> pushes;
};

// Keeps ids and not just a number, so a test can check which setting raised the change as well as
// how often.
struct ChangeCounter {
  std::vector<std::string> ids;
  void onChanged(const eng::Setting& s) { ids.push_back(s.id()); }
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own store, so values saved by one cannot be loaded by the next.
    eng::setPrefs(eng::Prefs::memory());
    eng::input::reset();
  }
  void TearDown() override {
    eng::setPrefs(nullptr);
    eng::input::reset();
  }
  eng::testing::LogCapture log;
};

TEST_F(SettingsTest, DefaultsAndLookUp) {
  eng::SettingsCollection c;
  auto& gore = c.getOrCreateBool("gore", true);
  auto& volume = c.getOrCreateFloat("masterVolume", 0.8f, 0, 1);
  auto& name = c.getOrCreateString("username", "Survivor");
  auto& quality = c.getOrCreateOption("quality", 1, {"Low", "Medium", "High"});
  EXPECT_TRUE(gore.get());
  EXPECT_FLOAT_EQ(volume.get(), 0.8f);
  EXPECT_EQ(name.get(), "Survivor");
  EXPECT_EQ(quality.get(), 1);
  EXPECT_EQ(quality.label(), "Medium");
  ASSERT_EQ(quality.labels().size(), 3u);

  // Asking again returns the same setting with its current value; the new default is ignored.
  gore.set(false);
  EXPECT_EQ(&c.getOrCreateBool("gore", true), &gore);
  EXPECT_FALSE(gore.get());
  EXPECT_EQ(c.find("gore"), &gore);
  EXPECT_EQ(c.find("missing"), nullptr);
  EXPECT_TRUE(c.exists("username"));
  EXPECT_TRUE(c.hasActive("username"));
  name.setActive(false);
  // hasActive is false for an inactive setting and for an unknown id alike, so it cannot tell the
  // two apart.
  EXPECT_FALSE(c.hasActive("username"));
  EXPECT_FALSE(c.hasActive("missing"));

  // The wrong kind for an id gives a stand-in and an error, and leaves the real one alone.
  auto& clash = c.getOrCreateFloat("gore", 3.f);
  EXPECT_NE(static_cast<eng::Setting*>(&clash), c.find("gore"));
  EXPECT_TRUE(log.contains(eng::log::Level::Error, "'gore' is a Bool setting"));
  EXPECT_EQ(c.settings().size(), 4u);

  // Values are checked on the way in: ranges clamp, options clamp, NaN is refused.
  volume.set(4.f);
  EXPECT_FLOAT_EQ(volume.get(), 1.f);
  // A refused NaN keeps the current value, 1 after the clamp, and does not fall back to the
  // default of 0.8.
  volume.set(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(volume.get(), 1.f);
  // With three labels the valid indexes are 0 to 2, so 9 becomes 2 and -3 becomes 0.
  quality.set(9);
  EXPECT_EQ(quality.get(), 2);
  quality.set(-3);
  EXPECT_EQ(quality.get(), 0);
  // With no labels there is no valid index to clamp to; the value is then 0, whatever default was
  // asked for.
  EXPECT_EQ(c.getOrCreateOption("empty", 5, {}).get(), 0);

  eng::setGlobalSettings(&c);
  EXPECT_EQ(eng::globalSettings(), &c);
  // The global pointer refers to a local collection, so it must be cleared before that collection
  // goes out of scope.
  eng::setGlobalSettings(nullptr);
}

TEST_F(SettingsTest, ChangesNotifyAndReachTheConnection) {
  eng::SettingsCollection c;
  auto& volume = c.getOrCreateFloat("musicVolume", 0.5f, 0, 1);
  ChangeCounter counter;
  volume.changed.subscribe(counter, &ChangeCounter::onChanged);
  auto conn = std::make_shared<FakeConnection>();
  volume.setConnection(conn);
  EXPECT_TRUE(conn->pushes.empty()) << "binding pushes nothing";

  // Setting an equal value does nothing at all: no listener call here, and no entry in the pushes
  // checked below.
  volume.set(0.5f);   // unchanged
  EXPECT_TRUE(counter.ids.empty());
  volume.set(0.25f);
  EXPECT_EQ(counter.ids, (std::vector<std::string>{"musicVolume"}));
  EXPECT_EQ(conn->pushes, (std::vector<float>{0.25f}));
  // Listeners are still told, which makes 2 changes, but the connection stays at 1 push until
  // apply() sends the current value.
  volume.set(0.75f, false);
  EXPECT_EQ(counter.ids.size(), 2u);
  EXPECT_EQ(conn->pushes.size(), 1u) << "propagate = false keeps it from the connection";
  volume.apply();
  EXPECT_EQ(conn->pushes, (std::vector<float>{0.25f, 0.75f}));

  // A change made at the connection comes back to the setting without echoing.
  conn->changeOutside(0.1f);
  EXPECT_FLOAT_EQ(volume.get(), 0.1f);
  // Two changes came from set() and one from the connection, so apply() in between raised none.
  EXPECT_EQ(counter.ids.size(), 3u);
  EXPECT_EQ(conn->pushes.size(), 2u);

  volume.disconnect();
  conn->changeOutside(0.9f);
  EXPECT_FLOAT_EQ(volume.get(), 0.1f);
}

TEST_F(SettingsTest, SaveAndLoadRoundTrip) {
  {
    // This collection is destroyed before the next is built, so the preferences are the only way
    // for values to get across.
    eng::SettingsCollection c;
    c.getOrCreateBool("gore", true).set(false);
    c.getOrCreateFloat("sensitivity", 1.f, 0.1f, 10.f).set(2.5f);
    c.getOrCreateString("username", "").set("Ana \"Axe\"");
    c.getOrCreateOption("quality", 0, {"Low", "High"}).set(1);
    c.getOrCreateBool("untouched", true);
    c.saveAll();
  }
  // A bool is stored as an integer. The fallback of -1 separates a stored false from a missing
  // key.
  EXPECT_EQ(eng::prefs().getInt("settings/gore", -1), 0);
  EXPECT_EQ(eng::prefs().getString("settings/username"), "Ana \"Axe\"");

  eng::SettingsCollection c;
  auto& gore = c.getOrCreateBool("gore", true);
  auto& sens = c.getOrCreateFloat("sensitivity", 1.f, 0.1f, 10.f);
  auto& name = c.getOrCreateString("username", "");
  auto& quality = c.getOrCreateOption("quality", 0, {"Low", "High"});
  auto& fresh = c.getOrCreateFloat("neverSaved", 0.3f);
  auto conn = std::make_shared<FakeConnection>();
  // Connected before loading, so the load itself must produce exactly one push. The setting with
  // nothing stored keeps its default without a warning.
  sens.setConnection(conn);
  c.loadAll();
  EXPECT_FALSE(gore.get());
  EXPECT_FLOAT_EQ(sens.get(), 2.5f);
  EXPECT_EQ(name.get(), "Ana \"Axe\"");
  EXPECT_EQ(quality.get(), 1);
  EXPECT_FLOAT_EQ(fresh.get(), 0.3f);
  EXPECT_EQ(conn->pushes, (std::vector<float>{2.5f})) << "loaded values reach their connections";
  EXPECT_EQ(log.count(eng::log::Level::Warning), 0u) << log.dump();
}

TEST_F(SettingsTest, LoadRejectsBadStoredValues) {
  eng::Prefs& p = eng::prefs();
  p.setFloat("settings/volume", std::numeric_limits<float>::quiet_NaN());
  p.setFloat("settings/fov", std::numeric_limits<float>::infinity());
  // One past the last index of three labels. set() would clamp it to 2, but loading refuses it and
  // keeps the default of 1.
  p.setInt("settings/quality", 3);
  // Clamping would also give the default of 0 here, so only the expected warning shows that the
  // value was refused.
  p.setInt("settings/shadows", -1);
  p.setString("settings/gore", "yes");
  // Only 0 and 1 are accepted as a stored bool; 2 is not read as true.
  p.setInt("settings/hints", 2);
  p.setString("settings/bindFire", "mouse left");
  p.setInt("settings/scale", 2);   // a whole number is a fine float

  eng::SettingsCollection c;
  auto& volume = c.getOrCreateFloat("volume", 0.7f);
  auto& fov = c.getOrCreateFloat("fov", 70.f);
  auto& quality = c.getOrCreateOption("quality", 1, {"Low", "Medium", "High"});
  auto& shadows = c.getOrCreateOption("shadows", 0, {"Off", "On"});
  auto& gore = c.getOrCreateBool("gore", true);
  auto& hints = c.getOrCreateBool("hints", false);
  auto& scale = c.getOrCreateFloat("scale", 1.f);
  // A key binding can be created without an action, and loading must cope with that while refusing
  // the malformed path.
  InputAction* none = nullptr;
  auto& fire = c.getOrCreateKeyBinding("bindFire", none, 0);
  // Drops messages logged while the settings were created, so the count below covers loading
  // alone.
  log.clear();
  c.loadAll();
  EXPECT_FLOAT_EQ(volume.get(), 0.7f);
  EXPECT_FLOAT_EQ(fov.get(), 70.f);
  EXPECT_EQ(quality.get(), 1);
  EXPECT_EQ(shadows.get(), 0);
  EXPECT_TRUE(gore.get());
  EXPECT_FALSE(hints.get());
  EXPECT_EQ(fire.get(), "");
  EXPECT_FLOAT_EQ(scale.get(), 2.f);
  // Eight values were stored and scale is the only good one, which leaves seven warnings, one for
  // each bad key.
  EXPECT_EQ(log.count(eng::log::Level::Warning), 7u) << log.dump();
  for (const char* key : {"settings/volume", "settings/fov", "settings/quality", "settings/shadows", "settings/gore",
                          "settings/hints", "settings/bindFire"})
    EXPECT_EQ(log.countContaining(key), 1u) << key << "\n" << log.dump();
}

TEST_F(SettingsTest, KeyBindingRebindsTheActionAndPersists) {
  const auto json = nlohmann::json::parse(R"({"maps": [{"name": "Player", "actions": [
      {"name": "Jump", "kind": "Button", "bindings": [{"path": "<Keyboard>/space"}, {"path": "<Gamepad>/buttonSouth"}]}]}]})");
  {
    eng::LoadReport r;
    auto actions = eng::InputActionAsset::load(json, r);
    actions->enable();
    InputAction* jump = actions->find("Jump");
    // Declared after the asset, so the collection is destroyed first and the binding never
    // outlives its action in this block.
    eng::SettingsCollection c;
    auto& bind = c.getOrCreateKeyBinding("bindJump", jump, 0);
    // The default is not passed in: it is read from the action's own binding at the given index.
    EXPECT_EQ(bind.get(), "<Keyboard>/space");
    EXPECT_EQ(bind.defaultValue(), "<Keyboard>/space");
    EXPECT_EQ(bind.action(), jump);

    // One call updates the setting, overrides binding 0 of the action and writes to the store
    // without saveAll. Binding 1 keeps its path.
    bind.set("<Keyboard>/e");
    EXPECT_EQ(jump->effectivePath(0), "<Keyboard>/e");
    EXPECT_EQ(jump->effectivePath(1), "<Gamepad>/buttonSouth");
    EXPECT_EQ(eng::prefs().getString("settings/bindJump"), "<Keyboard>/e") << "written at once";
    eng::input::setControl("<Keyboard>/e", 1);
    // setControl only queues the value, so the queue must be processed before the action can read
    // as pressed.
    eng::input::processQueued();
    EXPECT_TRUE(jump->isPressed());

    // An invalid path is refused before anything changes, so the setting and the action both keep
    // the last good one.
    bind.set("not a path");
    EXPECT_EQ(bind.get(), "<Keyboard>/e");
    EXPECT_EQ(jump->effectivePath(0), "<Keyboard>/e");
  }
  {
    // A new run: a fresh asset and collection pick the binding up from the store.
    eng::LoadReport r;
    auto actions = eng::InputActionAsset::load(json, r);
    InputAction* jump = actions->find("Jump");
    eng::SettingsCollection c;
    auto& bind = c.getOrCreateKeyBinding("bindJump", jump, 0);
    // Creating the setting does not read the store; the saved path takes effect only with loadAll.
    EXPECT_EQ(jump->effectivePath(0), "<Keyboard>/space");
    c.loadAll();
    EXPECT_EQ(bind.get(), "<Keyboard>/e");
    EXPECT_EQ(jump->effectivePath(0), "<Keyboard>/e");

    // Back to the default removes the override.
    bind.resetToDefault();
    EXPECT_EQ(jump->effectivePath(0), "<Keyboard>/space");
    // The default path is written to the store, replacing the old entry rather than removing it.
    EXPECT_EQ(eng::prefs().getString("settings/bindJump"), "<Keyboard>/space");
  }

  // The same through a connection asset; a binding setting outliving its action does not crash.
  eng::LoadReport r;
  auto actions = eng::InputActionAsset::load(json, r);
  // Refers to the action by map and name, and to its second binding by index 1. It is given a
  // plain pointer, so it does not keep the asset alive.
  eng::InputBindingConnectionAsset connAsset(actions.get(), "Player/Jump", 1);
  eng::SettingsCollection c;
  auto& pad = c.getOrCreateString("padJump", "<Gamepad>/buttonSouth");
  ASSERT_TRUE(pad.connect(connAsset));
  pad.set("<Gamepad>/buttonEast");
  EXPECT_EQ(actions->find("Jump")->effectivePath(1), "<Gamepad>/buttonEast");
  // The connection carries a string path, so a bool setting cannot use it, and connect reports
  // that by returning false.
  EXPECT_FALSE(c.getOrCreateBool("flag", false).connect(connAsset));
  // Destroys the action while the setting is still connected. The next set() must notice this and
  // log it instead of following a dangling pointer.
  actions.reset();
  pad.set("<Gamepad>/buttonNorth");
  EXPECT_TRUE(log.contains("after its action was destroyed"));
}

}  // namespace
