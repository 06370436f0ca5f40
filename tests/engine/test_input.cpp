/*
 * Drives input actions from a virtual device and checks the callbacks, frame flags and values that
 * come out. Writing a control just queues the change; processQueued applies the queue in order,
 * updates the actions and raises started, performed and canceled. A backend's events need
 * pollBackend first, and an engine with input installed runs the input phase inside frame(). Input
 * state is global, so the fixture resets it around each test and loads a small asset of its own.
 * The later tests cover the text scripts that press and release actions at given times.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/input/action.hpp"
#include "engine/input/fake_backend.hpp"
#include "engine/input/input.hpp"
#include "engine/input/input_script.hpp"
#include "engine/testing/log_capture.hpp"

namespace {

using eng::ActionContext;
using eng::InputAction;
using eng::vec2;
namespace input = eng::input;

// Jump exists in both maps so that lookups by bare and by full name differ. Binding order matters
// to the override tests: for the Player Jump, 0 is space and 1 is buttonSouth, while binding 0 of
// Move is the composite, which has parts instead of a path.
const char* kActions = R"({"maps": [
  {"name": "Player", "actions": [
    {"name": "Jump", "kind": "Button", "bindings": [{"path": "<Keyboard>/space"}, {"path": "<Gamepad>/buttonSouth"}]},
    {"name": "Move", "kind": "Vector2", "bindings": [
      {"composite": "2DVector", "up": "<Keyboard>/w", "down": "<Keyboard>/s", "left": "<Keyboard>/a", "right": "<Keyboard>/d"},
      {"path": "<Gamepad>/leftStick"}]},
    {"name": "Steer", "kind": "Value", "bindings": [{"path": "<Gamepad>/leftStick/x"}]},
    {"name": "Mouse Look", "kind": "Vector2", "bindings": [{"path": "<Mouse>/delta"}]}]},
  {"name": "UI", "actions": [
    {"name": "Jump", "kind": "Button", "bindings": [{"path": "<Keyboard>/enter"}]}]}]})";

// Records every callback of the actions it watches as "phase value".
struct Recorder {
  std::vector<std::string> calls;
  // Runs parallel to calls until take(), which empties calls alone; the last control can therefore
  // still be read afterwards.
  std::vector<std::string> controls;
  void watch(InputAction& a) {
    a.started.subscribe(*this, &Recorder::onStarted);
    a.performed.subscribe(*this, &Recorder::onPerformed);
    a.canceled.subscribe(*this, &Recorder::onCanceled);
  }
  void add(const char* phase, const ActionContext& c) {
    std::string s = phase;
    if (c.kind == eng::ActionKind::Vector2)
      s += eng::format(" {0},{1}", eng::fixed(c.value.x, 2), eng::fixed(c.value.y, 2));
    else
      s += " " + eng::fixed(c.readValue<float>(), 2);
    calls.push_back(s);
    controls.push_back(c.control);
  }
  void onStarted(const ActionContext& c) {
    EXPECT_EQ(c.phase, eng::ActionPhase::Started);
    add("started", c);
  }
  void onPerformed(const ActionContext& c) {
    EXPECT_EQ(c.phase, eng::ActionPhase::Performed);
    add("performed", c);
  }
  void onCanceled(const ActionContext& c) {
    EXPECT_EQ(c.phase, eng::ActionPhase::Canceled);
    add("canceled", c);
  }
  // Hands over the calls and leaves an empty list, so each check sees just what happened since the
  // previous one.
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input::reset();
    eng::LoadReport report("actions.json");
    asset = eng::InputActionAsset::load(nlohmann::json::parse(kActions), report);
    ASSERT_FALSE(report.hasErrors());
    asset->enable();
    jump = asset->find("Jump");
    move = asset->find("Move");
    // Fatal failures in SetUp keep the test body from running, so the tests may use jump and move
    // without a null check.
    ASSERT_TRUE(jump && move);
  }
  void TearDown() override { input::reset(); }

  eng::testing::LogCapture log;
  std::unique_ptr<eng::InputActionAsset> asset;
  InputAction* jump = nullptr;
  InputAction* move = nullptr;
  Recorder rec;
};

TEST_F(InputTest, ButtonPhasesAndFrameFlags) {
  rec.watch(*jump);
  input::setControl("<Keyboard>/space", 1);
  EXPECT_TRUE(rec.calls.empty()) << "nothing fires before the input phase";
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"started 1.00", "performed 1.00"}));
  EXPECT_EQ(rec.controls.back(), "<Keyboard>/space");
  EXPECT_TRUE(jump->isPressed());
  EXPECT_TRUE(jump->wasPressedThisFrame());
  EXPECT_TRUE(jump->readValue<bool>());

  // Held: a repeated 1 changes nothing, and the press belongs to the earlier frame.
  input::setControl("<Keyboard>/space", 1);
  input::processQueued();
  EXPECT_TRUE(rec.take().empty());
  EXPECT_TRUE(jump->isPressed());
  EXPECT_FALSE(jump->wasPressedThisFrame());

  input::setControl("<Keyboard>/space", 0);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"canceled 0.00"}));
  EXPECT_FALSE(jump->isPressed());
  EXPECT_TRUE(jump->wasReleasedThisFrame());
  // An empty input phase is enough to end the frame flag.
  input::processQueued();
  EXPECT_FALSE(jump->wasReleasedThisFrame());

  // A half-pulled analog control presses at 0.5, not below.
  input::setControl("<Gamepad>/buttonSouth", 0.4f);
  input::processQueued();
  EXPECT_FALSE(jump->isPressed());
  input::setControl("<Gamepad>/buttonSouth", 0.5f);
  input::processQueued();
  // The callbacks carry the raw 0.50, not a rounded-up 1.
  EXPECT_EQ(rec.take(), (Calls{"started 0.50", "performed 0.50"}));
}

TEST_F(InputTest, ZeroThenOneInOneFrameGiveACancelAndANewPress) {
  rec.watch(*jump);
  input::setControl("<Keyboard>/space", 1);
  input::processQueued();
  rec.take();
  // Both changes are applied in turn. Taking just the last value would look like a key held
  // throughout, and the release and new press would be lost.
  input::setControl("<Keyboard>/space", 0);
  input::setControl("<Keyboard>/space", 1);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"canceled 0.00", "started 1.00", "performed 1.00"}));
  EXPECT_TRUE(jump->isPressed());
  EXPECT_TRUE(jump->wasPressedThisFrame());
  EXPECT_TRUE(jump->wasReleasedThisFrame());
}

TEST_F(InputTest, CompositeFromFourKeysAndLargestMagnitudeWins) {
  rec.watch(*move);
  input::setControl("<Keyboard>/w", 1);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"started 0.00,1.00", "performed 0.00,1.00"}));
  // W and D give (1, 1), of length 1.41, which is scaled to (0.71, 0.71).
  input::setControl("<Keyboard>/d", 1);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"performed 0.71,0.71"})) << "diagonals are scaled back to length 1";
  input::setControl("<Keyboard>/s", 1);   // up and down cancel out
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"performed 1.00,0.00"}));
  EXPECT_EQ(move->readValue<vec2>(), vec2(1, 0));

  // A weaker stick loses to the keys; when the keys let go, the stick drives the action.
  input::setControl2("<Gamepad>/leftStick", {0, -0.5f});
  input::processQueued();
  EXPECT_TRUE(rec.take().empty());
  // The keys go up one at a time, each giving a callback: without S, W and D are back to the
  // diagonal; without W, (1, 0) remains; without D the keys are at zero and the waiting stick
  // takes over at (0, -0.5), so the action performs instead of canceling.
  for (const char* k : {"<Keyboard>/s", "<Keyboard>/w", "<Keyboard>/d"}) input::setControl(k, 0);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"performed 0.71,0.71", "performed 1.00,0.00", "performed 0.00,-0.50"}));
  // Now both bindings are at zero, which is what cancels.
  input::setControl2("<Gamepad>/leftStick", {0, 0});
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"canceled 0.00,0.00"}));
}

TEST_F(InputTest, AxisSubPathsReadOneComponent) {
  InputAction* steer = asset->find("Steer");
  ASSERT_TRUE(steer);
  input::setControl2("<Gamepad>/leftStick", {-0.25f, 0.75f});
  input::processQueued();
  // Steer is bound to the x part alone, so 0.75 on y does not reach it.
  EXPECT_FLOAT_EQ(steer->readValue<float>(), -0.25f);
  EXPECT_FLOAT_EQ(input::controlValue("<Gamepad>/leftStick/y"), 0.75f);
  // Writing one axis keeps the other, and paths match whatever their case.
  input::setControl("<gamepad>/LEFTSTICK/x", 0.5f);
  input::processQueued();
  EXPECT_FLOAT_EQ(steer->readValue<float>(), 0.5f);
  EXPECT_EQ(input::controlValue2("<Gamepad>/leftStick"), vec2(0.5f, 0.75f));
  // "<Keyboard>/x" is the X key, not an axis.
  input::setControl("<Keyboard>/x", 1);
  input::processQueued();
  EXPECT_FLOAT_EQ(input::controlValue("<Keyboard>/x"), 1.f);
}

TEST_F(InputTest, FindByNameOrMapAndName) {
  EXPECT_EQ(asset->find("Nope"), nullptr);
  EXPECT_EQ(asset->find(""), nullptr);
  // A name with a slash is looked up in that map alone: Jump exists, but not in a map called Nope.
  EXPECT_EQ(asset->find("Nope/Jump"), nullptr);
  EXPECT_EQ(asset->find("Player/Nope"), nullptr);
  EXPECT_EQ(asset->find("Player/Jump"), jump);
  EXPECT_EQ(asset->find("jump"), jump) << "the first map wins and case does not matter";
  InputAction* uiJump = asset->find("UI/Jump");
  ASSERT_NE(uiJump, nullptr);
  EXPECT_NE(uiJump, jump);
  EXPECT_EQ(uiJump->fullName(), "UI/Jump");
  EXPECT_EQ(asset->find("Mouse Look")->kind(), eng::ActionKind::Vector2);
  EXPECT_EQ(eng::InputActionAsset().find("Jump"), nullptr);
}

TEST_F(InputTest, DisableCancelsAndStopsDelivery) {
  rec.watch(*jump);
  input::setControl("<Keyboard>/space", 1);
  input::processQueued();
  rec.take();
  jump->disable();
  // The cancel comes out of disable() itself, with no input phase in between.
  EXPECT_EQ(rec.take(), (Calls{"canceled 0.00"}));
  EXPECT_FALSE(jump->isPressed());
  EXPECT_EQ(jump->phase(), eng::ActionPhase::Disabled);

  // A full release and press while disabled raise nothing and leave the action unpressed, though
  // the control itself ends at 1.
  input::setControl("<Keyboard>/space", 0);
  input::setControl("<Keyboard>/space", 1);
  input::processQueued();
  EXPECT_TRUE(rec.take().empty());
  EXPECT_FALSE(jump->isPressed());

  // Enabling starts at rest: the key already held is not a press until it goes down again.
  jump->enable();
  // The release comes first: space is still at 1, and writing 1 again would be no change.
  input::setControl("<Keyboard>/space", 0);
  input::setControl("<Keyboard>/space", 1);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"started 1.00", "performed 1.00"}));

  asset->disable();
  EXPECT_FALSE(asset->enabled());
  // Discards what disabling raised for the held key, so the next check sees the later release
  // alone.
  rec.take();
  input::setControl("<Keyboard>/space", 0);
  input::processQueued();
  EXPECT_TRUE(rec.take().empty());

  // A disposed action drops its handlers and stays off.
  asset->enable();
  jump->dispose();
  jump->enable();
  EXPECT_FALSE(jump->enabled());
  EXPECT_EQ(jump->performed.count(), 0u);
}

// A handler that turns the action off in its own started callback must not get performed.
struct DisableOnStart {
  InputAction* action;
  int performed = 0;
  void onStarted(const ActionContext&) { action->disable(); }
  void onPerformed(const ActionContext&) { ++performed; }
};

TEST_F(InputTest, HandlersMayDisableDuringARaise) {
  DisableOnStart d{jump};
  jump->started.subscribe(d, &DisableOnStart::onStarted);
  jump->performed.subscribe(d, &DisableOnStart::onPerformed);
  input::setControl("<Keyboard>/space", 1);
  input::processQueued();
  // One press raises started and then performed in the same input phase; the disable in between
  // suppresses the second.
  EXPECT_EQ(d.performed, 0);
  EXPECT_FALSE(jump->enabled());
}

TEST_F(InputTest, OverridePathRebinds) {
  rec.watch(*jump);
  jump->overridePath(0, "<Keyboard>/e");
  EXPECT_EQ(jump->effectivePath(0), "<Keyboard>/e");
  EXPECT_EQ(jump->defaultPath(0), "<Keyboard>/space");
  EXPECT_EQ(jump->effectivePath(1), "<Gamepad>/buttonSouth");
  // Space is no longer bound, so nothing fires, but it stays down from here on; restoring the
  // default further down depends on that.
  input::setControl("<Keyboard>/space", 1);
  input::processQueued();
  EXPECT_TRUE(rec.take().empty());
  input::setControl("<Keyboard>/e", 1);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"started 1.00", "performed 1.00"}));

  // Rebinding away from a held key lets go; bad input leaves the binding as it was.
  jump->overridePath(0, "<Keyboard>/q");
  // Q is up while E is held, so the action falls to zero and cancels within the call.
  EXPECT_EQ(rec.take(), (Calls{"canceled 0.00"}));
  // The first has no device in angle brackets and the second names a binding past the two that
  // exist. Each logs one message and changes nothing.
  jump->overridePath(0, "space");
  jump->overridePath(7, "<Keyboard>/f");
  EXPECT_EQ(jump->effectivePath(0), "<Keyboard>/q");
  EXPECT_EQ(jump->effectivePath(-1), "");
  EXPECT_EQ(log.countContaining("not a control path"), 1u);
  EXPECT_EQ(log.countContaining("no binding 7"), 1u);

  // The space key is still held: restoring the default presses again.
  jump->removeOverride(0);
  EXPECT_EQ(jump->effectivePath(0), "<Keyboard>/space");
  EXPECT_EQ(rec.take(), (Calls{"started 1.00", "performed 1.00"}));

  // Composite parts rebind by name.
  EXPECT_EQ(move->effectivePath(0), "");
  // A composite has no path of its own, so effectivePath gives an empty string and its parts are
  // addressed by binding index and part name.
  move->overridePartPath(0, "up", "<Keyboard>/upArrow");
  EXPECT_EQ(move->effectivePartPath(0, "up"), "<Keyboard>/upArrow");
  input::setControl("<Keyboard>/upArrow", 1);
  input::processQueued();
  EXPECT_EQ(move->readValue<vec2>(), vec2(0, 1));
}

TEST(InputLoad, BadEntriesAreReportedAndIndicesHold) {
  eng::testing::LogCapture log;
  eng::LoadReport report("bad.json");
  // What the entries show: an unknown kind falls back to Button; a path without brackets is
  // reported but its binding stays, empty; a repeated action name, a missing action name and a
  // missing map name are reported; a composite of an unknown type still loads its good parts.
  auto a = eng::InputActionAsset::load(nlohmann::json::parse(R"({"maps": [
    {"name": "P", "actions": [
      {"name": "Fire", "kind": "Trigger", "bindings": [{"path": "Keyboard/f"}, {"path": "<Mouse>/leftButton"}]},
      {"name": "Fire"},
      {"kind": "Button"},
      {"name": "Walk", "kind": "Vector2", "bindings": [{"composite": "Axis", "up": "<Keyboard>/w", "down": 3}]}]},
    {"actions": []}]})"),
                                           report);
  std::vector<std::string> fields;
  for (auto& p : report.problems()) fields.push_back(p.field);
  EXPECT_EQ(fields, (std::vector<std::string>{"maps[0].actions[0].kind", "maps[0].actions[0].bindings[0].path",
                                              "maps[0].actions[1].name", "maps[0].actions[2].name",
                                              "maps[0].actions[3].bindings[0].composite",
                                              "maps[0].actions[3].bindings[0].down", "maps[1].name"}));
  InputAction* fire = a->find("Fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->kind(), eng::ActionKind::Button);
  ASSERT_EQ(fire->bindingCount(), 2);
  // The bad binding keeps its slot, so leftButton is still at index 1, as in the file; overrides
  // address bindings by that index.
  EXPECT_EQ(fire->effectivePath(0), "");
  EXPECT_EQ(fire->effectivePath(1), "<Mouse>/leftButton");
  EXPECT_EQ(a->find("Walk")->effectivePartPath(0, "up"), "<Keyboard>/w");

  eng::LoadReport r2;
  // Neither a root that is not an object nor a missing file gives a null asset; the caller learns
  // of the failure from the report.
  auto empty = eng::InputActionAsset::load(nlohmann::json::parse("[1, 2]"), r2);
  EXPECT_TRUE(r2.hasErrors());
  EXPECT_TRUE(empty->maps().empty());
  eng::LoadReport r3;
  auto missing = eng::InputActionAsset::fromFile("/nonexistent/actions.json", r3);
  EXPECT_TRUE(r3.hasErrors());
  EXPECT_NE(missing, nullptr);
}

TEST_F(InputTest, BadControlInputIsDropped) {
  // One path without a device, one without a control name and one value that is not a number: each
  // is dropped with a warning of its own, hence three.
  input::setControl("space", 1);
  input::setControl("<Keyboard>/", 1);
  input::setControl("<Keyboard>/space", std::numeric_limits<float>::quiet_NaN());
  input::processQueued();
  EXPECT_FALSE(jump->isPressed());
  EXPECT_EQ(log.count(eng::log::Level::Warning), 3u) << log.dump();
}

TEST_F(InputTest, AnyButtonPressUntilDisposed) {
  std::vector<std::string> seen;
  {
    // The lambda captures seen by reference, so seen is declared outside the block and outlives
    // the subscription.
    eng::Subscription sub = input::onAnyButtonPress([&](const eng::ControlInfo& c) { seen.push_back(c.path); });
    input::setControl("<Keyboard>/k", 1);
    input::setControl("<Keyboard>/k", 1);            // held, not a new press
    input::setControl2("<Gamepad>/leftStick", {1, 0});   // sticks are not buttons
    input::setControl2("<Mouse>/delta", {40, 0});
    input::setControl("<Gamepad>/rightTrigger", 0.3f);
    // 0.3 is below the press point of 0.5 and 0.9 is above it, so the trigger counts once.
    input::setControl("<Gamepad>/rightTrigger", 0.9f);
    input::processQueued();
    EXPECT_EQ(seen, (std::vector<std::string>{"<Keyboard>/k", "<Gamepad>/rightTrigger"}));
    sub.dispose();
    input::setControl("<Keyboard>/j", 1);
    input::processQueued();
    EXPECT_EQ(seen.size(), 2u);
    // Reuses the variable, so that leaving the block ends this subscription by destruction,
    // without dispose().
    sub = input::onAnyButtonPress([&](const eng::ControlInfo& c) { seen.push_back(c.path); });
  }
  input::setControl("<Keyboard>/l", 1);
  input::processQueued();
  EXPECT_EQ(seen.size(), 2u) << "a destroyed subscription ends too";
}

std::vector<std::string> gDeviceEvents;
void onDevice(const eng::DeviceInfo& d, eng::DeviceChange c) {
  gDeviceEvents.push_back(d.product + (c == eng::DeviceChange::Added ? " added" : " removed"));
}

TEST_F(InputTest, BackendEventsArriveInTheInputPhase) {
  auto fake = std::make_unique<eng::FakeInputBackend>();
  // setBackend takes ownership, so this pointer is kept to drive the fake; it is valid as long as
  // that backend stays installed.
  eng::FakeInputBackend* f = fake.get();
  input::setBackend(std::move(fake));
  gDeviceEvents.clear();
  input::deviceChanged.subscribe(&onDevice);

  eng::DeviceInfo pad{eng::DeviceClass::Gamepad, "Sony Interactive Entertainment", "Pad", 3};
  rec.watch(*jump);
  f->deviceChange(pad, eng::DeviceChange::Added);
  f->press("<Gamepad>/buttonSouth");
  // The fake's events wait for pollBackend; processQueued then delivers them.
  EXPECT_TRUE(gDeviceEvents.empty());
  input::pollBackend();
  input::processQueued();
  EXPECT_EQ(gDeviceEvents, (std::vector<std::string>{"Pad added"}));
  EXPECT_EQ(rec.take(), (Calls{"started 1.00", "performed 1.00"}));
  ASSERT_EQ(input::devices().size(), 1u);
  EXPECT_EQ(input::devices()[0].manufacturer, "Sony Interactive Entertainment");

  f->deviceChange(pad, eng::DeviceChange::Removed);
  input::pollBackend();
  input::processQueued();
  EXPECT_TRUE(input::devices().empty());

  input::setCursor(eng::CursorLock::Locked, false);
  EXPECT_EQ(f->lastLock(), eng::CursorLock::Locked);
  EXPECT_FALSE(input::cursorVisible());
  // deviceChanged outlives the test, so the handler is taken off again.
  input::deviceChanged.unsubscribe(&onDevice);
}

// ---------------- input scripts ----------------

TEST(InputScript, ParseTable) {
  struct Case {
    const char* text;
    const char* error;   // empty: parses
    std::size_t count;
  };
  const Case cases[] = {
      {"", "", 0},
      {"# only a comment\n\n   \n", "", 0},
      {"0 Jump press\n0.5 Jump release # let go\n", "", 2},
      {"1.25 \"Mouse Look\" value 3 0\n", "", 1},
      {"2 Steer value -0.5", "", 1},
      {"0 Jump press\r\n1 Jump release\r\n", "", 2},
      {"0 Jump press\nsoon Jump press\n", "line 2: 'soon' is not a time", 0},
      {"-1 Jump press", "line 1: '-1' is not a time", 0},
      {"0 Jump hold", "line 1: 'hold' is not press, release or value", 0},
      {"0 Jump", "line 1: missing the event kind", 0},
      {"0", "line 1: missing the action name", 0},
      {"\n\n0 Steer value", "line 3: 'value' needs a number", 0},
      {"0 Steer value x", "line 1: 'x' is not a finite number", 0},
      {"0 Steer value 1 2 3", "line 1: unexpected '3'", 0},
      {"0 Jump press now", "line 1: unexpected 'now'", 0},
      {"0 \"Mouse Look value 1", "line 1: unterminated quote", 0},
      {"0 Steer value nan", "line 1: 'nan' is not a finite number", 0},
  };
  for (const Case& c : cases) {
    std::string error;
    auto events = eng::parseInputScript(c.text, error);
    if (*c.error) {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
      EXPECT_TRUE(events.empty()) << c.text;
    } else {
      EXPECT_EQ(error, "") << c.text;
      EXPECT_EQ(events.size(), c.count) << c.text;
    }
  }

  std::string error;
  auto ev = eng::parseInputScript("0.5 \"Mouse Look\" value 3 -2 # aim\n\n2 \"Player/Jump\" release\n", error);
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_DOUBLE_EQ(ev[0].time, 0.5);
  EXPECT_EQ(ev[0].action, "Mouse Look");
  EXPECT_EQ(ev[0].kind, eng::ScriptEvent::Value);
  EXPECT_FLOAT_EQ(ev[0].x, 3);
  EXPECT_FLOAT_EQ(ev[0].y, -2);
  EXPECT_TRUE(ev[0].hasY);
  EXPECT_EQ(ev[1].action, "Player/Jump");
  EXPECT_EQ(ev[1].kind, eng::ScriptEvent::Release);
  EXPECT_EQ(ev[1].line, 3);
}

TEST_F(InputTest, ScriptPlayerBindsAndFeedsAtItsTimes) {
  std::string error;
  auto events = eng::parseInputScript("0 Jump press\n\n1 Nope press\n", error);
  eng::InputScriptPlayer bad(events);
  EXPECT_FALSE(bad.bind(*asset, error));
  EXPECT_EQ(error, "line 3: unknown action 'Nope'");
  // Over several assets each action comes from the first one that has it; null entries are skipped.
  eng::InputActionAsset extra;
  // The asset already has a UI map, but no Nope in it, so the search goes on to extra.
  extra.addMap("UI").addAction("Nope", eng::ActionKind::Button).addBinding("<Keyboard>/n");
  eng::InputActionAsset* both[] = {nullptr, asset.get(), &extra};
  // A player whose bind failed can be bound again.
  EXPECT_TRUE(bad.bind(both, error)) << error;

  // Out of order in the file, played in time order.
  events = eng::parseInputScript(
      "0.5 Jump release\n"
      "0.25 Jump press\n"
      "0.25 Move value 0 1\n"
      "0.75 \"Mouse Look\" value 3 -1\n"
      "0.75 Move release\n",
      error);
  ASSERT_EQ(error, "");
  eng::InputScriptPlayer player(events);
  ASSERT_TRUE(player.bind(*asset, error)) << error;
  rec.watch(*jump);
  // update takes the time since the start, not a step, and feeds what is due by then; 0.2 is
  // before the first event at 0.25.
  player.update(0.2);
  input::processQueued();
  EXPECT_TRUE(rec.take().empty());
  EXPECT_EQ(player.fedCount(), 0u);

  // An event due exactly now is included, so both events at 0.25 are fed.
  player.update(0.25);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"started 1.00", "performed 1.00"}));
  EXPECT_FLOAT_EQ(input::controlValue("<Keyboard>/space"), 1.f) << "a press drives the first binding";
  EXPECT_EQ(move->readValue<vec2>(), vec2(0, 1)) << "a composite is driven by injection";

  player.update(0.6);
  input::processQueued();
  EXPECT_EQ(rec.take(), (Calls{"canceled 0.00"}));

  player.update(10);
  input::processQueued();
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(asset->find("Mouse Look")->readValue<vec2>(), vec2(3, -1));
  EXPECT_EQ(input::controlValue2("<Mouse>/delta"), vec2(3, -1));
  // Release returns an injected composite to zero as well.
  EXPECT_EQ(move->readValue<vec2>(), vec2(0, 0));
}

TEST_F(InputTest, InstalledIntoTheFrame) {
  eng::Engine engine(eng::EngineConfig{});
  eng::installInput(engine);
  std::string error;
  eng::InputScriptPlayer player(eng::parseInputScript("0.05 Jump press\n0.09 Jump release\n", error));
  ASSERT_TRUE(player.bind(*asset, error));
  player.install(engine);

  // Frames of 1/30 s: the press is due at the second frame (t = 0.067) and acts in that same frame.
  std::vector<int> pressedAt, releasedAt;
  // Time reaches 0.033, 0.067 and 0.1, so the release at 0.09 falls in frame 3. Frames 4 and 5
  // show that neither flag is repeated.
  for (int f = 1; f <= 5; ++f) {
    engine.frame(1.0 / 30);
    if (jump->wasPressedThisFrame()) pressedAt.push_back(f);
    if (jump->wasReleasedThisFrame()) releasedAt.push_back(f);
  }
  EXPECT_EQ(pressedAt, (std::vector<int>{2}));
  EXPECT_EQ(releasedAt, (std::vector<int>{3}));

  // The virtual device queued between frames lands in the next input phase.
  input::setControl("<Gamepad>/buttonSouth", 1);
  EXPECT_FALSE(jump->isPressed());
  engine.frame(1.0 / 30);
  EXPECT_TRUE(jump->wasPressedThisFrame());
  engine.frame(1.0 / 30);
  // The flag lasts for one frame; isPressed holds as long as the control does.
  EXPECT_FALSE(jump->wasPressedThisFrame());
  EXPECT_TRUE(jump->isPressed());
}

}  // namespace
