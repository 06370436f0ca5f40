// The windowed platform: SDL events turned into control paths, and the window's run loop (on SDL's
// offscreen video driver, so it needs no display).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/run_loop.hpp"
#include "engine/platform/sdl_input.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

// Fields other than the type, scancode and repeat flag stay zero, so the tests depend on the
// physical key position and not on the keycode in keysym.sym.
SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

class SdlInputTest : public ::testing::Test {
 protected:
  // The raw pointer is taken before the move because the input layer becomes the owner; the tests
  // still need it to feed events in by hand. The destructor body runs before members are
  // destroyed, so the backend is detached while world still exists.
  SdlInputTest() {
    auto b = std::make_unique<SdlInputBackend>();
    backend = b.get();
    input::setBackend(std::move(b));
  }
  ~SdlInputTest() override { input::setBackend(nullptr); }

  eng::testing::TestWorld world;
  // Not owned. It must not be used after the backend is replaced through input::setBackend.
  SdlInputBackend* backend = nullptr;
};

TEST_F(SdlInputTest, KeysAndMouseButtonsBecomeControlPaths) {
  struct Case {
    SDL_Scancode code;
    const char* path;
  };
  for (const Case& c : {Case{SDL_SCANCODE_W, "<Keyboard>/w"}, Case{SDL_SCANCODE_SPACE, "<Keyboard>/space"},
                        Case{SDL_SCANCODE_LSHIFT, "<Keyboard>/leftShift"}, Case{SDL_SCANCODE_F12, "<Keyboard>/f12"},
                        Case{SDL_SCANCODE_1, "<Keyboard>/1"}, Case{SDL_SCANCODE_ESCAPE, "<Keyboard>/escape"}}) {
    SCOPED_TRACE(c.path);
    // An event is handed over first and its value is read only after a world step, so press and
    // release each need their own step.
    backend->handleEvent(key(c.code, true));
    world.step();
    EXPECT_EQ(input::controlValue(c.path), 1.f);
    backend->handleEvent(key(c.code, false));
    world.step();
    EXPECT_EQ(input::controlValue(c.path), 0.f);
  }
  // Scancodes with no name, including negative ones, give an empty string instead of indexing out
  // of range.
  EXPECT_EQ(SdlInputBackend::keyName(SDL_SCANCODE_UNKNOWN), "");
  EXPECT_EQ(SdlInputBackend::keyName(-4), "");

  // Key repeats are not presses; losing focus releases what is held.
  int presses = 0;
  auto sub = input::onAnyButtonPress([&](const ControlInfo&) { ++presses; });
  backend->handleEvent(key(SDL_SCANCODE_E, true));
  // The third argument marks this as an auto-repeat. One press of E plus one right click makes 2
  // presses; counting the repeat would make 3.
  backend->handleEvent(key(SDL_SCANCODE_E, true, true));
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_RIGHT;
  backend->handleEvent(b);
  world.step();
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(input::controlValue("<Mouse>/rightButton"), 1.f);
  // No key-up or button-up event follows, so both controls can only return to zero because the
  // focus loss itself releases them.
  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  backend->handleEvent(focus);
  world.step();
  EXPECT_EQ(input::controlValue("<Keyboard>/e"), 0.f);
  EXPECT_EQ(input::controlValue("<Mouse>/rightButton"), 0.f);
}

TEST_F(SdlInputTest, MouseDeltaIsSummedPerFrameAndPositionsFlipToBottomLeft) {
  const ivec2 screen = renderer::screenSize();
  // Both motions arrive before a single step. Their relative parts add up, x to 3 + 4 = 7 and y to
  // 2 + 2 = 4, which is negated to -4 because up is positive here. The position is absolute, so it
  // is not summed: y = 20 from the top becomes screen.y - 20.
  for (int dx : {3, 4}) {
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 20;
    m.motion.xrel = dx;
    m.motion.yrel = 2;   // SDL counts down the screen
    backend->handleEvent(m);
  }
  world.step();
  EXPECT_EQ(input::controlValue2("<Mouse>/delta"), vec2(7, -4));
  EXPECT_EQ(input::controlValue2("<Mouse>/position"), vec2(100, static_cast<float>(screen.y - 20)));
  world.step();   // no motion: the delta falls back to zero
  EXPECT_EQ(input::controlValue2("<Mouse>/delta"), vec2(0.f));

  // A finger in the top-left quarter, in pixels from the bottom-left corner.
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  // SDL's finger id is arbitrary, so 77 has to be mapped to the first free slot, touch0. Finger
  // coordinates are fractions of the window measured from the top, so y = 0.25 becomes 0.75 of the
  // height.
  f.tfinger.fingerId = 77;
  f.tfinger.x = 0.25f;
  f.tfinger.y = 0.25f;
  backend->handleEvent(f);
  world.step();
  EXPECT_EQ(input::controlValue("<Touchscreen>/touch0/press"), 1.f);
  EXPECT_EQ(input::controlValue2("<Touchscreen>/touch0/position"),
            vec2(0.25f * static_cast<float>(screen.x), 0.75f * static_cast<float>(screen.y)));
  // The event is reused with only its type changed, so the finger id still matches the slot taken
  // by the press.
  f.type = SDL_FINGERUP;
  backend->handleEvent(f);
  world.step();
  EXPECT_EQ(input::controlValue("<Touchscreen>/touch0/press"), 0.f);
}

TEST_F(SdlInputTest, GameControllersReportTheirMakerAndControls) {
  EXPECT_EQ(SdlInputBackend::manufacturerOf(SDL_CONTROLLER_TYPE_PS5), "Sony Interactive Entertainment");
  EXPECT_EQ(SdlInputBackend::manufacturerOf(SDL_CONTROLLER_TYPE_XBOXONE), "Microsoft");
  EXPECT_EQ(SdlInputBackend::manufacturerOf(SDL_CONTROLLER_TYPE_UNKNOWN), "");

  // A virtual PlayStation 4 pad: SDL makes one with no hardware and no display. Other tests leave a hidden
  // window open, which never has focus, and SDL drops pad events of unfocused programs unless told not to.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // Sizing the pad by the controller enums makes the SDL_CONTROLLER_ constants valid as raw button
  // and axis indexes in the calls below.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.vendor_id = 0x054C;
  desc.product_id = 0x09CC;
  desc.name = "Test Pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr);
  // The order matters: virtual state set on the joystick becomes events only when SDL updates,
  // those events must then be drained into the backend, and the step makes the new values
  // readable.
  auto pump = [&] {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) backend->handleEvent(e);
    world.step();
  };
  // Delivers the device-added event, so the backend knows the pad before any button or axis moves.
  pump();
  bool found = false;
  for (const DeviceInfo& d : input::devices())
    if (d.cls == DeviceClass::Gamepad) {
      found = true;
      EXPECT_EQ(d.manufacturer, "Sony Interactive Entertainment");
    }
  EXPECT_TRUE(found);

  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  // Full right and full up together would be (1, 1), of length 1.414. The stick is limited to unit
  // length, so each part reads 1 / 1.414 = 0.7071, and y comes out positive after the flip.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);   // SDL's up is negative
  pump();
  EXPECT_EQ(input::controlValue("<Gamepad>/buttonSouth"), 1.f);
  EXPECT_NEAR(input::controlValue2("<Gamepad>/leftStick").x, 0.7071f, 1e-3f);
  EXPECT_NEAR(input::controlValue2("<Gamepad>/leftStick").y, 0.7071f, 1e-3f);
  // 2000 / 32767 is about 0.06 per axis, which falls inside the dead zone, so the result is
  // exactly zero and not merely small.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 2000);   // a resting stick's drift
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -2000);
  pump();
  EXPECT_EQ(input::controlValue2("<Gamepad>/leftStick"), vec2(0.f));

  // Unplugged while held: the controls go back to rest and the device is gone.
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
  pump();
  EXPECT_EQ(input::controlValue("<Gamepad>/buttonSouth"), 0.f);
  for (const DeviceInfo& d : input::devices()) EXPECT_NE(d.cls, DeviceClass::Gamepad);
}

// ---------------- window and run loop ----------------

int g_frames = 0;
// A plain function, so the same pointer can be given to subscribe and unsubscribe; that is why the
// count lives in a global that the test resets.
void countFrame(Camera&) {
  if (++g_frames == 3) app::quit();
}

TEST(WindowedRunLoop, RunsFramesIntoARealWindowUntilQuit) {
  // The hint is read when the video subsystem starts, so it is set only if that has not happened
  // yet, and a driver chosen through the environment is left alone.
  if (!std::getenv("SDL_VIDEODRIVER") && !SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  eng::testing::TestWorld world;
  registerRender(world.registry());
  installRender(world.engine());
  {
    std::string why;
    WindowConfig probe;
    probe.hidden = true;
    // Trying a hidden window first turns a machine that cannot open one into a skip with a reason,
    // instead of a failure in the run loop.
    if (!Window::open(probe, why)) GTEST_SKIP() << "no window here: " << why;
  }
  GameObject& g = createObject("cam");
  g.addComponent<Camera>();
  g_frames = 0;
  Camera::beginRendering.subscribe(&countFrame);
  // A quit request left by earlier code would end the loop too early. It is cleared again
  // afterwards because this test raises one itself.
  app::resetQuit();
  RunLoopConfig cfg;
  cfg.window.hidden = true;
  cfg.window.mode.resolution = {320, 240};
  // A backstop: if quit were ignored, the loop would still end and the frame count check would
  // fail instead of the test hanging.
  cfg.maxFrames = 100;
  cfg.dataDir = std::filesystem::temp_directory_path() / "holdout_run_loop_test";
  EXPECT_EQ(runWindowed(world.engine(), cfg), 0);
  Camera::beginRendering.unsubscribe(&countFrame);
  app::resetQuit();
  EXPECT_EQ(g_frames, 3);   // quit from inside the third frame ends the loop after it
  EXPECT_TRUE(renderer::stats().gpu);
  EXPECT_EQ(renderer::surface(), nullptr);   // the window handed its context back
  // The run loop must leave no input backend installed once it returns.
  EXPECT_EQ(input::backend(), nullptr);
  shutdownRender();
}

// Only the folder, prefix and extension are pinned down; the middle of the name is left open.
TEST(WindowedRunLoop, ScreenshotNamesAreFreshPngFiles) {
  const auto p = screenshotPath("/tmp/shots");
  EXPECT_EQ(p.parent_path(), std::filesystem::path("/tmp/shots"));
  EXPECT_EQ(p.extension(), ".png");
  EXPECT_TRUE(p.filename().string().starts_with("holdout-"));
  EXPECT_FALSE(defaultDataFolder().empty());
}

}  // namespace
