// The player's look sensitivities: settings times base values, the aimed settings, missing settings, and
// mouse and gamepad look turning the shipped player.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.hpp"
#include "player_world.hpp"

using namespace holdout;
using holdout::testing::PlayerWorld;

namespace {

class PlayerLook : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    loadLevel({});
    spawnPlayer();
    // The six bases all differ, so a getter that picked up a neighbour's base would give a wrong
    // number in the tests below.
    look->setMouseHorizontalSensitivity(2);
    look->setMouseVerticalSensitivity(3);
    look->setControllerHorizontalSensitivity(4);
    look->setControllerVerticalSensitivity(5);
    look->SetMobileHorizontalSensitivity(6);
    look->SetMobileVerticalSensitivity(7);
  }
  // find() may give nothing, or a setting of another kind; the cast then yields null and -999
  // comes back, so a comparison with 1 fails plainly instead of crashing.
  float value(const char* id) {
    auto* s = dynamic_cast<eng::TypedSetting<float>*>(settings.find(id));
    return s ? s->get() : -999.f;
  }
  eng::SettingsCollection settings;
};

TEST_F(PlayerLook, MissingSettingsAreCreatedAtOneSoLookWorksOnAFreshInstall) {
  eng::setGlobalSettings(&settings);
  EXPECT_FLOAT_EQ(look->mouseHorizontalSensitivity(), 2);
  EXPECT_FLOAT_EQ(look->mouseVerticalSensitivity(), 3);
  EXPECT_FLOAT_EQ(look->controllerHorizontalSensitivity(), 4);
  EXPECT_FLOAT_EQ(look->controllerVerticalSensitivity(), 5);
  EXPECT_FLOAT_EQ(look->MobileHorizontalSensitivity(), 6);
  EXPECT_FLOAT_EQ(look->MobileVerticalSensitivity(), 7);
  for (const char* id : {"lookSensitivity", "lookSensitivityGamepad", "lookSensitivityMobile"})
    EXPECT_EQ(value(id), 1.f) << id;
  // Nothing is held, so the player is not aiming and the getters above had no reason to look up
  // the aimed setting.
  EXPECT_FALSE(settings.exists("aimSensitivity")) << "only what was read is created";

  // Without any settings the base values stand alone.
  eng::setGlobalSettings(nullptr);
  EXPECT_FLOAT_EQ(look->mouseHorizontalSensitivity(), 2);
}

// Mouse horizontal has base 2: 0.5 x 2 = 1 plain and 0.25 x 2 = 0.5 aimed. Controller horizontal
// has base 4: 2 x 4 = 8 plain and -1 x 4 = -4 aimed.
TEST_F(PlayerLook, EachSensitivityIsItsSettingTimesTheBaseAndAimingSwitchesAllAtOnce) {
  eng::setGlobalSettings(&settings);
  settings.getOrCreateFloat("lookSensitivity", 0).set(0.5f);
  settings.getOrCreateFloat("aimSensitivity", 0).set(0.25f);
  settings.getOrCreateFloat("lookSensitivityGamepad", 0).set(2);
  settings.getOrCreateFloat("aimSensitivityGamepad", 0).set(-1);   // no clamp: a negative inverts
  settings.getOrCreateFloat("lookSensitivityMobile", 0).set(1.5f);
  settings.getOrCreateFloat("aimSensitivityMobile", 0).set(0.5f);

  struct Row {
    float (VKLPlayerLook::*get)() const;
    float plain, aimed;
  };
  const Row rows[] = {
      {&VKLPlayerLook::mouseHorizontalSensitivity, 1, 0.5f},
      {&VKLPlayerLook::mouseVerticalSensitivity, 1.5f, 0.75f},
      {&VKLPlayerLook::controllerHorizontalSensitivity, 8, -4},
      {&VKLPlayerLook::controllerVerticalSensitivity, 10, -5},
      {&VKLPlayerLook::MobileHorizontalSensitivity, 9, 3},
      {&VKLPlayerLook::MobileVerticalSensitivity, 10.5f, 3.5f},
  };
  holdout::testing::FakeAimItem& item = holdAimItem();
  // The second false shows that the aimed values do not stick once aiming ends.
  for (bool aiming : {false, true, false}) {
    item.aiming = aiming;
    for (const Row& r : rows) EXPECT_FLOAT_EQ((look->*r.get)(), aiming ? r.aimed : r.plain) << aiming;
  }
  // A change of a setting shows on the next read.
  settings.getOrCreateFloat("lookSensitivity", 0).set(2);
  EXPECT_FLOAT_EQ(look->mouseHorizontalSensitivity(), 4);
}

TEST_F(PlayerLook, ASettingOfAnotherKindCountsAsOneWithoutPilingUpStandIns) {
  eng::setGlobalSettings(&settings);
  settings.getOrCreateBool("lookSensitivity", true);
  // Counted after the bool is in place: a read that added a float beside it would raise the
  // number. The setting counts as 1, so each read gives the bare base, 1 x 2.
  const std::size_t count = settings.settings().size();
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(look->mouseHorizontalSensitivity(), 2);
  EXPECT_EQ(settings.settings().size(), count);
  EXPECT_TRUE(world.log().contains("lookSensitivity"));
}

TEST_F(PlayerLook, MouseAndGamepadTurnThePlayerAtTheirSensitivities) {
  eng::setGlobalSettings(&settings);
  settings.getOrCreateFloat("lookSensitivity", 0).set(0.5f);
  ASSERT_TRUE(look->isCursorLocked());

  const float yaw0 = yawDeg(), pitch0 = look->pitch();
  eng::input::setControl2("<Mouse>/delta", {10, 4});
  world.step();
  // The delta has to be cleared before the next step, or the same movement would be applied again.
  // One frame of it turns the yaw by 10 x 2 x 0.5 = 10 degrees and the pitch by 4 x 3 x 0.5 = 6,
  // with no frame time in the product.
  eng::input::setControl2("<Mouse>/delta", {0, 0});
  world.step();
  EXPECT_NEAR(yawDeg() - yaw0, 10 * 2 * 0.5f, 1e-3f);
  EXPECT_NEAR(look->pitch() - pitch0, 4 * 3 * 0.5f, 1e-3f);

  // The stick: value x sensitivity x rotation rate x frame time, every frame it is held.
  const float yaw1 = yawDeg();
  eng::input::setControl2("<Gamepad>/rightStick", {0.5f, 0});
  world.step();
  world.step();
  eng::input::setControl2("<Gamepad>/rightStick", {0, 0});
  world.step();
  // No gamepad setting was made, so it counts as 1 and only the base 4 appears here. The stick is
  // held for two steps of 1/60 s, hence twice this amount; the third step, with the stick at rest,
  // must add nothing.
  const float perFrame = 0.5f * 4 * character->rotationRate() / 60.f;
  EXPECT_NEAR(yawDeg() - yaw1, 2 * perFrame, 0.02f);
}

}  // namespace
