// The player's movement character on the shipped template: slides, the stance table, sprint against
// stamina, eye heights, touch channels, movement queries and recoil.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/tween/ease.hpp"
#include "player_world.hpp"

using namespace holdout;
using holdout::testing::boxEntry;
using holdout::testing::PlayerWorld;

namespace {

constexpr const char* kForward = "<Keyboard>/w";
constexpr const char* kBack = "<Keyboard>/s";
constexpr const char* kRight = "<Keyboard>/d";
constexpr const char* kLeft = "<Keyboard>/a";
constexpr const char* kSprint = "<Keyboard>/leftShift";
constexpr const char* kCrouch = "<Keyboard>/c";
constexpr const char* kJump = "<Keyboard>/space";

// Both helpers work on the character that spawnPlayer() sets up, so a test loads a level and
// spawns first. The tests then step the world and read the character's state between steps.
class PlayerCharacter : public PlayerWorld {
 protected:
  // Sprints forward for a second, then presses crouch; true when a slide started.
  bool sprintIntoSlide() {
    // Forward, sprint and crouch are all still held on return. The slide depends on the crouch key
    // staying down, and a test that spawns another player has to release the keys first.
    press(kForward);
    press(kSprint);
    world.stepSeconds(1.f);
    // A non-fatal EXPECT, because gtest's ASSERT macros return void and cannot be used in a
    // function that returns bool.
    EXPECT_TRUE(character->isSprinting());
    press(kCrouch);
    // Exactly one step, so the caller sees the slide with a single step of braking taken off its
    // starting speed.
    world.step();
    return character->IsSliding();
  }
  // Steps until the slide is over (at most `limit` seconds); returns the time it took.
  double slideDuration(float limit = 4.f) {
    // The time is engine time, which moves with world.step(), so the result is a whole number of
    // steps. It is 0 when no slide is running, and about `limit` when the slide outlasts the loop;
    // callers check IsSliding() to tell a finished slide from one that was cut off.
    const double began = eng::time::now();
    while (character->IsSliding() && eng::time::now() - began < limit) world.step();
    return eng::time::now() - began;
  }
};

TEST_F(PlayerCharacter, ASlideStartsOnlyOutOfASprintWithAKickAlongTheVelocity) {
  loadLevel({});
  spawnPlayer();
  ASSERT_TRUE(sprintIntoSlide());
  // 7 from the sprint, 10 from the kick, less one step of slide braking.
  EXPECT_NEAR(character->speed(), 17.f - (0.5f * 17.f + 10.f) / 60.f, 0.05f);
  // The player faces +Z, so a kick along the velocity leaves nothing on x. The same check after
  // the left key is pressed shows that the key has no effect.
  EXPECT_NEAR(character->velocity().x, 0.f, 1e-3f);
  EXPECT_EQ(character->GetStance(), CharacterState::Sliding);

  // Input does not steer a slide, and the speed may stay above the walking limits.
  press(kLeft);
  // With the braking used above, eleven steps bring 17 down to about 13.8, still well clear of the
  // sprint limit checked below.
  world.stepFrames(10);
  EXPECT_TRUE(character->IsSliding());
  EXPECT_NEAR(character->velocity().x, 0.f, 1e-3f);
  EXPECT_GT(character->speed(), character->maxSprintSpeed());
  release(kLeft);

  // Walking into a crouch only crouches.
  destroy(hub->gameObject());
  // The keys go up and one step runs before the next spawn, so the new player starts with no key
  // held and the destroyed one is gone.
  release(kSprint);
  release(kCrouch);
  world.step();
  spawnPlayer({5, 0, 0});
  press(kForward);
  // The same second of running as in sprintIntoSlide() but without the sprint key, so the missing
  // sprint is what keeps the crouch from turning into a slide.
  world.stepSeconds(1.f);
  press(kCrouch);
  world.step();
  EXPECT_FALSE(character->IsSliding());
  EXPECT_TRUE(character->isCrouching());
  EXPECT_FALSE(character->CanSlide());
}

TEST_F(PlayerCharacter, OnFlatGroundASlideEndsWhenTheSpeedFallsBelowTheCrouchedSlideLimit) {
  loadLevel({});
  spawnPlayer();
  ASSERT_TRUE(sprintIntoSlide());
  const double took = slideDuration();
  EXPECT_FALSE(character->IsSliding());
  // The slide limit is scaled by the crouch modifier because the player is crouched while sliding;
  // the product is the 6 used in the sum below.
  const float limit = character->maxWalkSpeedSliding() * character->crouchingSpeedModifier();
  EXPECT_LT(character->speed(), limit);
  // The speed is tested once per step, so it ends a little under the limit. A step near 6 takes
  // off (0.5 x 6 + 10) / 60, about 0.22, which the 0.5 margin covers.
  EXPECT_GT(character->speed(), limit - 0.5f);
  // ds/dt = -(0.5 s + 10) from 17 down to 6 takes 2 ln(37/26) s.
  EXPECT_NEAR(took, 0.70, 0.05);
  // The slide brakes with its own friction setting. It has to be switched off again, or ordinary
  // walking would go on braking like a slide.
  EXPECT_FALSE(character->useSeparateBrakingFriction());
}

TEST_F(PlayerCharacter, ReleasingCrouchEndsTheSlideAtOnce) {
  loadLevel({});
  spawnPlayer();
  ASSERT_TRUE(sprintIntoSlide());
  // After these steps the speed is still near 16, far above the limit of 6, so only the released
  // key can account for the end of the slide.
  world.stepFrames(3);
  release(kCrouch);
  world.step();
  EXPECT_FALSE(character->IsSliding());
  EXPECT_GT(character->speed(), 10.f) << "ended by the crouch, not by the speed";
}

TEST_F(PlayerCharacter, LeavingTheGroundOrMeetingWalkableGroundEndsTheSlideAtThatStep) {
  struct Case {
    const char* what;
    nlohmann::json level;
    eng::vec3 start;
    bool endsInAir;
  };
  // The deck's top is at y = 2 and its edge at z = 8. A second of sprinting covers less than 7, so
  // the slide begins on the deck and runs off it. The ramp is tilted to rise along +Z and comes
  // out of y = 0 near z = 5.4, so a slide begun from z = -4 starts on the flat and then meets the
  // slope.
  const Case cases[] = {
      {"off a ledge", {boxEntry("deck", {0, 1, -12}, {10, 2, 40})}, {0, 2, 0}, true},
      {"into an uphill ramp", {boxEntry("ramp", {0, -0.9f, 6}, {10, 2, 20}, {-12, 0, 0})}, {0, 0, -4}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadLevel(c.level);
    spawnPlayer(c.start);
    ASSERT_TRUE(sprintIntoSlide());
    // Called only to run the slide to its end; the time is not used. The checks below tell which
    // rule ended it.
    slideDuration();
    EXPECT_FALSE(character->IsSliding());
    EXPECT_GE(character->speed(), 6.f) << "still fast: the speed rule did not end it";
    // Tells the two cases apart: off the ledge the player is falling, on the ramp still grounded.
    EXPECT_EQ(character->isFalling(), c.endsInAir);
    // The keys are released with the old player still there, so the next row starts with all of
    // them up. The old player goes when the next loadLevel() replaces the level.
    release(kForward);
    release(kSprint);
    release(kCrouch);
    world.step();
  }
}

TEST_F(PlayerCharacter, ADownhillSlopeCarriesTheSlideLonger) {
  // 20 degrees down along +Z; the player starts near its top.
  const float deg = 20;
  const float s = std::sin(glm::radians(deg)), co = std::cos(glm::radians(deg));
  loadLevel({boxEntry("slope", {0, 0, 0}, {10, 1, 80}, {deg, 0, 0})}, false);
  // The point on the top face above the box's centre: half the thickness of 1 along the face
  // normal (0, cos 20, sin 20).
  const eng::vec3 top(0, 0.5f * co, 0.5f * s);
  // 35 units up the slope from the centre, leaving 5 of the half length of 40 behind the player
  // and 75 ahead. The extra 0.05 keeps the feet from starting inside the box.
  spawnPlayer(top + eng::vec3(0, 35 * s + 0.05f, -35 * co));
  ASSERT_TRUE(sprintIntoSlide());
  // Gravity along the slope, 1.5 g sin 20, against the slide braking: about a second instead of 0.7 s.
  EXPECT_NEAR(slideDuration(), 1.0, 0.12);
}

TEST_F(PlayerCharacter, StanceTable) {
  loadLevel({});
  // What happens after the row's keys have been held for half a second. Jumping, sliding and
  // switching off the simulation need a player who is already moving.
  enum class Then { Nothing, Jump, Slide, StopSimulating };
  struct Case {
    const char* what;
    std::vector<const char*> keys;
    bool aim;
    Then then;
    CharacterState expected;
  };
  // The rows with two conditions fix the precedence: crouching and sprinting win over aiming, and
  // aiming wins over walking. Sideways movement alone counts as idle, while backwards counts as
  // walking.
  const Case cases[] = {
      {"standing", {}, false, Then::Nothing, CharacterState::Idle},
      {"walking", {kForward}, false, Then::Nothing, CharacterState::Walking},
      {"walking backwards", {kBack}, false, Then::Nothing, CharacterState::Walking},
      {"sideways", {kRight}, false, Then::Nothing, CharacterState::Idle},
      {"sprinting", {kForward, kSprint}, false, Then::Nothing, CharacterState::Sprinting},
      {"sprint held, standing", {kSprint}, false, Then::Nothing, CharacterState::Idle},
      {"in the air", {kForward}, false, Then::Jump, CharacterState::InAir},
      {"crouched", {kCrouch}, false, Then::Nothing, CharacterState::CrouchingIdle},
      {"crouch walking", {kCrouch, kForward}, false, Then::Nothing, CharacterState::CrouchWalking},
      {"sliding", {kForward, kSprint}, false, Then::Slide, CharacterState::Sliding},
      {"aiming", {}, true, Then::Nothing, CharacterState::Aiming},
      {"aiming while walking", {kForward}, true, Then::Nothing, CharacterState::Aiming},
      {"aiming crouched", {kCrouch}, true, Then::Nothing, CharacterState::CrouchingIdle},
      {"aiming crouch walking", {kCrouch, kForward}, true, Then::Nothing, CharacterState::CrouchWalking},
      {"aiming while sprinting", {kForward, kSprint}, true, Then::Nothing, CharacterState::Sprinting},
      {"not simulated", {kForward}, false, Then::StopSimulating, CharacterState::Idle},
  };
  float x = -30;   // side by side on the floor
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spawnPlayer({x, 0, 0});
    x += 3;
    // Set before the keys go down, so the player is aiming during the whole run-up and the sprint
    // row shows that aiming does not hold a sprint back.
    if (c.aim) holdAimItem().aiming = true;
    for (const char* k : c.keys) press(k);
    world.stepSeconds(0.5f);
    switch (c.then) {
      case Then::Jump:
        press(kJump);
        // Five frames are a twelfth of a second, so the stance is read while the jump is still in
        // the air.
        world.stepFrames(5);
        release(kJump);
        break;
      case Then::Slide:
        press(kCrouch);
        world.step();
        break;
      // No step follows, so GetStance() has to answer for the new mode at once, even with the
      // forward key still down.
      case Then::StopSimulating: character->setMovementMode(eng::CharacterMovement::Mode::None); break;
      case Then::Nothing: break;
    }
    EXPECT_EQ(character->GetStance(), c.expected);
    // Releases every key a row can hold, pressed or not, so that nothing leaks into the next row.
    // Jump is released in its own branch.
    for (const char* k : {kForward, kBack, kRight, kSprint, kCrouch}) release(k);
    destroy(hub->gameObject());
    world.step();
  }
}

TEST_F(PlayerCharacter, MovementQueriesFlattenTheDirectionAgainstTheFacing) {
  loadLevel({});
  spawnPlayer();
  press(kRight);
  world.stepSeconds(1.f);
  EXPECT_TRUE(character->MoveSpeedGreaterThanZero());
  EXPECT_FALSE(character->IsMoving()) << "purely sideways";
  EXPECT_FALSE(character->IsMovingForward());
  EXPECT_FALSE(character->IsMovingBackwards());
  EXPECT_NEAR(character->GetMovementSpeed().x, 1.f, 0.01f);   // clamped to 1, in local space
  release(kRight);
  // Lets the sideways speed die away, so the backward checks start from rest.
  world.stepSeconds(1.f);

  press(kBack);
  // Two frames are enough for the backward input to count but too few for the speed to pass the
  // threshold of MoveSpeedGreaterThanZero(). That separates the two queries.
  world.stepFrames(2);
  EXPECT_FALSE(character->MoveSpeedGreaterThanZero());
  EXPECT_TRUE(character->IsMovingBackwards()) << "no speed test going backwards";
  EXPECT_FALSE(character->IsMoving());
  EXPECT_EQ(character->GetMovementValues(), eng::vec2(0, -1));
  // Each component is clamped to -1..1 by itself: 3 becomes 1, -0.5 stays, -7 becomes -1. The
  // vector is not normalized.
  EXPECT_EQ(VKLPlayerCharacter::Clamp01Negative({3, -0.5f, -7}), eng::vec3(1, -0.5f, -1));
}

TEST_F(PlayerCharacter, SprintDrainsStaminaAndStopsAtZeroThenStaminaComesBackAfterItsDelay) {
  loadLevel({});
  spawnPlayer();
  EntityStat& stamina = vitals->Stamina();
  ASSERT_EQ(stamina.currentValue, 100);
  press(kForward);
  press(kSprint);
  world.stepSeconds(2.f);
  EXPECT_TRUE(character->isSprinting());
  EXPECT_NEAR(stamina.currentValue, 60, 1.5f);   // the player drains 20 a second

  // The five seconds only keep the loop from hanging if the sprint does not stop.
  const double began = eng::time::now();
  while (character->isSprinting() && eng::time::now() - began < 5) world.step();
  EXPECT_FALSE(character->isSprinting());
  EXPECT_EQ(stamina.currentValue, 0);
  // Measured from a clock at zero: 100 stamina at 20 a second lasts 5 s.
  EXPECT_NEAR(eng::time::now(), 5.0, 0.1);
  EXPECT_FALSE(character->RunningFullyStopped());
  // Despite its name this time lies ahead: the stop is stamped half a second into the future, and
  // RunningFullyStopped() stays false until the clock has passed it.
  EXPECT_NEAR(character->GetLastStoppedRunningTime(), eng::time::now() + 0.5, 0.02);
  const double stoppedAt = eng::time::now();

  world.stepSeconds(0.55f);
  EXPECT_TRUE(character->RunningFullyStopped());
  EXPECT_FALSE(character->isSprinting()) << "holding the key does not restart it";
  EXPECT_EQ(stamina.currentValue, 0);
  while (eng::time::now() < stoppedAt + 1.9) world.step();
  EXPECT_EQ(stamina.currentValue, 0);
  // Sprinting is ruled out while stamina is at 0. The checks on both sides put the start of
  // regeneration between 1.9 and about 2.3 s after the stop.
  EXPECT_FALSE(character->canEverSprint());
  world.stepSeconds(0.4f);
  EXPECT_GT(stamina.currentValue, 0);
  EXPECT_TRUE(character->canEverSprint());
  EXPECT_GT(feet().z, 25.f) << "the sprint moved the player";
}

// A held sprint key is no sprint while the player stands still or is crouched: no stamina goes, and the
// gun's sprint hold-off does not apply. The sprint follows the movement while the key stays down.
TEST_F(PlayerCharacter, AHeldSprintSprintsOnlyWhileMovingAndStanding) {
  loadLevel({});
  struct Case {
    const char* what;
    std::vector<const char*> keys;   // pressed one frame apart, in this order
  };
  // Crouch goes down before sprint. Pressed during a sprint it would start a slide, and this row
  // is about crouch walking.
  const Case cases[] = {{"standing still", {kSprint}}, {"crouch walking", {kCrouch, kForward, kSprint}}};
  float x = -10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    spawnPlayer({x, 0, 0});
    x += 5;
    for (const char* k : c.keys) {
      press(k);
      world.step();
    }
    world.stepSeconds(2.f);
    EXPECT_FALSE(character->isSprinting());
    EXPECT_EQ(vitals->Stamina().currentValue, 100);
    for (const char* k : c.keys) release(k);
    destroy(hub->gameObject());
    world.step();
  }

  spawnPlayer({10, 0, 0});
  // From here to the end of the test the sprint key is not released, so each later sprint starts
  // without a new key press.
  press(kSprint);
  world.step();
  press(kForward);
  world.stepFrames(2);
  EXPECT_TRUE(character->isSprinting()) << "moving with the key still down";
  release(kForward);
  world.stepFrames(2);
  EXPECT_FALSE(character->isSprinting());
  EXPECT_FALSE(character->RunningFullyStopped()) << "the stop hands stamina back to regeneration";
  EXPECT_TRUE(vitals->Stamina().regenerate);
  press(kForward);
  world.stepFrames(2);
  EXPECT_TRUE(character->isSprinting());
  press(kCrouch);   // out of a sprint into a slide, which is no sprint
  world.step();
  EXPECT_FALSE(character->isSprinting());
  release(kCrouch);
  // Gives the player time to stand up and get moving again after the crouch.
  world.stepSeconds(1.f);
  EXPECT_TRUE(character->isSprinting()) << "standing again, still moving";
  release(kForward);
  release(kSprint);
}

TEST_F(PlayerCharacter, EyeHeightFollowsStandingCrouchedAndProneAtSixUnitsASecond) {
  loadLevel({});
  spawnPlayer();
  eng::Transform* eye = character->eyePivot();
  ASSERT_NE(eye, nullptr);
  EXPECT_FLOAT_EQ(eye->localPosition().y, 1.6f);
  press(kCrouch);
  world.step();
  // One step at 6 units a second lowers the eye by 6 / 60 = 0.1, from 1.6 to 1.5.
  EXPECT_NEAR(eye->localPosition().y, 1.5f, 1e-4f);
  world.stepSeconds(0.2f);
  EXPECT_FLOAT_EQ(eye->localPosition().y, 1.0f);

  character->Prone();   // ends the crouch
  world.step();
  EXPECT_FALSE(character->isCrouching());
  // From 1.0 to 0.35 takes about 0.11 s and from 0.35 back to 1.6 about 0.21 s, so half a second
  // is enough for both moves.
  world.stepSeconds(0.5f);
  EXPECT_FLOAT_EQ(eye->localPosition().y, 0.35f);
  release(kCrouch);
  character->StopProne();
  world.stepSeconds(0.5f);
  EXPECT_FLOAT_EQ(eye->localPosition().y, 1.6f);
}

TEST_F(PlayerCharacter, TouchChannelsReplaceTheStickAddToTheLookAndSprint) {
  loadLevel({});
  spawnPlayer();
  // The channels are variable assets loaded by path. Writing to one reaches the character through
  // the asset, with no direct call.
  auto* move = eng::assets().load<Vector2Variable>("data/input/mobile_move");
  auto* lookPad = eng::assets().load<Vector2Variable>("data/input/mobile_look");
  auto* sprint = eng::assets().load<BoolVariable>("data/input/mobile_sprint");
  ASSERT_TRUE(move && lookPad && sprint);

  press(kForward);
  world.step();
  move->SetValue({1, 0});
  // No step runs between setting the channel and reading the value, so the change takes effect
  // immediately.
  EXPECT_EQ(character->GetMovementValues(), eng::vec2(1, 0)) << "the stick replaces the action";
  move->SetValue({0, 0});
  EXPECT_EQ(character->GetMovementValues(), eng::vec2(0, 1)) << "zero hands back at once";
  release(kForward);

  const float before = yawDeg();
  // The value is held for one step and then cleared, so it is added to the yaw once: 8 times the
  // sensitivity, with no frame time in it.
  lookPad->SetValue({8, 0});
  world.step();
  lookPad->SetValue({0, 0});
  world.step();
  EXPECT_NEAR(yawDeg() - before, 8 * look->MobileHorizontalSensitivity(), 1e-3f);

  move->SetValue({0, 1});   // a sprint needs somewhere to go
  sprint->SetValue(true);
  EXPECT_TRUE(character->isSprinting());
  sprint->SetValue(false);
  EXPECT_FALSE(character->isSprinting());
  EXPECT_FALSE(character->RunningFullyStopped());

  // A disabled character ignores the channels.
  character->gameObject().setActive(false);
  sprint->SetValue(true);
  EXPECT_FALSE(character->isSprinting());
  sprint->SetValue(false);
  move->SetValue({0, 0});
}

TEST_F(PlayerCharacter, RecoilAddsTheTweenValuePerUpdateScaledByFrameTime) {
  // The step is the value times frame time times 60, so at 60 frames a second it is the value
  // itself and at 120 half of it.
  EXPECT_FLOAT_EQ(VKLPlayerCharacter::RecoilStep(0.5f, 1.f / 60), 0.5f);
  EXPECT_FLOAT_EQ(VKLPlayerCharacter::RecoilStep(0.5f, 1.f / 120), 0.25f);
  loadLevel({});
  struct Case {
    float frameTime;
    float expected;   // sum of k/n over the n updates of 0.1 s, each scaled by frameTime x 60
  };
  // At 1/60 the tween has 6 updates, and 1/6 + ... + 6/6 = 3.5. At 1/120 it has 12, which sum to
  // 6.5 and are halved to 3.25. The total therefore depends slightly on the frame rate.
  for (Case c : {Case{1.f / 60, 3.5f}, Case{1.f / 120, 3.25f}}) {
    SCOPED_TRACE(c.frameTime);
    spawnPlayer();
    const float pitch0 = look->pitch(), yaw0 = yawDeg();
    character->AddVerticalRecoil(0, 1, 0.1f, eng::Ease::Linear);
    character->AddHorizontalRecoil(0, 1, 0.1f, eng::Ease::Linear);
    // Twenty updates outlast the 0.1 s tween at both frame times (0.17 s at 1/120), so the full
    // sum is in.
    for (int i = 0; i < 20; ++i) world.step(c.frameTime);
    EXPECT_NEAR(look->pitch() - pitch0, c.expected, 1e-3f);
    EXPECT_NEAR(yawDeg() - yaw0, c.expected, 1e-3f);
    destroy(hub->gameObject());
    world.step();
  }
}

TEST_F(PlayerCharacter, SlideSettingsNeverGoBelowZero) {
  loadLevel({});
  spawnPlayer();
  character->setSlideImpulse(-3);
  // NaN has to be caught as well as negative values: each ordered comparison with NaN is false, so
  // a stored NaN would break the test of speed against the limit.
  character->setMaxWalkSpeedSliding(NAN);
  character->setGroundFrictionSliding(2);
  EXPECT_EQ(character->slideImpulse(), 0);
  EXPECT_EQ(character->maxWalkSpeedSliding(), 0);
  EXPECT_EQ(character->groundFrictionSliding(), 2);
}

}  // namespace
