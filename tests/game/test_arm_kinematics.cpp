// The arm kinematics: the two-bone solve on a plain bone chain, the per-frame weights and the left-hand
// releases with their timing, overlaps included.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/anim/anim.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "game_test.hpp"
#include "weapons/character_kinematics.hpp"

using namespace holdout;
using eng::quat;
using eng::vec3;

namespace {

// The tolerance holds for each axis on its own, not for the distance, and a failure names the
// axis.
void expectNear(vec3 a, vec3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// One arm of plain transforms: the shoulder at the origin, a 1 long upper arm along +X and a 1 long
// forearm bent 90 degrees towards +Z (or straight on), as a skinned arm's bones would be.
struct Arm {
  explicit Arm(const char* side) {
    std::string s = side;
    upper = &eng::createObject("upperarm." + s).transform();
    mid = &eng::createObject("forearm." + s).transform();
    tip = &eng::createObject("hand." + s).transform();
    // What parenting does to the offsets doesn't matter, because pose() sets the local values
    // straight after.
    mid->setParent(upper, false);
    tip->setParent(mid, false);
    pose(false);
  }
  // Resets all three bones, so nothing of an earlier solve is left. The hand lands at (1, 0, 1)
  // when bent and at (2, 0, 0) when straight.
  void pose(bool straight) {
    upper->setPosition({0, 0, 0});
    upper->setRotation(eng::kIdentityQuat);
    mid->setLocalPosition({1, 0, 0});
    mid->setLocalRotation(eng::kIdentityQuat);
    tip->setLocalPosition(straight ? vec3(1, 0, 0) : vec3(0, 0, 1));
    tip->setLocalRotation(eng::kIdentityQuat);
  }
  // The order is shoulder, elbow, hand, the one SolveTwoBoneIK is given throughout these tests.
  std::vector<eng::Ref<eng::Transform>> chain() const { return {upper, mid, tip}; }
  eng::Transform* upper = nullptr;
  eng::Transform* mid = nullptr;
  eng::Transform* tip = nullptr;
};

// Puts the animator and the kinematics on one object. Target and pole have no parent, so their
// positions are world positions, like the goals in the tables.
class ArmKinematics : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::LoadReport report;
    // The one parameter declared is the right hand's weight; the left hand's weight is a field of
    // the component.
    controller = eng::anim::controllerFromJson(
        nlohmann::json::parse(R"({"type": "AnimatorController", "fields": {
          "parameters": [{"name": "Alpha IK Hand Right", "type": "Float"}],
          "layers": [{"name": "Base Layer", "states": [{"name": "Idle"}]}]}})"),
        report);
    eng::GameObject& arms = eng::createObject("Arms");
    animator = &arms.addComponent<eng::Animator>();
    animator->setController(controller.get());
    kinematics = &arms.addComponent<CharacterKinematics>();
    kinematics->characterAnimator = animator;
    target = &eng::createObject("Target").transform();
    pole = &eng::createObject("Pole").transform();
  }
  std::unique_ptr<eng::AnimatorController> controller;
  eng::Animator* animator = nullptr;
  CharacterKinematics* kinematics = nullptr;
  eng::Transform* target = nullptr;
  eng::Transform* pole = nullptr;
};

// Each row starts from a fresh pose, solves once and checks the result. With both bones 1 long,
// goals up to 2 away from the shoulder are in reach.
TEST_F(ArmKinematics, TwoBoneSolve) {
  Arm arm("L");
  // A rotation away from identity, so a hand that took it can be told from one that kept its own.
  const quat turned = eng::fromEulerDeg({20, 40, 0});
  struct Case {
    const char* name;
    bool straight;
    vec3 goal;
    // Weights of the goal's position and of its rotation; a row can ask for the first without the
    // second.
    float wp, wr;
    float poleWeight;   // 0: no pole
    vec3 polePosition;
    std::function<void(const Arm&)> check;
  };
  const Case cases[] = {
      {"zero weights keep the pose", false, {0.4f, 0.6f, 1.3f}, 0, 0, 0, {}, [](const Arm& a) {
         expectNear(a.mid->position(), {1, 0, 0}, 1e-6f);
         expectNear(a.tip->position(), {1, 0, 1}, 1e-6f);
         // The absolute value is needed because q and -q are the same rotation.
         EXPECT_NEAR(std::fabs(glm::dot(a.tip->rotation(), eng::kIdentityQuat)), 1.f, 1e-6f);
         EXPECT_NEAR(std::fabs(glm::dot(a.upper->rotation(), eng::kIdentityQuat)), 1.f, 1e-6f);
       }},
      {"a reachable goal takes the tip and its rotation", false, {0.3f, 0.8f, 1.2f}, 1, 1, 0, {},
       [&](const Arm& a) {
         // The goal is about 1.47 from the shoulder, so the arm can reach it with a bent elbow.
         expectNear(a.tip->position(), {0.3f, 0.8f, 1.2f}, 1e-4f);
         EXPECT_NEAR(std::fabs(glm::dot(a.tip->rotation(), turned)), 1.f, 1e-5f);
       }},
      {"an unreachable goal gives a straight arm toward it", false, {3, 0, 3}, 1, 0, 0, {}, [](const Arm& a) {
         // The goal is about 4.24 away, beyond the arm's 2, so elbow and hand lie on the line to
         // it at 1 and 2.
         const vec3 d = glm::normalize(vec3(3, 0, 3));
         expectNear(a.mid->position(), d, 1e-4f);
         expectNear(a.tip->position(), 2.f * d, 1e-4f);
       }},
      {"a straight arm with no pole bends about the goal's direction", true, {1, 1, 0}, 1, 0, 0, {},
       [](const Arm& a) {
         expectNear(a.tip->position(), {1, 1, 0}, 1e-4f);
         EXPECT_NEAR(a.mid->position().z, 0.f, 1e-4f);   // the bend stays in the plane of arm and goal
       }},
      {"a straight arm toward a goal on its own line bends about world up", true, {1.5f, 0, 0}, 1, 0, 0, {},
       [](const Arm& a) {
         expectNear(a.tip->position(), {1.5f, 0, 0}, 1e-4f);
         // The elbow leaves the line by sqrt(1 - 0.75 * 0.75), about 0.66. Turning about world up
         // puts all of that in z, hence the bound of 0.5; either side will do.
         EXPECT_NEAR(a.mid->position().y, 0.f, 1e-4f);
         EXPECT_GT(std::fabs(a.mid->position().z), 0.5f);
       }},
      {"a straight arm bends toward the pole", true, {1.5f, 0, 0}, 1, 0, 1, {1, 0, -1}, [](const Arm& a) {
         expectNear(a.tip->position(), {1.5f, 0, 0}, 1e-4f);
         // Same goal as the row before, but the pole at negative z now settles the side, so the
         // sign is checked too.
         EXPECT_LT(a.mid->position().z, -0.5f);
       }},
      {"the pole pulls the elbow round the reach", false, {0.5f, 0, 1.2f}, 1, 0, 1, {0.2f, 3, 0.5f},
       [](const Arm& a) {
         expectNear(a.tip->position(), {0.5f, 0, 1.2f}, 1e-4f);
         // Seen along the reach, the elbow points where the pole does.
         const vec3 reach = glm::normalize(vec3(0.5f, 0, 1.2f));
         // Taking out the part along the reach leaves just the direction in which the elbow stands
         // off from it.
         const vec3 elbow = eng::projectOnPlane(a.mid->position(), reach);
         const vec3 towards = eng::projectOnPlane(vec3(0.2f, 3, 0.5f), reach);
         EXPECT_GT(glm::dot(glm::normalize(elbow), glm::normalize(towards)), 0.999f);
       }},
      {"without its weight the pole leaves the elbow", false, {0.5f, 0, 1.2f}, 1, 0, 0, {0.2f, 3, 0.5f},
       [](const Arm& a) {
         expectNear(a.tip->position(), {0.5f, 0, 1.2f}, 1e-4f);
         // Arm and goal both lie in the plane y = 0, so any height at the elbow could only come
         // from the pole.
         EXPECT_NEAR(a.mid->position().y, 0.f, 1e-4f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arm.pose(c.straight);
    target->setPosition(c.goal);
    target->setRotation(turned);
    pole->setPosition(c.polePosition);
    // The pole is set in every row, so in rows of weight 0 it is the weight alone that has to mute
    // it.
    kinematics->hint = pole;
    kinematics->weightHint = c.poleWeight;
    kinematics->SolveTwoBoneIK(arm.chain(), target, c.wp, c.wr);
    EXPECT_NEAR(glm::length(arm.mid->position() - arm.upper->position()), 1.f, 1e-5f);   // bones keep their length
    EXPECT_NEAR(glm::length(arm.tip->position() - arm.mid->position()), 1.f, 1e-5f);
    c.check(arm);
  }
}

// The two weights are opposite in each half, so a mix-up of sides or of weight sources would move
// the wrong hand.
TEST_F(ArmKinematics, EachFrameSolvesBothArmsByTheirWeights) {
  Arm left("L"), right("R");
  kinematics->armLeftHierarchy = left.chain();
  kinematics->armRightHierarchy = right.chain();
  kinematics->armLeftTarget = target;
  eng::Transform* rightTarget = &eng::createObject("Right Target").transform();
  kinematics->armRightTarget = rightTarget;
  target->setPosition({0.3f, 0.8f, 1.2f});
  rightTarget->setPosition({0.2f, -0.7f, 1.1f});

  // The right weight comes from the animator each frame; the left one from alphaLeft.
  kinematics->alphaLeft = 0;
  animator->setFloat("Alpha IK Hand Right", 1);
  world.step();
  EXPECT_FLOAT_EQ(kinematics->alphaRight, 1.f);
  expectNear(left.tip->position(), {1, 0, 1}, 1e-6f);
  expectNear(right.tip->position(), {0.2f, -0.7f, 1.1f}, 1e-4f);

  // No animation rewrites these bare transforms, so the solved pose would stay; both arms must be
  // reset before the weights are swapped.
  left.pose(false);
  right.pose(false);
  kinematics->alphaLeft = 1;
  animator->setFloat("Alpha IK Hand Right", 0);
  world.step();
  expectNear(left.tip->position(), {0.3f, 0.8f, 1.2f}, 1e-4f);
  expectNear(right.tip->position(), {1, 0, 1}, 1e-6f);

  // Without its animator it reports the missing reference every frame and solves nothing.
  left.pose(false);
  // alphaLeft is still 1 here, so a solve would move the left hand; its staying at (1, 0, 1)
  // proves that none ran.
  kinematics->characterAnimator = {};
  world.stepFrames(2);
  EXPECT_EQ(world.log().countContaining(CharacterKinematics::kMissingAnimatorLine), 2u);
  expectNear(left.tip->position(), {1, 0, 1}, 1e-6f);
}

// The hold counts from the call and includes delay and fade. For melee the checks fall at 0.03 s
// (still 1), 0.23 s (faded to 0), 0.66 s (still busy) and 0.73 s (free).
TEST_F(ArmKinematics, ReleaseTiming) {
  struct Case {
    const char* name;
    bool threeValues;
    float enter, delay, hold;
  };
  using K = CharacterKinematics;
  // The interact row uses the one-argument overload, so its enter and delay must be that
  // overload's own constants.
  for (const Case& c : {Case{"interact", false, K::kReleaseTime, K::kReleaseDelay, 0.7f},
                        Case{"melee", true, 0.15f, 0.05f, 0.7f}}) {
    SCOPED_TRACE(c.name);
    kinematics->alphaLeft = 1;
    world.step();
    if (c.threeValues) kinematics->DisableAlphaLeft(c.enter, c.delay, c.hold);
    else kinematics->DisableAlphaLeft(c.hold);
    EXPECT_TRUE(kinematics->LeftHandBusy());   // at once, before the fade begins
    world.stepSeconds(c.delay - 0.02f);
    EXPECT_FLOAT_EQ(kinematics->alphaLeft, 1.f);
    world.stepSeconds(c.enter + 0.05f);
    EXPECT_FLOAT_EQ(kinematics->alphaLeft, 0.f);
    // The bracket is the time already stepped, so this stops 0.04 s before the hold ends, whatever
    // the row's values.
    world.stepSeconds(c.hold - (c.delay + c.enter + 0.03f) - 0.04f);
    EXPECT_TRUE(kinematics->LeftHandBusy());
    world.stepSeconds(0.07f);
    EXPECT_FALSE(kinematics->LeftHandBusy());   // free at once, while the hand is still on its way back
    EXPECT_LT(kinematics->alphaLeft, 1.f);
    world.stepSeconds(CharacterKinematics::kReturnTime + 0.05f);
    EXPECT_FLOAT_EQ(kinematics->alphaLeft, 1.f);
  }
}

// The long release runs from 0 to 2.5 s, the short one from 1.0 to 1.7 s. At 2.0 s only the long
// one still holds the hand, and the short one must not fade it back in.
TEST_F(ArmKinematics, OverlappingReleasesHoldTheHandUntilTheLastEnds) {
  kinematics->alphaLeft = 1;
  world.step();
  eng::TaskHandle inject = kinematics->SetAlphaTask(2.5f);
  world.stepSeconds(1.0f);
  eng::TaskHandle interact = kinematics->SetAlphaTask(0.7f);   // a short action inside the long one
  world.stepSeconds(1.0f);                                     // the short one's hold is over
  EXPECT_TRUE(kinematics->LeftHandBusy());
  EXPECT_FLOAT_EQ(kinematics->alphaLeft, 0.f);
  EXPECT_TRUE(interact.running());                             // its hand is not given back yet
  world.stepSeconds(0.55f);                                    // past the long one's end
  EXPECT_FALSE(kinematics->LeftHandBusy());
  EXPECT_TRUE(inject.done());
  // The short release gets one more frame to notice that the hand is free and finish.
  world.step();
  EXPECT_TRUE(interact.done());
  world.stepSeconds(CharacterKinematics::kReturnTime + 0.05f);
  EXPECT_FLOAT_EQ(kinematics->alphaLeft, 1.f);
}

TEST_F(ArmKinematics, ANewReleaseStopsTheFadeBack) {
  kinematics->alphaLeft = 1;
  world.step();
  kinematics->DisableAlphaLeft(0.5f);
  world.stepSeconds(0.5f + 0.1f);   // fading back in
  const float midway = kinematics->alphaLeft;
  // Without a weight strictly between 0 and 1, the check that it holds still would prove nothing.
  ASSERT_GT(midway, 0.f);
  ASSERT_LT(midway, 1.f);
  kinematics->DisableAlphaLeft(1.0f);
  // The old fade no longer writes: the weight holds, then goes out again and stays out.
  world.stepSeconds(0.1f);
  EXPECT_FLOAT_EQ(kinematics->alphaLeft, midway);
  // 0.6 s into a hold of 1.0 s: the new fade-out is over and the hand is still taken.
  world.stepSeconds(0.5f);
  EXPECT_FLOAT_EQ(kinematics->alphaLeft, 0.f);
  EXPECT_TRUE(kinematics->LeftHandBusy());
}

}  // namespace
