// The touch HUD's controls: the joystick's region, ring and losing its finger, the look pad's takeover and
// smoothing, the on-screen buttons' pulses, and fingers played from an input script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value_channels.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/input/action.hpp"
#include "engine/input/input_script.hpp"
#include "engine/input/touch.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/ui/graphic.hpp"
#include "frontend/enhanced_on_screen_button.hpp"
#include "frontend/on_screen_movement.hpp"
#include "frontend/on_screen_swipe_pad.hpp"
#include "touch_fixture.hpp"

using namespace holdout;
using eng::vec2;

namespace {

// Plays simulated fingers against the on-screen joystick, look pad and buttons and checks what
// they send on. A test puts a finger down, moves or lifts it, and steps the world; the pads then
// write to value channels, while the buttons drive a control path that an input action is bound
// to. The channels belong to the fixture and are shared by the controls a test creates, so two
// live look pads would write to the same one. Positions are in pixels with y pointing up, and the
// region limits tested match a screen of 1000 by 800.
class TouchControls : public holdout::testing::TouchWorld {
 protected:
  void SetUp() override {
    TouchWorld::SetUp();
    loadScene(nlohmann::json::array());
    canvas = &makeCanvas();
  }

  // The joystick over the whole screen (its own region test does the rest); a ring of 100 px, so the
  // sprint ring's radius is 70 px.
  OnScreenMovement& makeJoystick() {
    eng::GameObject& area = fullRect(*canvas, "Movement");
    auto image = [&](const char* name) {
      eng::GameObject& g = eng::ui::createRect(name, &area.transform(), vec2(100.f));
      return &g.addComponent<eng::ui::Image>();
    };
    bg = image("Ring");
    handle = image("Knob");
    indicator = image("Sprint Marker");
    auto& s = area.addComponent<OnScreenMovement>();
    s.joystickBg = bg;
    s.joystickHandle = handle;
    s.sprintThresholdIndicator = indicator;
    // The references point at the fixture's own channels instead of loaded assets, so a test reads
    // only what its own controls wrote.
    s.movementVariable = eng::AssetRef<Vector2Variable>(&moveChannel);
    s.sprintVariable = eng::AssetRef<BoolVariable>(&sprintChannel);
    s.EnableTouchSupport();
    world.step();
    return s;
  }
  OnScreenSwipePad& makeLookPad() {
    auto& p = fullRect(*canvas, "Look").addComponent<OnScreenSwipePad>();
    // Joystick and look pad write to separate channels, so both can cover the whole canvas and
    // answer the same finger in one test.
    p._output = eng::AssetRef<Vector2Variable>(&lookChannel);
    p.EnableTouchSupport();
    world.step();
    return p;
  }
  bool imagesShown() const { return bg->enabled() && handle->enabled() && indicator->enabled(); }
  // Not the opposite of imagesShown: with only some of the three images on, both are false, so a
  // single image left behind fails the check.
  bool imagesHidden() const { return !bg->enabled() && !handle->enabled() && !indicator->enabled(); }

  eng::GameObject* canvas = nullptr;
  // Null until makeJoystick has run; the two image checks and the knob test need it called first.
  eng::ui::Image *bg = nullptr, *handle = nullptr, *indicator = nullptr;
  Vector2Variable moveChannel, lookChannel;
  BoolVariable sprintChannel;
};

// ---------------- joystick ----------------

TEST_F(TouchControls, TheJoystickStartsOnlyInTheLowerLeftOfTheScreen) {
  // The limits are x = 500 and y = 600, and both are exclusive: (499, 599) starts the joystick,
  // while x = 500 or y = 600 exactly does not.
  struct Case {
    vec2 at;
    bool starts;
  };
  // Right of half the width or above three quarters of the height never starts, even inside the area.
  const Case cases[] = {{{499, 599}, true}, {{10, 10}, true},    {{500, 100}, false},
                        {{600, 100}, false}, {{100, 600}, false}, {{100, 700}, false}};
  OnScreenMovement& stick = makeJoystick();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << ", " << c.at.y);
    down(0, c.at);
    world.step();
    // Finger 0 is a valid id, so "no finger" is -1 and the test must compare with 0 and not use
    // the id as a truth value.
    EXPECT_EQ(stick.ActiveTouchId() == 0, c.starts);
    EXPECT_EQ(imagesShown(), c.starts);
    up(0);
    // Lets the lifted touch run out before the next case puts the same finger down again.
    world.stepFrames(2);
    EXPECT_EQ(stick.ActiveTouchId(), -1);
    EXPECT_TRUE(imagesHidden());
  }
}

TEST_F(TouchControls, ExactlyAtTheRingTheJoystickSprintsWithAMovementOfLengthFive) {
  makeJoystick();
  down(0, {200, 200});
  world.step();
  // 69.9 px is just inside the 70 px sprint ring, so this rules out a sprint that begins early.
  move(0, {200 + 69.9f, 200});
  world.step();
  EXPECT_FALSE(sprintChannel.Value());
  move(0, {270, 200});
  world.step();
  EXPECT_TRUE(sprintChannel.Value()) << "the ring itself counts";
  // Movement has length 5 at the ring's distance of 70 px. That is no upper limit: the HUD test at
  // the end drags further and expects more than 5.
  EXPECT_NEAR(moveChannel.Value().x, 5.f, 1e-4f);
  EXPECT_NEAR(moveChannel.Value().y, 0.f, 1e-4f);
  // The knob is measured against the ring's own position and sits as far from it as the finger has
  // moved, 70.
  EXPECT_NEAR(handle->transform().localPosition().x - bg->transform().localPosition().x, 70.f, 1e-3f);
  up(0);
  world.step();
  EXPECT_FALSE(sprintChannel.Value());
  EXPECT_EQ(moveChannel.Value(), vec2(0.f));
}

TEST_F(TouchControls, AFingerLeavingTheRegionOrLiftedWhilePausedResetsTheWholeJoystick) {
  OnScreenMovement& stick = makeJoystick();
  // Starts a touch and drags it 100 px up, past the 70 px ring but still inside the region: from y
  // = 200 to 300, below the limit of 600.
  auto sprintAt = [&](vec2 start) {
    down(0, start);
    world.step();
    move(0, start + vec2(0, 100));
    world.step();
    ASSERT_TRUE(sprintChannel.Value());
    ASSERT_TRUE(imagesShown());
  };

  sprintAt({200, 200});
  // x = 700 is past the limit of 500. One frame outside is enough to drop the finger, clear both
  // channels and hide the images.
  move(0, {700, 300});   // out of the left half for one frame
  world.step();
  EXPECT_EQ(stick.ActiveTouchId(), -1);
  EXPECT_EQ(moveChannel.Value(), vec2(0.f));
  EXPECT_FALSE(sprintChannel.Value()) << "sprint does not stay on for good";
  EXPECT_TRUE(imagesHidden()) << "the ring does not stay on screen";
  move(0, {200, 250});   // back in, but no new touch began
  world.step();
  EXPECT_EQ(stick.ActiveTouchId(), -1);
  EXPECT_EQ(moveChannel.Value(), vec2(0.f));
  up(0);
  world.stepFrames(2);

  // Game time stopped: the joystick is frozen, the finger lifts unseen, and the resume finds it gone.
  sprintAt({200, 200});
  const vec2 held = moveChannel.Value();
  eng::time::setScale(0);
  up(0);
  // The end of the touch passes during these frames while the joystick does nothing. On resume
  // there is no lift to react to, so it has to notice that its finger is no longer there.
  world.stepFrames(3);
  EXPECT_EQ(moveChannel.Value(), held);
  EXPECT_TRUE(sprintChannel.Value());
  EXPECT_TRUE(imagesShown());
  eng::time::setScale(1);
  world.step();
  EXPECT_EQ(stick.ActiveTouchId(), -1);
  EXPECT_EQ(moveChannel.Value(), vec2(0.f));
  EXPECT_FALSE(sprintChannel.Value());
  EXPECT_TRUE(imagesHidden());
}

TEST_F(TouchControls, WithTouchOffBothPadsKeepTheirLastValues) {
  OnScreenMovement& stick = makeJoystick();
  OnScreenSwipePad& pad = makeLookPad();
  // Both pads cover the whole canvas, so this one finger drives the joystick and the look at once.
  down(0, {200, 200});
  world.step();
  move(0, {300, 200});
  world.step(1.f / 30);
  const vec2 moved = moveChannel.Value(), looked = lookChannel.Value();
  ASSERT_NE(moved, vec2(0.f));
  ASSERT_NE(looked, vec2(0.f));
  stick.DisableTouchSupport();
  pad.DisableTouchSupport();
  EXPECT_FALSE(eng::touch::enabled());
  move(0, {350, 200});
  world.step(1.f / 30);
  up(0);
  world.stepFrames(3);
  // Switching touch off freezes the channels instead of clearing them: later moves and the lift
  // change nothing, and the sprint stays on.
  EXPECT_EQ(moveChannel.Value(), moved);
  EXPECT_TRUE(sprintChannel.Value());
  EXPECT_EQ(lookChannel.Value(), looked);
}

// ---------------- look pad ----------------

TEST_F(TouchControls, ASecondFingerTakesTheLookOnlyWhenFarFasterInEitherListOrder) {
  // Both limits must be exceeded. With 10 against 60, 60 is over 50 and over 5 * 10 = 50, so the
  // finger takes over; with 20 against 60 it falls short of 100. With 5 against 50 the ratio is
  // met, but 50 is not over 50.
  struct Case {
    float tracked, other;
    bool takesOver;
  };
  // Over 50 px in the frame and over five times the tracked finger's movement.
  const Case cases[] = {{10, 60, true}, {20, 60, false}, {5, 50, false}, {0, 51, true}};
  // Each finger takes a turn as the tracked one, so a result that depended on which touch comes
  // first in the list would fail in one of the two rounds.
  for (int trackedFinger : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "tracked finger " << trackedFinger << ": " << c.tracked << " vs " << c.other);
      const int other = 1 - trackedFinger;
      OnScreenSwipePad& pad = makeLookPad();
      down(trackedFinger, {600, 100});
      world.step(1.f / 30);
      // One pixel of movement makes the pad adopt this finger before the second one touches down.
      move(trackedFinger, {601, 100});
      world.step(1.f / 30);
      ASSERT_EQ(pad.TrackedTouchId(), trackedFinger);
      down(other, {600, 400});
      // The second finger rests for a frame after landing, so the next step measures only its own
      // movement.
      world.step(1.f / 30);
      move(trackedFinger, {601 + c.tracked, 100});
      move(other, {600 + c.other, 400});
      world.step(1.f / 30);
      EXPECT_EQ(pad.TrackedTouchId(), c.takesOver ? other : trackedFinger);
      // The look is the winner's movement in this frame alone, not a sum of both fingers. At a
      // thirtieth of a second no smoothing blurs the number.
      EXPECT_FLOAT_EQ(lookChannel.Value().x, c.takesOver ? c.other : c.tracked);
      up(0);
      up(1);
      world.step();
      // The next case builds a new pad, and an old one left active would go on writing to the same
      // channel.
      pad.gameObject().setActive(false);
    }
  }
}

TEST_F(TouchControls, TheLookFollowsTheSwipeAtThirtyFramesAndHalfwayEachFrameAtSixty) {
  makeLookPad();
  down(0, {600, 100});
  world.step(1.f / 30);
  move(0, {640, 100});
  world.step(1.f / 30);
  EXPECT_FLOAT_EQ(lookChannel.Value().x, 40.f);
  move(0, {620, 100});
  world.step(1.f / 20);   // slower than 30 is no different
  EXPECT_FLOAT_EQ(lookChannel.Value().x, -20.f);

  // At 60 the output goes halfway to this frame's delta: -20 -> 10 -> 25.
  move(0, {660, 100});
  // The finger moves 620 to 660, a delta of 40. Halfway from -20 to 40 is 10, and the next frame's
  // 40 takes it halfway again, to 25.
  world.step(1.f / 60);
  EXPECT_NEAR(lookChannel.Value().x, 10.f, 1e-3f);
  move(0, {700, 100});
  world.step(1.f / 60);
  EXPECT_NEAR(lookChannel.Value().x, 25.f, 1e-3f);
  // No finger moving: it decays at the same rate.
  world.step(1.f / 60);
  // With no movement the target is 0, so 25 is halved to 12.5. The look fades out over frames
  // instead of stopping dead.
  EXPECT_NEAR(lookChannel.Value().x, 12.5f, 1e-3f);
}

TEST_F(TouchControls, WhileGameTimeStandsStillTheLookPadIgnoresFingersAndWritesZero) {
  OnScreenSwipePad& pad = makeLookPad();
  down(0, {600, 100});
  world.step(1.f / 30);
  move(0, {640, 100});
  world.step(1.f / 30);
  ASSERT_FLOAT_EQ(lookChannel.Value().x, 40.f);
  eng::time::setScale(0);
  move(0, {700, 100});   // a pause-menu slider being dragged
  // Stopped time writes zero at once, with no fading, and lets go of the tracked finger.
  world.step(1.f / 30);
  EXPECT_EQ(lookChannel.Value(), vec2(0.f));
  EXPECT_EQ(pad.TrackedTouchId(), -1);
  move(0, {760, 100});
  world.step(1.f / 30);
  EXPECT_EQ(lookChannel.Value(), vec2(0.f));
  eng::time::setScale(1);
  move(0, {770, 100});
  world.step(1.f / 30);
  // The finger went from 760 to 770, and only those 10 px count. The 120 px dragged during the
  // pause must not arrive as a jump on resume.
  EXPECT_FLOAT_EQ(lookChannel.Value().x, 10.f) << "after the pause the finger drives the look again";
}

// ---------------- buttons ----------------

class OnScreenButtons : public TouchControls {
 protected:
  void SetUp() override {
    TouchControls::SetUp();
    auto& map = actions.addMap("Player");
    fire = &map.addAction("Fire", eng::ActionKind::Button);
    // This path is the only link between the buttons and the action; makeButton has to use the
    // same one.
    fire->addBinding("<Gamepad>/rightTrigger");
    actions.enable();
    fire->performed.subscribe(*this, &OnScreenButtons::onPress);
    fire->canceled.subscribe(*this, &OnScreenButtons::onRelease);
  }
  void TearDown() override {
    // The callbacks are bound to this fixture, so they are removed while it and the action are
    // still whole.
    fire->performed.unsubscribe(*this, &OnScreenButtons::onPress);
    fire->canceled.unsubscribe(*this, &OnScreenButtons::onRelease);
    TouchControls::TearDown();
  }
  void onPress(const eng::ActionContext&) { sent.push_back(1); }
  void onRelease(const eng::ActionContext&) { sent.push_back(0); }

  EnhancedOnScreenButton& makeButton(bool toggle, bool continuous) {
    auto& b = eng::ui::createRect("Fire Button", &canvas->transform()).addComponent<EnhancedOnScreenButton>();
    b.toggle = toggle;
    b.continuous = continuous;
    b.m_ControlPath = "<Gamepad>/rightTrigger";
    return b;
  }
  void press(EnhancedOnScreenButton& b) {
    // Calls the handler directly, so the pointer does not have to hit the button. The step
    // afterwards keeps a press and its release in separate frames, so that the action sees both.
    b.onPointerDown({});
    world.step();
  }
  void release(EnhancedOnScreenButton& b) {
    b.onPointerUp({});
    world.step();
  }
  int presses() const { return static_cast<int>(std::count(sent.begin(), sent.end(), 1)); }

  eng::InputActionAsset actions;
  eng::InputAction* fire = nullptr;
  // The order of events at the action: 1 for performed, 0 for canceled.
  std::vector<int> sent;
};

TEST_F(OnScreenButtons, APlainButtonHoldsAndAToggleFlipsOnEachPressSendingNothingOnRelease) {
  EnhancedOnScreenButton& plain = makeButton(false, false);
  press(plain);
  world.stepSeconds(0.5f);
  // Half a second of holding adds nothing, where a continuous button would have pulsed again.
  EXPECT_EQ(sent, (std::vector<int>{1}));
  release(plain);
  EXPECT_EQ(sent, (std::vector<int>{1, 0}));

  sent.clear();
  EnhancedOnScreenButton& toggle = makeButton(true, false);
  for (int i = 0; i < 3; ++i) {
    press(toggle);
    release(toggle);
  }
  // Three presses give on, off, on. A release that sent something would put extra entries between
  // them.
  EXPECT_EQ(sent, (std::vector<int>{1, 0, 1}));
  EXPECT_TRUE(fire->isPressed()) << "the control keeps the last toggle value";
}

TEST_F(OnScreenButtons, AContinuousButtonPulsesEveryRepeatRateWhileHeld) {
  EnhancedOnScreenButton& b = makeButton(false, true);
  b.onPointerDown({});
  world.stepSeconds(1.2f);
  b.onPointerUp({});
  // A loop that outlived the release would pulse again at 1.5 s, inside this extra second.
  world.stepSeconds(1.f);
  // Pulses at 0, 0.5 and 1.0 s, each a release and a new press after the first, and 0 on release.
  EXPECT_EQ(sent, (std::vector<int>{1, 0, 1, 0, 1, 0}));
}

TEST_F(OnScreenButtons, AQuickRePressKeepsOnePulseLoop) {
  EnhancedOnScreenButton& b = makeButton(false, true);
  b.onPointerDown({});
  world.stepSeconds(0.1f);
  b.onPointerUp({});
  world.stepSeconds(0.1f);
  b.onPointerDown({});   // within the repeat rate of the first press
  // The second hold runs from 0.2 to 1.1 s and so ends before the new loop's next pulse, due at
  // 1.2 s.
  world.stepSeconds(0.9f);
  b.onPointerUp({});
  world.stepSeconds(1.f);
  // Pulses at 0, 0.2 and 0.7 s; a second loop would add 0.5 and 1.0.
  EXPECT_EQ(presses(), 3);
  EXPECT_FALSE(fire->isPressed());
}

TEST_F(OnScreenButtons, AButtonHiddenWhileHeldLetsGoOfItsControl) {
  EnhancedOnScreenButton& b = makeButton(false, false);
  press(b);
  // No pointer-up ever comes here, so the button itself has to release the control when it is
  // deactivated, or the action would stay pressed.
  b.gameObject().setActive(false);
  world.step();
  EXPECT_EQ(sent, (std::vector<int>{1, 0}));
}

// ---------------- scripted fingers ----------------

TEST_F(TouchControls, AnInputScriptPlaysFingersOnTheTouchscreen) {
  std::string error;
  // Each line holds a time in seconds, the finger, a phase and a position. The move from 200 to
  // 270 is 70 px, exactly the sprint ring, hence the length of 5 below.
  auto events = eng::parseInputScript("0 touch 0 began 200 200\n"
                                      "0.05 touch 0 moved 270 200\n"
                                      "0.2 touch 0 ended 270 200\n",
                                      error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(events.size(), 3u);
  makeJoystick();
  eng::InputScriptPlayer player(std::move(events));
  // The script holds only touches and no action names, so an empty list of action assets is enough
  // to bind it.
  ASSERT_TRUE(player.bind(std::span<eng::InputActionAsset* const>(), error)) << error;
  player.install(world.engine());
  // 0.1 s lies between the move at 0.05 and the lift at 0.2; the next 0.2 s run past the lift.
  world.stepSeconds(0.1f);
  EXPECT_TRUE(sprintChannel.Value());
  EXPECT_NEAR(glm::length(moveChannel.Value()), 5.f, 1e-4f);
  world.stepSeconds(0.2f);
  EXPECT_FALSE(sprintChannel.Value());
  EXPECT_TRUE(imagesHidden());
  // The player is a local object, so it is taken off the engine before it goes out of scope.
  player.uninstall();
}

TEST_F(TouchControls, TheShippedTouchHudPlaysTheGameThroughItsChannelsAndButtons) {
  eng::SettingsCollection settings;
  eng::setGlobalSettings(&settings);
  // The setting is turned on before the HUD is created, so the HUD finds touch controls enabled as
  // it wakes.
  settings.getOrCreateBool("enableMobileControls", true);
  const eng::Template* t = eng::assets().load<eng::Template>("templates/touch_hud");
  ASSERT_NE(t, nullptr);
  eng::GameObject& hud = eng::instantiate(*t, &canvas->transform());
  world.stepFrames(2);
  EXPECT_EQ(world.log().count(eng::log::Level::Error), 0u);
  EXPECT_TRUE(eng::touch::enabled());
  std::vector<EnhancedOnScreenButton*> buttons;
  // The second argument includes inactive children, so hidden buttons are counted too.
  hud.getComponentsInChildren(buttons, true);
  EXPECT_EQ(buttons.size(), 10u);

  // These are the channels the game itself loads, not the fixture's members, so their values would
  // carry over to later tests; resetTouchChannels clears them at the end.
  auto* moving = eng::assets().load<Vector2Variable>("data/input/mobile_move");
  auto* sprinting = eng::assets().load<BoolVariable>("data/input/mobile_sprint");
  auto* looking = eng::assets().load<Vector2Variable>("data/input/mobile_look");
  ASSERT_TRUE(moving && sprinting && looking);
  down(0, {200, 200});
  down(1, {800, 300});
  world.step(1.f / 30);
  // Finger 0 moves 250 px and stays left of x = 500. That is well past the ring, so the joystick
  // sprints with a length above 5.
  move(0, {450, 200});
  move(1, {830, 300});
  world.step(1.f / 30);
  EXPECT_TRUE(sprinting->Value());
  EXPECT_GT(moving->Value().x, 5.f);
  // By the takeover rule finger 0 would be fast enough to win, 250 against 5 * 30 = 150. Reading
  // 30 shows that the shipped look pad leaves the joystick's finger alone.
  EXPECT_FLOAT_EQ(looking->Value().x, 30.f);
  up(0);
  up(1);
  world.step();
  EXPECT_FALSE(sprinting->Value());
  resetTouchChannels();
  // The collection is a local variable, so the global pointer must be cleared before it goes away.
  eng::setGlobalSettings(nullptr);
}

TEST(TouchScript, BadTouchLinesAreReportedWithTheirLine) {
  // In order: a finger id of 10, an id that is no number, an unknown phase, a missing y, a
  // coordinate that is not finite, and a field too many.
  const char* bad[] = {"0 touch 10 began 1 2", "0 touch x began 1 2", "0 touch 0 hover 1 2", "0 touch 0 began 1",
                       "0 touch 0 began 1 nan", "0 touch 0 ended 1 2 3"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    std::string error;
    // The comment line put in front makes the bad line the second one, which shows that comments
    // count in the line number. An error leaves no events at all.
    EXPECT_TRUE(eng::parseInputScript(std::string("# fingers\n") + line, error).empty());
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
  }
  std::string error;
  // The phase is accepted with a capital letter, and coordinates may be fractional or negative.
  const auto ok = eng::parseInputScript("1.5 touch 3 Stationary 10.5 -2\n2 \"touch\" press", error);
  ASSERT_EQ(ok.size(), 2u) << error;
  EXPECT_EQ(ok[0].kind, eng::ScriptEvent::Touch);
  EXPECT_EQ(ok[0].touchId, 3);
  EXPECT_EQ(ok[0].touchPhase, eng::ScriptEvent::Stationary);
  EXPECT_EQ(ok[1].kind, eng::ScriptEvent::Press) << "a quoted touch is an action";
}

}  // namespace
