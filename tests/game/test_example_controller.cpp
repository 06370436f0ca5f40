// The test arena's developer walker and key sound: the shipped Arena scene, driven through the input
// system headless.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/input/input.hpp"
#include "engine/movement/character_movement.hpp"
#include "engine/platform/services.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/testing/test_world.hpp"
#include "frontend/example_player_controller.hpp"
#include "frontend/key_sound_test.hpp"
#include "engine/ui/graphic.hpp"
#include "game_registration.hpp"

using namespace eng;

namespace {

// Loads the Arena scene from its file, feeds it keyboard and mouse values through the input
// system, and reads the outcome from the player's transform, the controller and the recorded
// audio. Input is polled by world steps, so a test sets a control, steps, and then sets it back to
// zero. Each test starts from a freshly loaded scene with the player at rest.
class ArenaDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both sets of types are registered before the load, which has to create components such as
    // ExamplePlayerController from the file.
    registerEngine(registry());
    holdout::registerGame(registry());
    auto file = scenes::fileFor("Arena");
    ASSERT_TRUE(file.has_value());
    LoadReport report;
    scene = scenes::loadFromFile(*file, report);
    ASSERT_NE(scene, nullptr);
    // The message is built only when the check fails, so front() is not called on an empty list.
    ASSERT_FALSE(report.hasErrors()) << report.problems().front().line();
    player = findObject("Player");
    ASSERT_NE(player, nullptr);
    controller = player->getComponent<holdout::ExamplePlayerController>();
    ASSERT_NE(controller, nullptr);
    world.stepFrames(10);   // settle on the floor
  }
  eng::testing::TestWorld world;
  Scene* scene = nullptr;
  GameObject* player = nullptr;
  holdout::ExamplePlayerController* controller = nullptr;
};

TEST_F(ArenaDemo, WalksLooksAndStaysLevel) {
  ASSERT_NE(controller->playerCamera.get(), nullptr);
  EXPECT_EQ(input::cursorLock(), CursorLock::Locked);
  const vec3 start = player->transform().position();
  EXPECT_NEAR(start.y, 0.f, 0.05f);

  input::setControl("<Keyboard>/w", 1);
  world.stepSeconds(1.f);
  input::setControl("<Keyboard>/w", 0);
  world.step();
  const vec3 walked = player->transform().position() - start;
  EXPECT_NEAR(walked.z, 5.f, 0.3f);   // forward is +Z at 5 m/s
  EXPECT_NEAR(walked.x, 0.f, 0.01f);
  EXPECT_NEAR(player->transform().position().y, 0.f, 0.05f);   // gravity holds it on the floor

  // Mouse right turns the body about up only; mouse up pitches the camera up (negative x).
  const float pitch0 = controller->cameraPitch();
  // The delta stands for one frame of mouse movement. Left at {30, 30}, it would keep turning the
  // view on the next step.
  input::setControl2("<Mouse>/delta", {30, 30});
  world.step();
  input::setControl2("<Mouse>/delta", {0, 0});
  world.step();
  EXPECT_LT(controller->cameraPitch(), pitch0);
  const vec3 f = player->transform().forward();
  EXPECT_GT(f.x, 0.f);
  EXPECT_NEAR(f.y, 0.f, 1e-4f);
  EXPECT_NEAR(player->transform().right().y, 0.f, 1e-4f);
  EXPECT_NEAR(controller->playerCamera->transform().right().y, 0.f, 1e-4f);   // no roll
}

TEST_F(ArenaDemo, SpaceJumpsFromTheFloorAndPlaysTheBeep) {
  ASSERT_NE(audio::recording(), nullptr);
  const std::size_t before = audio::recording()->events().size();
  input::setControl("<Keyboard>/space", 1);
  world.step();
  input::setControl("<Keyboard>/space", 0);
  // The take-off speed is about 4.43 m/s; the limit of 4 leaves room for gravity in the first
  // step.
  EXPECT_GT(controller->verticalVelocity(), 4.f);   // sqrt(2 * 9.81 * 1)
  float top = 0;
  for (int i = 0; i < 40; ++i) {
    world.step();
    // Keeps the highest point, since the player may be falling again when the loop ends. At 4.43
    // m/s the peak is 4.43² / (2 * 9.81), about 1 m.
    top = std::max(top, player->transform().position().y);
  }
  EXPECT_NEAR(top, 1.f, 0.15f);

  auto* sound = player->getComponent<holdout::KeySoundTest>();
  ASSERT_NE(sound, nullptr);
  // One press gives one sound, however many steps follow.
  EXPECT_EQ(sound->plays(), 1);
  // Must hold before back() is used below, and shows that the jump added an event.
  ASSERT_GT(audio::recording()->events().size(), before);
  EXPECT_NE(audio::recording()->events().back().clip, nullptr);
}

TEST_F(ArenaDemo, ShowsTheHelpText) {
  GameObject* text = findObject("Help Text");
  ASSERT_NE(text, nullptr);
  ASSERT_NE(text->getComponent<ui::Text>(), nullptr);
  EXPECT_NE(text->getComponent<ui::Text>()->text().find("WASD"), std::string::npos);
}

}  // namespace
