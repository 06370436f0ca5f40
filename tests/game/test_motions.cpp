// The procedural motions and their applier: the three-curve rule, Override and Add, what the applier
// ticks, the stance choice, and each motion's targets for scripted input on the shipped player.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/anim.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "player/player_inventory.hpp"
#include "player/player_item.hpp"
#include "game_test.hpp"
#include "outpost_world.hpp"
#include "player_world.hpp"
#include "weapons/feel_data.hpp"
#include "weapons/motion.hpp"
#include "weapons/motions.hpp"

using namespace holdout;
using holdout::testing::FakeAimItem;
using holdout::testing::OutpostWorld;
using holdout::testing::PlayerWorld;
using eng::vec3;

namespace {

// A straight line of the given slope through 0 between two keys; held flat past them.
eng::AnimationCurve line(float slope, float from = -100, float to = 100) {
  // Each key is time, value, and the tangents on both sides. With both tangents equal to the slope
  // between the keys, the interpolation stays straight: line(3) read at 2 gives 6.
  return eng::AnimationCurve({{from, slope * from, slope, slope}, {to, slope * to, slope, slope}});
}
eng::AnimationCurve flat() { return eng::AnimationCurve(); }   // 0, with no keys to lengthen a set

void expectNear(vec3 got, vec3 want, float eps = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

// The curves have slopes 1, 2, 3 and so on, read at 2. Three of them give (2, 4, 6), one curve per
// axis; a fourth makes the whole result zero rather than being ignored.
TEST(MotionCurves, OnlyExactlyThreeCurvesGiveAValue) {
  for (int n : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(n);
    Curves curves;
    for (int i = 0; i < n; ++i) curves.push_back(line(static_cast<float>(i + 1)));
    expectNear(EvaluateCurves(curves, 2), n == 3 ? vec3(2, 4, 6) : vec3(0.f));
  }
}

// A motion of constant output that counts its ticks.
struct ConstMotion : Motion {
  vec3 location{0.f}, euler{0.f};
  int ticks = 0;
  void Tick() override { ++ticks; }
  vec3 GetLocation() override { return location; }
  vec3 GetEulerAngles() override { return euler; }
};

class Applier : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    world.registry().component<ConstMotion>("test.ConstMotion");
  }
  // A motion on an object of its own, subscribed to `applier` when it wakes.
  ConstMotion& motionFor(MotionApplier& applier, vec3 location, vec3 euler, float alpha = 1) {
    eng::GameObject& g = eng::createObject("Motion");
    g.setActive(false);   // wakes once its applier is set
    ConstMotion& m = g.addComponent<ConstMotion>();
    m.motionApplier = applier;
    m.location = location;
    m.euler = euler;
    m.SetAlpha(alpha);
    g.setActive(true);
    return m;
  }
};

// Override replaces the pivot's (5, 5, 5) with 1 x (1, 0, 0) + 0.5 x (0, 2, 0) = (1, 1, 0). Add
// then puts that sum on top in each of three frames: x goes from 5 to 8 and z stays 5. The
// rotation is not reset in between, so it climbs from 10 to 10 + 3 x 10 = 40 degrees.
TEST_F(Applier, OverrideWritesTheAlphaWeightedSumAndAddAccumulatesOnAStillPivot) {
  eng::GameObject& pivot = eng::createObject("Pivot");
  pivot.transform().setLocalPosition({5, 5, 5});
  auto& applier = pivot.addComponent<MotionApplier>();
  motionFor(applier, {1, 0, 0}, {10, 0, 0});
  motionFor(applier, {0, 2, 0}, {0, 20, 0}, 0.5f);

  world.step();
  expectNear(pivot.transform().localPosition(), {1, 1, 0});
  expectNear(pivot.transform().localEulerAngles(), {10, 10, 0}, 1e-3f);

  applier.SetMode(ApplyMode::Add);
  pivot.transform().setLocalPosition({5, 5, 5});
  world.stepFrames(3);
  expectNear(pivot.transform().localPosition(), {8, 8, 5});
  expectNear(pivot.transform().localEulerAngles(), {40, 40, 0}, 1e-2f);
}

TEST_F(Applier, DisabledMotionsStillTickDestroyedOnesDropOutAndNoApplierMeansNoTicks) {
  eng::GameObject& pivot = eng::createObject("Pivot");
  auto& applier = pivot.addComponent<MotionApplier>();
  ConstMotion& disabled = motionFor(applier, {1, 0, 0}, vec3(0.f));
  ConstMotion& doomed = motionFor(applier, {0, 1, 0}, vec3(0.f));
  // Disabling a motion does not unsubscribe it: it is still ticked and its (1, 0, 0) still counts
  // in the sum. Only destroying the other motion takes a share away, leaving x alone on the pivot.
  disabled.setEnabled(false);
  ConstMotion& alone = eng::createObject("Alone").addComponent<ConstMotion>();   // no applier anywhere
  ASSERT_EQ(applier.MotionCount(), 2);

  world.step();
  EXPECT_EQ(disabled.ticks, 1);
  EXPECT_EQ(doomed.ticks, 1);
  expectNear(pivot.transform().localPosition(), {1, 1, 0});

  eng::destroy(doomed.gameObject());
  world.stepFrames(2);
  EXPECT_EQ(applier.MotionCount(), 1);
  // One tick from the first step and two from the frames after the destruction. The motion that
  // stands alone has stayed at 0, because ticks come from an applier and not from the motion's own
  // update.
  EXPECT_EQ(disabled.ticks, 3);
  expectNear(pivot.transform().localPosition(), {1, 0, 0});
  EXPECT_EQ(alone.ticks, 0);
}

TEST_F(Applier, ItRunsAfterTheOrdinaryLateUpdatesAndFindsTheApplierOnItsOwnObject) {
  eng::GameObject& pivot = eng::createObject("Pivot");
  auto& applier = pivot.addComponent<MotionApplier>();
  ConstMotion& m = pivot.addComponent<ConstMotion>();
  // No frame has been stepped yet: the motion found the applier beside it and subscribed while it
  // was being added. The applier therefore goes on the object first.
  EXPECT_EQ(applier.MotionCount(), 1);
  EXPECT_EQ(m.motionApplier.get(), &applier);
  EXPECT_EQ(applier.executionOrder(), MotionApplier::kExecutionOrder);
}

// ---- the motions on the shipped player ----

struct MotionItem : FakeAimItem {
  std::int32_t shots = 0;
  std::int32_t GetShotsFired() override { return shots; }
};

// The four parameters are the ones the tests write: three bools for the stance and the weight of
// the action offset. A single state without a clip is enough, since only the parameters are read.
constexpr const char* kController = R"({"type": "AnimatorController", "fields": {
    "parameters": [{"name": "Running", "type": "Bool"}, {"name": "Aim", "type": "Bool"},
                   {"name": "Crouching", "type": "Bool"}, {"name": "Alpha Action Offset", "type": "Float"}],
    "layers": [{"name": "Base Layer", "states": [{"name": "Idle"}]}]}})";

class Motions : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    world.registry().component<MotionItem>("test.MotionItem");
    loadLevel({});
    spawnPlayer();

    eng::LoadReport report;
    auto controller = eng::anim::controllerFromJson(nlohmann::json::parse(kController), report);
    // Stops a mistake in the JSON here, before it can show up as a wrong stance in some later
    // test.
    ASSERT_TRUE(report.problems().empty());
    auto* c = static_cast<eng::AnimatorController*>(eng::assets().add("test/motion_arms", std::move(controller)));
    // These arms are separate from the player's own, so the stance changes only when a test sets
    // it, not when the player moves.
    eng::GameObject& arms = eng::createObject("Arms");
    animator = &arms.addComponent<eng::Animator>();
    animator->setController(c);
    feelManager = &arms.addComponent<FeelManager>();

    itemFeel = &make<Feel>("item_feel");
    cameraFeel = &make<Feel>("camera_feel");
    auto& preset = make<FeelPreset>("preset");
    preset.itemFeel = itemFeel;
    preset.cameraFeel = cameraFeel;
    feelManager->SetPreset(&preset);
  }

  // Ownership goes to the asset store, and the returned reference points into it. The store hands
  // back a base pointer, hence the cast to T. The fixtures keep such pointers without freeing
  // them.
  template <class T> T& make(const std::string& name) {
    return *static_cast<T*>(eng::assets().add("test/feel/" + name, std::make_unique<T>()));
  }

  // A held item with animation data, made current.
  MotionItem& holdItem() {
    // The template is kept in a member because itemData refers to it by raw pointer; as a local it
    // would be gone when this function returns, while itemData still pointed at it.
    itemTemplate = eng::Template::fromEntry(
        {{"name", "Motion Item"},
         {"components", {{{"type", "test.MotionItem"}, {"fields", nlohmann::json::object()}},
                         {{"type", "ItemAnimationData"}, {"fields", nlohmann::json::object()}}}}});
    itemData.itemName = "Motion Item";
    itemData.itemPrefab = eng::TemplateRef(itemTemplate.get());
    eng::GameObject* made = hub->GetInventory()->CreateEquipable(itemData);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a reference.
    EXPECT_NE(made, nullptr);
    // A new item lands at the end of the inventory, so the last index selects the one just made.
    hub->GetInventory()->SetEquipableIndex(hub->GetInventory()->GetEquipableCount() - 1);
    animData = made->getComponent<ItemAnimationData>();
    return *made->getComponent<MotionItem>();
  }

  // A pivot with an Override applier and the motion, its references set.
  template <class M> M& pivotWith(MotionType type = MotionType::Item) {
    eng::GameObject& pivot = eng::createObject("Pivot");
    pivot.addComponent<MotionApplier>();
    M& m = pivot.addComponent<M>();
    setType(m, type);
    // The motions do not all have the same references. Each check is made at compile time and
    // fills a member only if M has it, so one helper serves every motion type; a motion with a new
    // kind of reference needs a line of its own here.
    if constexpr (requires { m.inventoryBehaviour; }) m.inventoryBehaviour = hub->GetInventory();
    if constexpr (requires { m.characterBehaviour; }) m.characterBehaviour = character;
    if constexpr (requires { m.movementBehaviour; }) m.movementBehaviour = character;
    if constexpr (requires { m.feelManager; }) m.feelManager = feelManager;
    if constexpr (requires { m.characterAnimator; }) m.characterAnimator = animator;
    return m;
  }
  // The motion type is data: set as a file would.
  template <class M> static void setType(M& m, MotionType type) {
    // motionType is not open to outside code. A derived class may use a protected member of its
    // base only through its own type, which is why the setter goes through Access.
    struct Access : M {
      static void set(M& x, MotionType t) { static_cast<Access&>(x).motionType = t; }
    };
    Access::set(m, type);
  }
  // Sets all three flags each time, so nothing from an earlier case is left behind.
  void stance(bool running, bool aim, bool crouching) {
    animator->setBool("Running", running);
    animator->setBool("Aim", aim);
    animator->setBool("Crouching", crouching);
  }

  eng::Animator* animator = nullptr;
  FeelManager* feelManager = nullptr;
  Feel* itemFeel = nullptr;
  Feel* cameraFeel = nullptr;
  ItemAnimationData* animData = nullptr;
  std::unique_ptr<eng::Template> itemTemplate;
};

// Running beats aiming, and aiming beats crouching: with all three set the result is Running, with
// the last two it is Aiming. No flag, or no animator at all, means Standing.
TEST_F(Motions, TheStanceIsTheFirstOfRunningAimCrouchingThatIsSet) {
  struct Case {
    bool running, aim, crouching;
    FeelStance want;
  };
  const Case cases[] = {
      {false, false, false, FeelStance::Standing}, {true, true, true, FeelStance::Running},
      {false, true, true, FeelStance::Aiming},     {false, false, true, FeelStance::Crouching},
  };
  for (const Case& c : cases) {
    stance(c.running, c.aim, c.crouching);
    EXPECT_EQ(StanceOf(animator), c.want) << c.running << c.aim << c.crouching;
  }
  EXPECT_EQ(StanceOf(nullptr), FeelStance::Standing);
  // Comparing addresses shows that GetState hands out the member itself and not a copy, so a
  // change made to the feel data is seen through it.
  EXPECT_EQ(&itemFeel->GetState(FeelStance::Crouching), &itemFeel->crouching);
  EXPECT_EQ(&itemFeel->GetState(FeelStance::Running), &itemFeel->running);
}

TEST_F(Motions, OffsetsFollowTheStanceAndAddTheActionOffsetByItsAlpha) {
  auto& standOffset = make<FeelStateOffset>("stand_offset");
  standOffset.offsetLocation = {0, 0, 0.5f};
  standOffset.offsetRotation = {1, 0, 0};
  // All four stances share one offset, so any difference between the cases below comes from the
  // item's own offsets. The shared part adds 0.5 to z and 1 degree about x throughout.
  for (FeelState* s : {&itemFeel->standing, &itemFeel->aiming, &itemFeel->running, &itemFeel->crouching})
    s->offset = &standOffset;
  auto& offsets = make<ItemOffsets>("offsets");
  offsets.standingLocation = {1, 0, 0};
  offsets.aimingLocation = {2, 0, 0};
  offsets.runningLocation = {3, 0, 0};
  offsets.crouchingLocation = {4, 0, 0};
  offsets.aimingRotation = {0, 5, 0};
  offsets.actionLocation = {0, 10, 0};
  offsets.actionRotation = {0, 0, 20};
  auto& motion = pivotWith<OffsetMotion>();

  world.step();   // no item in hand: nothing read, nothing moved
  EXPECT_EQ(motion.CurrentState(), nullptr);
  EXPECT_EQ(motion.gameObject().transform().localPosition(), vec3(0.f));

  holdItem();
  animData->itemOffsets = &offsets;
  struct Case {
    bool running, aim, crouching;
    float alpha;
    vec3 location, rotation;
  };
  // The last case, aiming with alpha 0.5: location (2, 0, 0) + (0, 0, 0.5) + 0.5 x (0, 10, 0) =
  // (2, 5, 0.5), rotation (0, 5, 0) + (1, 0, 0) + 0.5 x (0, 0, 20) = (1, 5, 10).
  const Case cases[] = {
      {false, false, false, 0, {1, 0, 0.5f}, {1, 0, 0}},  {false, true, false, 0, {2, 0, 0.5f}, {1, 5, 0}},
      {true, true, false, 0, {3, 0, 0.5f}, {1, 0, 0}},    {false, false, true, 0, {4, 0, 0.5f}, {1, 0, 0}},
      {false, false, false, 1, {1, 10, 0.5f}, {1, 0, 20}}, {false, true, false, 0.5f, {2, 5, 0.5f}, {1, 5, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.running << c.aim << c.crouching << " alpha " << c.alpha);
    stance(c.running, c.aim, c.crouching);
    animator->setFloat("Alpha Action Offset", c.alpha);
    world.step();
    // The targets change within the one frame, while the pivot trails behind on its springs; that
    // is why each case compares targets and the pivot is checked only after three seconds.
    expectNear(motion.LocationSpring().target, c.location);
    expectNear(motion.RotationSpring().target, c.rotation);
  }
  EXPECT_EQ(motion.CurrentState(), &itemFeel->aiming);
  world.stepSeconds(3);   // the springs carry the pivot onto the target
  expectNear(motion.gameObject().transform().localPosition(), {2, 5, 0.5f}, 1e-3f);

  motion.characterAnimator = nullptr;
  world.stepFrames(2);
  // Two frames give two messages: the missing reference is reported on every tick, not just once.
  EXPECT_EQ(world.log().countContaining("ReferenceError: One or more references are missing."), 2u);
}

TEST_F(Motions, SwayReadsLookAndMovementScaledDownToLengthOne) {
  auto& look = make<SwayType>("look");
  look.horizontal.locationMultiplier = 1;
  look.horizontal.locationCurves = {line(1), flat(), flat()};
  look.vertical.locationMultiplier = 2;
  look.vertical.locationCurves = {flat(), line(1), flat()};
  look.vertical.rotationMultiplier = 10;
  look.vertical.rotationCurves = {line(1), flat(), flat()};
  auto& move = make<SwayType>("move");
  move.horizontal.locationMultiplier = 3;
  move.horizontal.locationCurves = {flat(), flat(), line(1)};
  auto& sway = make<SwayData>("sway");
  sway.look = &look;
  sway.movement = &move;
  itemFeel->standing.swayData = &sway;
  auto& motion = pivotWith<SwayMotion>();

  struct Case {
    eng::vec2 mouse, stick;
    vec3 location, rotation;
  };
  const float d = std::sqrt(0.5f);
  // A mouse delta of (1, 1) is longer than 1 and shrinks to (d, d), giving x = 1 x d, y = 2 x d
  // and a turn of 10 x d. At (0.5, 0.5) the length is about 0.71, so it passes unscaled. The stick
  // drives only the movement sway: 3 x 1 on z.
  const Case cases[] = {
      {{1, 1}, {0, 0}, {d, 2 * d, 0}, {10 * d, 0, 0}},
      {{0.5f, 0.5f}, {0, 0}, {0.5f, 1, 0}, {5, 0, 0}},
      {{0, 0}, {1, 0}, {0, 0, 3}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mouse.x << "," << c.mouse.y << " stick " << c.stick.x);
    eng::input::setControl2("<Mouse>/delta", c.mouse);
    eng::input::setControl2("<Gamepad>/leftStick", c.stick);
    world.step();
    expectNear(motion.LocationSpring().target, c.location, 1e-3f);
    expectNear(motion.RotationSpring().target, c.rotation, 1e-3f);
  }
  eng::input::setControl2("<Gamepad>/leftStick", {0, 0});

  itemFeel->standing.swayData = nullptr;   // no data: output zero, springs still
  // The spring has had a single frame towards z = 3 and is still under way. An unchanged position
  // after the next step therefore means it was not advanced, not that it had already settled.
  const vec3 before = motion.LocationSpring().position;
  world.step();
  EXPECT_EQ(motion.GetLocation(), vec3(0.f));
  EXPECT_EQ(motion.LocationSpring().position, before);
}

class RecoilMotions : public Motions {
 protected:
  void SetUp() override {
    Motions::SetUp();
    // The hip curves have a multiplier of their own besides the one in RecoilData, and both apply.
    // The aiming curves leave the rotation set empty, which by the three-curve rule means no turn.
    auto& hip = make<ACurves>("hip");
    hip.locationMultiplier = 2;
    hip.locationCurves = {line(0.1f), flat(), line(-0.01f)};
    hip.rotationMultiplier = 1;
    hip.rotationCurves = {line(-1), line(0.5f), flat()};
    auto& aim = make<ACurves>("aim");
    aim.locationCurves = {line(0.01f), flat(), flat()};
    recoil = &make<RecoilData>("weapon_recoil");
    recoil->standingState = &hip;
    recoil->standingStateMultiplier = 3;
    recoil->aimingState = &aim;
    recoil->aimingStateMultiplier = 0.5f;
    item = &holdItem();
    animData->weaponRecoilData = recoil;
  }
  RecoilData* recoil = nullptr;
  MotionItem* item = nullptr;
};

TEST_F(RecoilMotions, TheKickIsTheCurvesAtTheShotCountTimesBothMultipliersAndAimingSwitchesAtOnce) {
  auto& motion = pivotWith<RecoilMotion>();
  struct Case {
    int shots;
    bool aiming;
    vec3 location, rotation;
  };
  // One shot from the hip: x = 0.1 x 1 x 2 x 3 = 0.6, z = -0.01 x 2 x 3 = -0.06, pitch = -1 x 1 x
  // 3 = -3. Four shots aimed: x = 0.01 x 4 x 0.5 = 0.02. Aiming is taken from the item here; the
  // animator's Aim flag is never set in this test.
  const Case cases[] = {
      {0, false, {0, 0, 0}, {0, 0, 0}},
      {1, false, {0.6f, 0, -0.06f}, {-3, 1.5f, 0}},
      {4, false, {2.4f, 0, -0.24f}, {-12, 6, 0}},
      {4, true, {0.02f, 0, 0}, {0, 0, 0}},   // aiming curves: no rotation curves, so no turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shots << " shots, aiming " << c.aiming);
    item->shots = c.shots;
    item->aiming = c.aiming;
    world.step();
    expectNear(motion.LocationSpring().target, c.location);
    expectNear(motion.RotationSpring().target, c.rotation);
  }

  auto& camera = pivotWith<RecoilMotion>(MotionType::Camera);   // no camera recoil on the item
  world.step();
  EXPECT_EQ(camera.ActiveCurves(), nullptr);
  EXPECT_EQ(camera.gameObject().transform().localPosition(), vec3(0.f));

  hub->GetInventory()->SetEquipableIndex(-1);   // nothing in hand: no read out of range
  world.step();
  // With nothing in hand the target keeps the value of the last aimed case instead of falling back
  // to zero.
  expectNear(motion.LocationSpring().target, {0.02f, 0, 0});
}

TEST_F(RecoilMotions, WithTheSineNoTurnBeforeTheFirstShotThenTheSineOfTheShotsAndOfTime) {
  recoil->useSin = true;
  recoil->sinXMultiplier = 2;
  recoil->sinYMultiplier = -1;
  recoil->sinZMultiplier = 4;
  auto& motion = pivotWith<RecoilMotion>();
  world.step();
  expectNear(motion.RotationSpring().target, vec3(0.f));
  item->shots = 2;
  world.step();
  // Read after the step, so it is the same time the motion used in that frame. With 2 shots x is 3
  // x 2 x sin(2), about 5.46, and y is 3 x -sin(2), about -2.73; only z swings with time.
  const float t = static_cast<float>(eng::time::now());
  const float m = 3;   // the standing multiplier
  expectNear(motion.RotationSpring().target, m * vec3(2 * std::sin(2.f), -std::sin(2.f), 4 * std::sin(200 * t)), 1e-3f);
}

TEST_F(RecoilMotions, OneKickMovesTheWeaponAlikeAtAnyFrameRate) {
  auto kickAfter = [&](float fps) {
    // Each rate gets a fresh pivot, so its spring starts at rest, and the pivot is destroyed
    // afterwards. The first step runs with no shots; the count then stays at 1, which holds the
    // target at x = 0.6 while the peak is taken over half a second.
    auto& motion = pivotWith<RecoilMotion>();
    item->shots = 0;
    world.step(1 / fps);
    item->shots = 1;
    float peak = 0;
    for (float t = 0; t < 0.5f; t += 1 / fps) {
      world.step(1 / fps);
      peak = std::max(peak, motion.gameObject().transform().localPosition().x);
    }
    eng::destroy(motion.gameObject());
    return peak;
  };
  const float at60 = kickAfter(60), at144 = kickAfter(144), at30 = kickAfter(30);
  EXPECT_GT(at60, 0.3f);
  EXPECT_NEAR(at144, at60, at60 * 0.03f);
  EXPECT_NEAR(at30, at60, at60 * 0.03f);
}

class AirMotions : public Motions {
 protected:
  void SetUp() override {
    Motions::SetUp();
    auto& jump = make<ACurves>("jump");
    // The time of the last key is what sets a curve's length. The jump rises at 1 per second until
    // 0.25 s, and the fall takes over from there.
    jump.locationCurves = {flat(), line(1, 0, 0.25f), flat()};   // lasts 0.25 s
    auto& fall = make<ACurves>("fall");
    fall.locationCurves = {flat(), line(-1, 0, 10), flat()};
    auto& land = make<ACurves>("land");
    land.rotationCurves = {line(10, 0, 1), flat(), flat()};
    itemFeel->standing.jumpingCurves = &jump;
    itemFeel->standing.fallingCurves = &fall;
    itemFeel->standing.landingCurves = &land;
    jumpCurves = &jump;
    fallCurves = &fall;
  }
  void jumpOnce() {
    press("<Keyboard>/space");
    world.step();
    // The release is seen by whichever step comes next, so the key is down for exactly one frame.
    release("<Keyboard>/space");
  }
  const ACurves* jumpCurves = nullptr;
  const ACurves* fallCurves = nullptr;
};

TEST_F(AirMotions, AJumpPlaysTheJumpCurvesThenTheFallFromTheirEnd) {
  auto& motion = pivotWith<JumpMotion>();
  world.stepFrames(5);
  ASSERT_TRUE(character->isGrounded());
  expectNear(motion.LocationSpring().target, vec3(0.f));

  jumpOnce();
  bool sawJump = false, sawFall = false;
  // The limit of 120 frames, two seconds, keeps a player who never lands from hanging the test;
  // the two flags below then make sure both phases were really seen.
  for (int i = 0; i < 120 && !character->isGrounded(); ++i) {
    world.step();
    if (character->isGrounded()) break;
    const float t = static_cast<float>(eng::time::now() - character->GetLastJumpTime());
    if (motion.ActiveCurves() == jumpCurves) {
      sawJump = true;
      EXPECT_LT(t, 0.25f + 1e-4f);
      EXPECT_NEAR(motion.LocationSpring().target.y, t, 1e-3f);
    } else {
      sawFall = true;
      EXPECT_EQ(motion.ActiveCurves(), fallCurves);
      // The fall curve is read from its own beginning, not at the time since the jump: 0.35 s
      // after take-off it is read at 0.1 and gives -0.1.
      EXPECT_NEAR(motion.LocationSpring().target.y, -(t - 0.25f), 1e-3f);
    }
  }
  EXPECT_TRUE(sawJump);
  EXPECT_TRUE(sawFall);
  world.step();
  expectNear(motion.LocationSpring().target, vec3(0.f));
}

TEST_F(AirMotions, AFallWithoutAJumpRunsFromLeavingTheGroundNotFromTheLastJump) {
  auto& motion = pivotWith<JumpMotion>();
  jumpOnce();
  world.stepSeconds(3);   // landed long ago
  ASSERT_TRUE(character->isGrounded());
  // Lifting the player off the ground gives a fall with no jump behind it. The last jump is over
  // three seconds old, so a fall timed from it would put the target near -2.75 instead of just
  // below zero.
  character->teleport(feet() + vec3(0, 4, 0));
  world.step();
  // A second step is needed because the motions run before the physics: the first step finds the
  // player off the ground, and the motion sees it in the next.
  world.step();
  ASSERT_FALSE(character->isGrounded());
  ASSERT_FALSE(character->isJumping());
  EXPECT_EQ(motion.ActiveCurves(), fallCurves);
  EXPECT_GT(motion.LocationSpring().target.y, -0.1f) << "the fall curve starts at its beginning";
  EXPECT_LT(motion.LocationSpring().target.y, 0.f);
}

TEST_F(AirMotions, TheLandingCurveRunsFromTouchDownAndRestsAtItsEnd) {
  auto& motion = pivotWith<LandMotion>();
  world.stepSeconds(1);
  expectNear(motion.RotationSpring().target, {10, 0, 0}, 1e-3f);   // no landing yet: the curve's end

  jumpOnce();
  bool airborne = false;
  double touchDown = -1;
  for (int i = 0; i < 120 && touchDown < 0; ++i) {
    world.step();
    // The player may still be on the ground when the loop starts, so a grounded frame counts as
    // touch-down only after an airborne one.
    airborne = airborne || !character->isGrounded();
    if (airborne && character->isGrounded()) touchDown = eng::time::now();
  }
  ASSERT_GE(touchDown, 0);
  world.step();   // the appliers run before the frame's physics: the touch-down shows a frame later
  EXPECT_DOUBLE_EQ(motion.LandTime(), eng::time::now());
  expectNear(motion.RotationSpring().target, vec3(0.f), 1e-3f);
  const double landed = motion.LandTime();
  world.stepFrames(6);
  // The landing time is taken once and stays put while the player stands. Six frames later, 0.1 s
  // on, the curve has reached 10 x 0.1 = 1 degree.
  EXPECT_DOUBLE_EQ(motion.LandTime(), landed);
  const float t = static_cast<float>(eng::time::now() - landed);
  expectNear(motion.RotationSpring().target, {10 * t, 0, 0}, 1e-3f);

  motion.feelManager = nullptr;
  world.step();
  EXPECT_EQ(world.log().countContaining("ReferenceError: feelManager or movementBehaviour is null."), 1u);
}


// The shipped wiring: the rifle in hand kicks back while firing and settles; aiming brings it to the middle.
using ShippedMotions = OutpostWorld;

TEST_F(ShippedMotions, TheRifleKicksWhileFiringSettlesAfterAndComesToTheMiddleWhenAimed) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  eng::Transform* found = player->transform().find("Eye Pivot/Camera/View Offset/Inventory/Weapon Holder");
  ASSERT_NE(found, nullptr);
  eng::Transform& holder = *found;
  // Gives the springs time to come to rest, so the kick below is measured from zero.
  world.stepSeconds(1);
  expectNear(holder.localPosition(), vec3(0.f), 2e-3f);

  press("<Mouse>/leftButton");
  float kick = 0;
  for (int i = 0; i < 20; ++i) {
    world.step();
    // Backwards is negative z, so the strongest kick is the smallest value met during the 20
    // frames of firing.
    kick = std::min(kick, holder.localPosition().z);
  }
  release("<Mouse>/leftButton");
  EXPECT_LT(kick, -0.01f) << "firing pushes the rifle back";
  world.stepSeconds(1.5f);
  expectNear(holder.localPosition(), vec3(0.f), 2e-3f);

  press("<Mouse>/rightButton");
  world.stepSeconds(1.5f);
  const auto* offsets = player->GetInventory()->GetCurrentEquipable()->GetEquipableAnimationData()->GetItemOffsets();
  ASSERT_NE(offsets, nullptr);
  // The expected place is read from the rifle's own data, so retuning that offset does not break
  // the test.
  expectNear(holder.localPosition(), offsets->aimingLocation, 3e-3f);
  release("<Mouse>/rightButton");
  // An error logged anywhere along the way fails the test too, and the whole log is printed with
  // it.
  EXPECT_EQ(world.log().count(eng::log::Level::Error), 0u) << world.log().dump();
}

}  // namespace
