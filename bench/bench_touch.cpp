// One frame of the shipped HUD with its touch controls live (the joystick dragged, the look pad swiped,
// ten buttons and the layout laid out and drawn), against the same HUD's frame with the touch controls
// switched off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/value_channels.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/text.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/test_world.hpp"
#include "engine/ui/ui.hpp"
#include "game_registration.hpp"

namespace {

void hudFrame(benchmark::State& state, bool touch) {
  eng::testing::TestWorld world;
  eng::registerEngine(world.registry());
  holdout::registerGame(world.registry());
  eng::ui::setScreenSize({1920, 1080});
  eng::SettingsCollection settings;
  eng::setGlobalSettings(&settings);
  settings.getOrCreateBool("enableMobileControls", touch);
  const eng::Template* t = eng::assets().load<eng::Template>("templates/hud");
  if (!t) {
    state.SkipWithError("templates/hud did not load");
    return;
  }
  eng::instantiate(*t);
  // The HUD's menus may bring their own settings: switch the controls where the HUD reads them.
  if (eng::SettingsCollection* c = eng::globalSettings()) c->getOrCreateBool("enableMobileControls", touch).set(touch);
  world.stepFrames(3);
  std::vector<eng::ui::UiDrawCmd> draw;
  // A finger on the joystick circling past the ring, another swiping the look area.
  const eng::vec2 stick{300, 300}, look{1400, 600};
  if (touch) {
    eng::input::setControl2("<Touchscreen>/touch0/position", stick);
    eng::input::setControl("<Touchscreen>/touch0/press", 1);
    eng::input::setControl2("<Touchscreen>/touch1/position", look);
    eng::input::setControl("<Touchscreen>/touch1/press", 1);
    world.step();
  }
  int frame = 0;
  for (auto _ : state) {
    if (touch) {
      const float a = 0.1f * static_cast<float>(frame++);
      eng::input::setControl2("<Touchscreen>/touch0/position", stick + 200.f * eng::vec2(std::cos(a), std::sin(a)));
      eng::input::setControl2("<Touchscreen>/touch1/position", look + eng::vec2(40.f * std::sin(a), 0));
    }
    world.step();
    eng::ui::buildDrawList(draw);
    benchmark::DoNotOptimize(draw.data());
  }
  state.counters["drawCommands"] = static_cast<double>(draw.size());
  // Whether the joystick really drove its channel (0 for the floor).
  if (auto* move = eng::assets().load<holdout::Vector2Variable>("data/input/mobile_move"))
    state.counters["stick"] = glm::length(move->Value());
  holdout::resetTouchChannels();
  eng::ui::setScreenSize({0, 0});
  eng::setGlobalSettings(nullptr);
}

void TouchHud_ours(benchmark::State& state) { hudFrame(state, true); }
void TouchHud_floor(benchmark::State& state) { hudFrame(state, false); }

}  // namespace

BENCHMARK(TouchHud_ours)->Name("TouchHud/ours");
BENCHMARK(TouchHud_floor)->Name("TouchHud/floor");
BENCHMARK_MAIN();
