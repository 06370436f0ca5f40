// Animation: state playback and cross-fades, transitions, parameters, layers and blends, clip curves and
// events, root motion, controller swaps, loading from data, and two-bone IK.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/anim.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/testing/test_world.hpp"

#include <unistd.h>

using namespace eng;

namespace {

// An exact binary fraction, so that accumulated times hit event and exit times on the dot.
constexpr float kDt = 1.f / 16.f;

// Receiver for the clip event tests: each method leaves a trace of its call that a test can count
// or compare. The signatures differ on purpose, because the same event data reaches Tick with no
// argument, Late with the integer and Label with the string. The tests find the methods by the
// names that AnimEventTest::SetUp registers, so a new method here needs a registration there.
class EventProbe : public Component {
 public:
  int ticks = 0;
  std::vector<int> lateArgs;
  std::vector<std::string> labels;
  void Tick() { ++ticks; }
  void Late(int v) { lateArgs.push_back(v); }
  void Label(std::string s) { labels.push_back(std::move(s)); }
  // Throws in the middle of event delivery, so that a test can check that a later event in the
  // same clip still arrives.
  void Boom() { throw std::runtime_error("boom"); }
};

// Compares axis by axis, so eps bounds the error on each axis and not the distance between the
// points.
void expectNear(vec3 a, vec3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Joins the report's problems into one text, used as the failure message when a count or an
// emptiness check on the report does not hold.
std::string lines(const LoadReport& r) {
  std::string out;
  for (const auto& p : r.problems()) out += p.line() + "\n";
  return out;
}

// Returns the stored asset, which need not be the one passed in: when add gives back null, the
// asset already held under the id is looked up and the new one is dropped. Callers should
// therefore go on with the id or the returned pointer.
Asset* addOrFind(std::string_view id, std::unique_ptr<Asset> a) {
  if (Asset* p = assets().add(id, std::move(a))) return p;
  return assets().findRaw(id);
}

// Sets time and value and leaves the rest of the key at its defaults. The expected numbers below
// count on such keys being joined by a straight line: 0 to 16 over one second reads 4 after a
// quarter second.
VectorKey vkey(float t, vec3 v) {
  VectorKey k;
  k.time = t;
  k.value = v;
  return k;
}

// The angles are in degrees: the root motion test turns from 0 to 90 in one second and expects
// 90/16 degrees per frame.
RotationKey rkey(float t, vec3 euler) {
  RotationKey k;
  k.time = t;
  k.euler = euler;
  return k;
}

// Bones are addressed by object name. An empty name stands for the root, whose movement is
// reported as root motion instead of being written to a bone.
BoneTrack track(std::string bone, std::vector<VectorKey> position, std::vector<RotationKey> rotation = {}) {
  BoneTrack t;
  t.bone = std::move(bone);
  t.position = std::move(position);
  t.rotation = std::move(rotation);
  return t;
}

// Takes a default for each value type, of which the one that matches the type counts. The
// arguments are positional, so a bool default needs the float and the int before it, as in
// param("Aim", ParameterType::Bool, 0, 0, true).
AnimatorParameter param(std::string name, ParameterType type, float f = 0, int i = 0, bool b = false) {
  AnimatorParameter p;
  p.name = std::move(name);
  p.type = type;
  p.defaultFloat = f;
  p.defaultInt = i;
  p.defaultBool = b;
  return p;
}

// The reference is built from a mutable pointer, hence the cast. The clip has to be kept alive
// elsewhere; in these tests the fixture's clip list does that.
AnimatorState state(std::string name, const AnimationClip* clip) {
  AnimatorState s;
  s.name = std::move(name);
  s.clip = AssetRef<AnimationClip>(const_cast<AnimationClip*>(clip));
  return s;
}

// The threshold matters to the comparing modes; tests with If and IfNot leave it at 0.
TransitionCondition cond(std::string p, ConditionMode mode, float threshold = 0) {
  TransitionCondition c;
  c.parameter = std::move(p);
  c.mode = mode;
  c.threshold = threshold;
  return c;
}

// The duration is in seconds, not a fraction of the source state, because fixedDuration is set.
// With the default of 0 the target is the current state after the very step in which the
// transition fires, and many tests check the state right after one step on that basis.
AnimatorTransition transition(std::string from, std::string to, std::vector<TransitionCondition> conditions,
                              float seconds = 0) {
  AnimatorTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  t.conditions = std::move(conditions);
  t.duration = seconds;
  t.fixedDuration = true;
  return t;
}

// Names no default state, so the layer starts in the first state of the list. The order in which a
// test lists its states therefore matters.
AnimatorLayer layer(std::string name, std::vector<AnimatorState> states, std::vector<AnimatorTransition> transitions = {}) {
  AnimatorLayer l;
  l.name = std::move(name);
  l.states = std::move(states);
  l.transitions = std::move(transitions);
  return l;
}

// A rig of three nested objects, Rig > Bone > Arm, with the animator on the outermost. Tests build
// clips and controllers in memory, step the world by exact frame lengths and read the resulting
// pose from the local positions of the bones. The fixture owns what the helpers create, so the raw
// pointers they return can be used until the test ends.
class AnimTest : public ::testing::Test {
 protected:
  // The animation types are registered and the system is installed before the animator is added at
  // the end. Fixtures that derive from this one call it first, since they need the rig.
  void SetUp() override {
    registerAnimation(world.registry());
    installAnimation(world.engine());
    rig = &createObject("Rig");
    bone = &createObject("Bone").transform();
    bone->setParent(&rig->transform(), false);
    arm = &createObject("Arm").transform();
    arm->setParent(bone, false);
    animator = &rig->addComponent<Animator>();
  }

  // A clip moving "Bone" along x from `from` to `to` over its length.
  AnimationClip* slide(std::string name, float length, bool loop, float from, float to, std::string boneName = "Bone") {
    // With equal ends the clip holds one x value, which then tells which state is playing and with
    // what weight. With different ends x tells the time: 0 to 16 over one second moves by 1 per
    // frame of kDt.
    auto c = std::make_unique<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->loop = loop;
    c->tracks.push_back(track(std::move(boneName), {vkey(0, {from, 0, 0}), vkey(length, {to, 0, 0})}));
    return keep(std::move(c));
  }

  // Builds the clip before it is used and takes ownership. The pointer returned stays good while
  // the list grows, because growth moves the owning pointers and not the clips. Warnings pass
  // here; errors fail the test.
  AnimationClip* keep(std::unique_ptr<AnimationClip> c) {
    LoadReport r;
    c->build(r);
    EXPECT_FALSE(r.hasErrors());
    clips.push_back(std::move(c));
    return clips.back().get();
  }

  // Stricter than keep(): a mere warning from the build fails the test as well, so a controller
  // that is meant to have problems cannot be made through this helper.
  AnimatorController* make(std::vector<AnimatorParameter> params, std::vector<AnimatorLayer> layers) {
    auto c = std::make_unique<AnimatorController>();
    c->parameters = std::move(params);
    c->layers = std::move(layers);
    LoadReport r;
    c->build(r);
    EXPECT_TRUE(r.problems().empty()) << lines(r);
    controllers.push_back(std::move(c));
    return controllers.back().get();
  }

  // Reads the local position, so moving or turning the rig does not change the result.
  float boneX() const { return bone->localPosition().x; }

  // Fixed steps of 1/30 s keep up with the longest frames used here.
  eng::testing::TestWorld world{{.seed = 7, .fixedDt = 1.f / 30}};
  // Members are destroyed in reverse order, so the controllers go before the clips that their
  // states refer to.
  std::vector<std::unique_ptr<AnimationClip>> clips;
  std::vector<std::unique_ptr<AnimatorController>> controllers;
  GameObject* rig = nullptr;
  Transform* bone = nullptr;
  Transform* arm = nullptr;
  Animator* animator = nullptr;
};

// ---------------- states and cross-fades ----------------

TEST_F(AnimTest, CrossFadeBlendsLinearlyOverItsDurationThenSettles) {
  // A holds x at 0 and B holds it at 10, so x is ten times the weight of B.
  auto* a = slide("A", 1, true, 0, 0);
  auto* b = slide("B", 2, true, 10, 10);
  animator->setController(make({}, {layer("Base", {state("A", a), state("B", b)})}));
  world.step(kDt);
  EXPECT_FLOAT_EQ(boneX(), 0.f);
  EXPECT_TRUE(animator->currentState(0).isName("A"));

  animator->crossFadeInFixedTime("B", 0.25f);
  // A quarter second is four frames, which gives 2.5, 5 and 7.5 here. While the fade runs the
  // state being left is still the current one and the target is the next one; they change places
  // in the fourth frame.
  for (int i = 1; i <= 3; ++i) {
    world.step(kDt);
    EXPECT_NEAR(boneX(), 10.f * static_cast<float>(i) / 4.f, 1e-4f) << "frame " << i;
    EXPECT_TRUE(animator->isInTransition(0));
    EXPECT_TRUE(animator->currentState(0).isName("A"));
    EXPECT_TRUE(animator->nextState(0).isName("B"));
  }
  world.step(kDt);
  EXPECT_NEAR(boneX(), 10.f, 1e-4f);
  EXPECT_FALSE(animator->isInTransition(0));
  EXPECT_TRUE(animator->currentState(0).isName("B"));
  EXPECT_FALSE(animator->nextState(0).valid);
  // B entered at 0 and ran 4 frames: a quarter second of a two-second clip.
  EXPECT_NEAR(animator->currentState(0).normalizedTime, 0.125f, 1e-5f);

  // A normalized duration is a fraction of the state being left: half of B's 2 s is 1 s = 16 frames.
  animator->crossFade("A", 0.5f);
  // After 8 of the 16 frames both states weigh one half: 0.5 x 10 + 0.5 x 0 = 5.
  world.stepFrames(8, kDt);
  EXPECT_NEAR(boneX(), 5.f, 1e-3f);
  world.stepFrames(8, kDt);
  EXPECT_NEAR(boneX(), 0.f, 1e-3f);

  // Play restarts a state from the given time and drops any transition.
  animator->crossFadeInFixedTime("B", 1.f);
  world.step(kDt);
  // Called while the fade to B is still running. The checks that follow come before the next step,
  // so play has to change the reported state at once; the pose follows with the step.
  animator->play("A", 0, 0.5f);
  EXPECT_FALSE(animator->isInTransition(0));
  EXPECT_NEAR(animator->currentState(0).normalizedTime, 0.5f, 1e-6f);
  world.step(kDt);
  EXPECT_FLOAT_EQ(boneX(), 0.f);
}

TEST_F(AnimTest, CrossFadeIntoTheSameStateRestartsItWhileTheOldOneFades) {
  // x moves by 1 per frame, so it shows the play time of the state in sixteenths of a second.
  auto* fire = slide("Fire", 1, false, 0, 16);
  animator->setController(make({}, {layer("Base", {state("Fire", fire)})}));
  world.stepFrames(8, kDt);
  EXPECT_NEAR(boneX(), 8.f, 1e-4f);
  // Two frames long. Both plays belong to the same state but keep their own times: the old one
  // goes on from 8/16 while the new one starts at 0.
  animator->crossFadeInFixedTime("Fire", 0.125f);
  world.step(kDt);
  // Half-way: the old play at 9/16 s, the new one at 1/16 s.
  EXPECT_NEAR(boneX(), 0.5f * 9.f + 0.5f * 1.f, 1e-3f);
  // The fade is complete, so the old play no longer counts and x is that of the new one alone, 2
  // frames in.
  world.step(kDt);
  EXPECT_NEAR(boneX(), 2.f, 1e-3f);
  EXPECT_NEAR(animator->currentState(0).normalizedTime, 2.f / 16.f, 1e-5f);
}

// ---------------- transitions ----------------

TEST_F(AnimTest, TriggerFiresItsTransitionAndIsConsumed) {
  auto* idle = slide("Idle", 1, true, 0, 0);
  auto* jump = slide("Jump", 1, false, 5, 5);
  // Any State leads to Jump, and Land is the one way back to Idle. Neither transition has a
  // duration or an exit time, so what happens in a step depends on the triggers alone.
  animator->setController(make({param("Jump", ParameterType::Trigger), param("Land", ParameterType::Trigger)},
                               {layer("Base", {state("Idle", idle), state("Jump", jump)},
                                      {transition("Any State", "Jump", {cond("Jump", ConditionMode::If)}),
                                       transition("Jump", "Idle", {cond("Land", ConditionMode::If)})})}));
  world.step(kDt);
  // A trigger with no transition from the current state waits until one can use it.
  animator->setTrigger("Land");
  // Idle has no transition on Land. Three evaluations without a taker must neither consume the
  // trigger nor change the state.
  world.stepFrames(3, kDt);
  EXPECT_TRUE(animator->getBool("Land"));
  EXPECT_TRUE(animator->currentState(0).isName("Idle"));

  animator->setTrigger("Jump");
  EXPECT_TRUE(animator->getBool("Jump"));
  // Both triggers are pending now, yet this step must end in Jump: one evaluation takes one
  // transition and does not run on to Idle through Land.
  world.step(kDt);
  EXPECT_TRUE(animator->currentState(0).isName("Jump"));
  EXPECT_FALSE(animator->getBool("Jump"));
  // The waiting "Land" fires on the next evaluation and is consumed too.
  world.step(kDt);
  EXPECT_TRUE(animator->currentState(0).isName("Idle"));
  EXPECT_FALSE(animator->getBool("Land"));

  // Reset before the evaluation: nothing fires.
  animator->setTrigger("Jump");
  animator->resetTrigger("Jump");
  world.step(kDt);
  EXPECT_TRUE(animator->currentState(0).isName("Idle"));
}

TEST_F(AnimTest, ConditionModesCompareTheirParameter) {
  struct Case {
    ConditionMode mode;
    ParameterType type;
    float f;
    int i;
    bool b;
    float threshold;
    bool fires;
  };
  // The limits are covered as well: Greater and Less are strict, so 0.5 against 0.5 and 1 against
  // 1 do not fire. Int parameters are compared with the float threshold.
  const Case cases[] = {
      {ConditionMode::Greater, ParameterType::Float, 0.6f, 0, false, 0.5f, true},
      {ConditionMode::Greater, ParameterType::Float, 0.5f, 0, false, 0.5f, false},
      {ConditionMode::Less, ParameterType::Float, 0.4f, 0, false, 0.5f, true},
      {ConditionMode::Less, ParameterType::Int, 0, 1, false, 1.f, false},
      {ConditionMode::Equals, ParameterType::Int, 0, 3, false, 3.f, true},
      {ConditionMode::Equals, ParameterType::Int, 0, 2, false, 3.f, false},
      {ConditionMode::NotEqual, ParameterType::Int, 0, 2, false, 3.f, true},
      {ConditionMode::If, ParameterType::Bool, 0, 0, true, 0, true},
      {ConditionMode::If, ParameterType::Bool, 0, 0, false, 0, false},
      {ConditionMode::IfNot, ParameterType::Bool, 0, 0, false, 0, true},
  };
  auto* idle = slide("Idle", 1, true, 0, 0);
  auto* go = slide("Go", 1, true, 1, 1);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n++));
    // A new controller in each case puts the layer back in Idle. It does not clear P when the
    // previous case had the same type, as shared parameters keep their value, so P is written
    // again after the swap.
    animator->setController(make({param("P", c.type)}, {layer("Base", {state("Idle", idle), state("Go", go)},
                                                                 {transition("Idle", "Go", {cond("P", c.mode, c.threshold)})})}));
    // The setter has to match the declared type; a mistyped write would be ignored and the case
    // would test the default value instead.
    if (c.type == ParameterType::Float) animator->setFloat("P", c.f);
    if (c.type == ParameterType::Int) animator->setInt("P", c.i);
    if (c.type == ParameterType::Bool) animator->setBool("P", c.b);
    world.step(kDt);
    EXPECT_EQ(animator->currentState(0).isName("Go"), c.fires);
  }
}

TEST_F(AnimTest, ExitTimeWaitsForTheSourceToPassIt) {
  auto* jump = slide("Jump", 1, false, 0, 0);
  auto* idle = slide("Idle", 1, true, 0, 0);
  auto* loop = slide("Loop", 1, true, 0, 0);
  // No conditions: the exit time alone makes this transition fire.
  AnimatorTransition done = transition("Jump", "Idle", {});
  done.hasExitTime = true;
  done.exitTime = 0.75f;
  // Needs both the condition and the exit point; the second half of the test sets the condition
  // after the point has passed.
  AnimatorTransition gated = transition("Idle", "Loop", {cond("Go", ConditionMode::If)});
  gated.hasExitTime = true;
  gated.exitTime = 0.5f;
  animator->setController(make({param("Go", ParameterType::Bool)},
                               {layer("Base", {state("Jump", jump), state("Idle", idle), state("Loop", loop)}, {done, gated})}));
  // 11/16 = 0.6875, one frame short of the exit time of 0.75.
  world.stepFrames(11, kDt);
  EXPECT_TRUE(animator->currentState(0).isName("Jump"));
  world.step(kDt);   // 12/16 = 0.75
  EXPECT_TRUE(animator->currentState(0).isName("Idle"));

  // Below 1, the exit point comes round each loop: a condition that turns true after it waits a loop.
  world.stepFrames(9, kDt);   // Idle at 9/16, past 0.5
  animator->setBool("Go", true);
  world.stepFrames(14, kDt);  // up to 23/16 = 1.4375
  EXPECT_TRUE(animator->currentState(0).isName("Idle"));
  world.step(kDt);            // 1.5
  EXPECT_TRUE(animator->currentState(0).isName("Loop"));
}

// ---------------- parameters ----------------

TEST_F(AnimTest, DampedFloatApproachesItsTargetWithoutOvershoot) {
  // The layer has no states, and the test never steps the world: a damped write moves the
  // parameter during the call itself, by the time step passed in.
  animator->setController(make({param("Speed", ParameterType::Float)}, {layer("Base", {})}));
  float prev = 0;
  // 120 calls of 1/60 s cover two seconds, more than 13 damping times of 0.15 s, so the value has
  // to be within 0.001 of the target at the end. On the way it may neither fall back nor pass 1.
  for (int i = 0; i < 120; ++i) {
    animator->setFloat("Speed", 1.f, 0.15f, 1.f / 60.f);
    const float v = animator->getFloat("Speed");
    ASSERT_GE(v, prev);
    ASSERT_LE(v, 1.f);
    prev = v;
    // The ninth call completes 9/60 = 0.15 s, exactly one damping time.
    if (i == 8) {
      EXPECT_GT(v, 0.4f);   // about one damping time in
    }
  }
  EXPECT_NEAR(prev, 1.f, 1e-3f);
  // No time passes: no change. No damping: at once.
  animator->setFloat("Speed", 0.f, 0.15f, 0.f);
  EXPECT_NEAR(animator->getFloat("Speed"), prev, 1e-6f);
  animator->setFloat("Speed", -3.f, 0.f, 1.f / 60.f);
  EXPECT_FLOAT_EQ(animator->getFloat("Speed"), -3.f);
}

TEST_F(AnimTest, MissingOrMistypedParametersAreIgnoredWithOneWarning) {
  // Aim defaults to true, so a float write that got through, or a reset to false, could be told
  // from a write that was ignored.
  animator->setController(make({param("Aim", ParameterType::Bool, 0, 0, true)}, {layer("Base", {})}));
  animator->setFloat("Aim", 3.f);
  animator->setFloat("Aim", 3.f);
  animator->setInt("Nope", 2);
  EXPECT_TRUE(animator->getBool("Aim"));
  EXPECT_EQ(animator->getInt("Nope"), 0);
  EXPECT_FALSE(animator->hasParameter(Animator::hash("Nope")));
  // Two mistyped writes give one line. For Nope, the write and the read together also give one,
  // and the read returns 0.
  EXPECT_EQ(world.log().countContaining("is of another type"), 1u);
  EXPECT_EQ(world.log().countContaining("no parameter 'Nope'"), 1u);
}

TEST_F(AnimTest, SetControllerKeepsSharedParametersAndRestartsLayers) {
  auto* idle = slide("Idle", 1, true, 0, 0);
  auto* other = slide("Other", 1, true, 3, 3);
  auto* a = make({param("Speed", ParameterType::Float), param("Aim", ParameterType::Bool), param("OnlyA", ParameterType::Int)},
                 {layer("Base", {state("Idle", idle), state("Other", other)})});
  // Shares Speed by name and type, and Aim by name alone. The defaults of 9, 4 and 7 differ from
  // what the first controller holds, so each check shows where its value came from.
  auto* b = make({param("Speed", ParameterType::Float, 9.f), param("Aim", ParameterType::Int, 0, 4), param("OnlyB", ParameterType::Int, 0, 7)},
                 {layer("Base", {state("Idle", idle), state("Other", other)})});
  animator->setController(a);
  animator->setFloat("Speed", 2.5f);
  animator->setBool("Aim", true);
  // Leaves the starting state and lets some time pass, so that the restart shows: the new
  // controller has an Other state too, but must begin in Idle at time 0.
  animator->play("Other");
  world.stepFrames(3, kDt);
  animator->setController(b);
  EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 2.5f);   // same name and type: kept
  EXPECT_EQ(animator->getInt("Aim"), 4);                 // same name, other type: the new default
  EXPECT_EQ(animator->getInt("OnlyB"), 7);
  EXPECT_TRUE(animator->currentState(0).isName("Idle"));
  EXPECT_FLOAT_EQ(animator->currentState(0).normalizedTime, 0.f);
  // The clip list already follows the new controller, in the order of its states, although no step
  // has run since the swap.
  ASSERT_EQ(animator->clips().size(), 2u);
  EXPECT_EQ(animator->clips()[1].name, "Other");
  EXPECT_FLOAT_EQ(animator->clips()[1].length, 1.f);
}

TEST_F(AnimTest, MissingLayerCallsDoNothing) {
  auto* idle = slide("Idle", 1, true, 0, 0);
  auto* hit = slide("Hit", 1, true, 4, 4);
  animator->setController(make({}, {layer("Base", {state("Idle", idle)}), layer("Upper", {state("Hit", hit)})}));
  world.step(kDt);
  // An unknown name gives -1. That index must not be taken for a call without a layer, which
  // searches the layers for the state: here the search would find Hit and restart it.
  const int missing = animator->layerIndex("Layer Nope");
  EXPECT_EQ(missing, -1);
  // Cleared so that the count of warnings below covers the calls with the missing layer and
  // nothing earlier.
  world.log().clear();
  animator->play("Hit", missing);
  animator->crossFade("Hit", 0.1f, missing);
  animator->crossFadeInFixedTime("Hit", 0.1f, missing);
  animator->setLayerWeight(missing, 0.f);
  EXPECT_FALSE(animator->currentState(missing).valid);
  EXPECT_FALSE(animator->isInTransition(missing));
  EXPECT_FLOAT_EQ(animator->layerWeight(missing), 0.f);
  world.step(kDt);
  EXPECT_TRUE(animator->currentState(1).isName("Hit"));
  // Two steps have run since the start. Had one of the calls above restarted Hit, this would read
  // 1/16.
  EXPECT_FLOAT_EQ(animator->currentState(1).normalizedTime, 2.f / 16.f);
  EXPECT_EQ(world.log().count(log::Level::Warning), 0u) << world.log().dump();

  // Without a layer, the first layer that has the state plays it; a state nowhere warns once.
  animator->play("Hit");
  EXPECT_FLOAT_EQ(animator->currentState(1).normalizedTime, 0.f);
  animator->play("Nowhere");
  animator->play("Nowhere");
  EXPECT_EQ(world.log().countContaining("no state 'Nowhere'"), 1u);
}

// ---------------- layers and blends ----------------

TEST_F(AnimTest, MaskedLayersBlendByWeightAndAdditiveLayersAdd) {
  // Clips with a single key hold one pose: Pose puts both bones at x = 1, and Reach puts both at
  // 9.
  auto c = std::make_unique<AnimationClip>();
  c->name = "Pose";
  c->length = 1;
  c->tracks.push_back(track("Bone", {vkey(0, {1, 0, 0})}));
  c->tracks.push_back(track("Arm", {vkey(0, {1, 0, 0})}));
  auto* base = keep(std::move(c));
  c = std::make_unique<AnimationClip>();
  c->name = "Reach";
  c->length = 1;
  c->tracks.push_back(track("Bone", {vkey(0, {9, 0, 0})}));
  c->tracks.push_back(track("Arm", {vkey(0, {9, 0, 0})}));
  auto* reach = keep(std::move(c));
  auto* wave = slide("Wave", 1, true, 0, 4, "Arm");   // additive: +4 per second from its first frame

  // The mask limits this layer to Arm, where half weight gives 1 + 0.5 x (9 - 1) = 5. Without the
  // mask, Bone would come out at 5 as well.
  AnimatorLayer upper = layer("Upper", {state("Reach", reach)});
  upper.mask = {"Arm"};
  upper.weight = 0.5f;
  AnimatorLayer add = layer("Add", {state("Wave", wave)});
  // An additive layer adds the change since the clip's first frame on top of what the layers below
  // produced, so Arm becomes 5 + 2 = 7.
  add.blending = LayerBlending::Additive;
  animator->setController(make({}, {layer("Base", {state("Pose", base)}), upper, add}));
  world.stepFrames(8, kDt);   // Wave at 0.5 s: +2
  EXPECT_NEAR(bone->localPosition().x, 1.f, 1e-5f);    // masked out of the upper layer
  EXPECT_NEAR(arm->localPosition().x, 5.f + 2.f, 1e-4f);

  // At full weight the upper layer replaces the base on Arm, and at weight 0 the additive layer
  // adds nothing, which leaves 9.
  animator->setLayerWeight(1, 1.f);
  animator->setLayerWeight(2, 0.f);
  world.step(kDt);
  EXPECT_NEAR(arm->localPosition().x, 9.f, 1e-5f);
  animator->setLayerWeight(0, 0.f);   // the first layer always counts fully
  EXPECT_FLOAT_EQ(animator->layerWeight(0), 1.f);
}

TEST_F(AnimTest, BlendTreeMixesChildrenByParameter) {
  auto* walk = slide("Walk", 1, true, 0, 0);
  auto* run = slide("Run", 0.5f, true, 10, 10);
  AnimatorState move;
  move.name = "Move";
  BlendChild w;
  w.clip = AssetRef<AnimationClip>(walk);
  w.threshold = 0;
  BlendChild r;
  r.clip = AssetRef<AnimationClip>(run);
  r.threshold = 1;
  move.blend.parameter = "Speed";
  // Listed from high to low on purpose, as the thresholds have to be in rising order before the
  // two neighbours of a value can be found.
  move.blend.children = {r, w};   // sorted by threshold on build
  animator->setController(make({param("Speed", ParameterType::Float)}, {layer("Base", {move})}));
  struct Case {
    float speed, x, length;
  };
  // Values outside the thresholds take the nearest child: -1 gives Walk and 3 gives Run. Between
  // them both pose and length are mixed: at 0.25, x = 0.25 x 10 = 2.5 and the length is 0.75 x 1 +
  // 0.25 x 0.5 = 0.875.
  for (const Case& c : {Case{-1, 0, 1}, Case{0.25f, 2.5f, 0.875f}, Case{0.5f, 5, 0.75f}, Case{3, 10, 0.5f}}) {
    animator->setFloat("Speed", c.speed);
    world.step(kDt);
    EXPECT_NEAR(boneX(), c.x, 1e-4f) << "speed " << c.speed;
    EXPECT_NEAR(animator->currentState(0).length, c.length, 1e-5f) << "speed " << c.speed;
  }
}

// ---------------- curves and events ----------------

TEST_F(AnimTest, ClipCurvesDriveTheirParameterWhilePlaying) {
  auto c = std::make_unique<AnimationClip>();
  c->name = "Melee";
  c->length = 1;
  ParameterCurve curve;
  curve.parameter = "Alpha IK Hand Right";
  // Falls from 1 at the start to 0 at half a second and stays at 0 from then on.
  curve.curve = AnimationCurve({{0, 1, 0, 0}, {0.5f, 0, 0, 0}});
  c->curves.push_back(curve);
  auto* melee = keep(std::move(c));
  auto* idle = slide("Idle", 1, true, 0, 0);
  // The default of 1 is what the parameter reads while a state without the curve plays, and what
  // the fade at the end returns to.
  animator->setController(make({param("Alpha IK Hand Right", ParameterType::Float, 1.f)},
                               {layer("Base", {state("Idle", idle), state("Melee", melee)})}));
  world.step(kDt);
  EXPECT_FLOAT_EQ(animator->getFloat("Alpha IK Hand Right"), 1.f);
  animator->play("Melee");
  world.stepFrames(4, kDt);   // 0.25 s: half-way down the Hermite segment
  EXPECT_NEAR(animator->getFloat("Alpha IK Hand Right"), 0.5f, 1e-4f);
  world.stepFrames(4, kDt);
  EXPECT_NEAR(animator->getFloat("Alpha IK Hand Right"), 0.f, 1e-5f);
  // Fading to a state without the curve blends the parameter back to its default.
  animator->crossFadeInFixedTime("Idle", 0.25f);
  // Two of the four fade frames: half of the curve's 0 and half of the default 1 give 0.5.
  world.stepFrames(2, kDt);
  EXPECT_NEAR(animator->getFloat("Alpha IK Hand Right"), 0.5f, 1e-4f);
}

class AnimEventTest : public AnimTest {
 protected:
  // Clip events are matched by component type and registered name, so the type is registered
  // first, then each method, and the probe is added last, on the same object as the animator.
  void SetUp() override {
    AnimTest::SetUp();
    world.registry().component<EventProbe>("EventProbe");
    anim::registerEvent<EventProbe>("Tick", &EventProbe::Tick);
    anim::registerEvent<EventProbe>("Late", &EventProbe::Late);
    anim::registerEvent<EventProbe>("Label", &EventProbe::Label);
    anim::registerEvent<EventProbe>("Boom", &EventProbe::Boom);
    probe = &rig->addComponent<EventProbe>();
  }

  // The clip has no tracks, as only its events matter. Each event carries both 7 and "arg"; the
  // signature of the receiving method decides which of them is handed over.
  AnimationClip* loopWithEvents(std::vector<std::pair<float, std::string>> events, bool loop = true) {
    auto c = std::make_unique<AnimationClip>();
    c->name = "Loop";
    c->length = 1;
    c->loop = loop;
    for (auto& [t, n] : events) {
      ClipEvent e;
      e.time = t;
      e.name = n;
      e.intArg = 7;
      e.stringArg = "arg";
      c->events.push_back(e);
    }
    return keep(std::move(c));
  }

  EventProbe* probe = nullptr;
};

TEST_F(AnimEventTest, EventsFireOncePerLoopIncludingFramesThatStraddleTheLoopPoint) {
  animator->setController(make({}, {layer("Base", {state("Loop", loopWithEvents({{0.f, "Tick"}, {31.f / 32, "Late"}}))})}));
  // Frames of 3/32 s: the eleventh covers (30/32, 33/32], with "Late" before the loop point and "Tick" after.
  world.stepFrames(10, 3.f / 32);
  // Ten frames end at 30/32, one step before Late at 31/32.
  EXPECT_EQ(probe->ticks, 1);   // the start of the state counts
  EXPECT_TRUE(probe->lateArgs.empty());
  world.step(3.f / 32);
  EXPECT_EQ(probe->ticks, 2);
  EXPECT_EQ(probe->lateArgs, std::vector<int>{7});
  // 32 frames of 3/32 s make 3 s. Tick has fired at 0, 1, 2 and 3, since a frame includes its end
  // point, and Late once in each of the three loops.
  world.stepFrames(21, 3.f / 32);   // to 3 s exactly
  EXPECT_EQ(probe->ticks, 4);
  EXPECT_EQ(probe->lateArgs.size(), 3u);

  // A frame longer than several loops fires each loop's events.
  probe->ticks = 0;
  // Restarts the state so that the event at time 0 counts again.
  animator->play("Loop");
  animator->speed = 40;   // 2.5 loops a frame
  // Four frames of 2.5 loops make 10 loops, so Tick fires at 0 to 10: eleven times.
  world.stepFrames(4, kDt);
  EXPECT_EQ(probe->ticks, 11);
}

TEST_F(AnimEventTest, EventsReachLiveReceiversOnlyAndSurviveThrowingOnes) {
  // The order of the times matters: Boom throws at 0.5, and Tick at 0.75 shows that delivery goes
  // on. Unheard was never registered, so it has no receiver.
  animator->setController(make({}, {layer("Base", {state("Loop", loopWithEvents({{0.25f, "Label"}, {0.5f, "Boom"},
                                                                                 {0.75f, "Tick"}, {0.8f, "Unheard"}},
                                                                                false))})}));
  // A second receiver on the same object, disabled before the first step: it must get nothing
  // while the first one gets the events.
  auto& second = rig->addComponent<EventProbe>();
  second.setEnabled(false);
  world.stepFrames(16, kDt);
  EXPECT_EQ(probe->labels, std::vector<std::string>{"arg"});
  EXPECT_EQ(probe->ticks, 1);   // after the receiver that threw
  EXPECT_EQ(second.ticks, 0);
  EXPECT_TRUE(world.log().contains(log::Level::Error, "boom"));
  EXPECT_EQ(world.log().countContaining("'Unheard' has no receiver"), 1u);
  // A clip that does not loop fires nothing once it has ended.
  world.stepFrames(16, kDt);
  EXPECT_EQ(probe->ticks, 1);
}

// ---------------- root motion ----------------

TEST_F(AnimTest, RootMotionIsMeasuredInWorldSpaceButNeverApplied) {
  auto c = std::make_unique<AnimationClip>();
  c->name = "Walk";
  c->length = 1;
  c->loop = true;
  // The empty bone name makes this the root track: 2 units along the rig's own Z in each loop.
  c->tracks.push_back(track("", {vkey(0, {0, 0, 0}), vkey(1, {0, 0, 2})}));
  auto* walk = keep(std::move(c));
  c = std::make_unique<AnimationClip>();
  c->name = "Turn";
  c->length = 1;
  c->tracks.push_back(track("", {}, {rkey(0, {0, 0, 0}), rkey(1, {0, 90, 0})}));
  auto* turn = keep(std::move(c));
  animator->setController(make({}, {layer("Base", {state("Walk", walk), state("Turn", turn)})}));
  // Placed away from the origin and turned, so that a delta in local space, or a root position
  // that leaves out the rig's own, would fail the checks.
  rig->transform().setPosition({1, 0, 1});
  rig->transform().setRotation(fromEulerDeg({0, 90, 0}));   // forward is +X

  for (int i = 0; i < 12; ++i) {   // frames of 3/32 s, one of them across the loop point
    world.step(3.f / 32);
    // The delta is that of the last frame: 2 x 3/32 = 0.1875 along world X. It must be the same in
    // the frame that crosses the loop point, where the raw track jumps from 2 back to 0.
    const vec3 d = animator->deltaPosition();
    EXPECT_NEAR(d.x, 2.f * 3.f / 32, 1e-4f) << "frame " << i;
    EXPECT_NEAR(d.z, 0.f, 1e-4f);
    // The rig's unmoved position plus one frame's delta. It does not add up over the frames,
    // because moving the object is left to whoever reads these values.
    EXPECT_NEAR(animator->rootPosition().x, 1.f + d.x, 1e-4f);
  }
  EXPECT_EQ(rig->transform().position(), vec3(1, 0, 1));

  animator->play("Turn");
  // Two frames, yet the turn expected is that of one: 90/16 = 5.625 degrees. The delta covers the
  // last frame and not the time since the clip began.
  world.stepFrames(2, kDt);
  EXPECT_NEAR(angleDeg(animator->deltaRotation() * vec3(0, 0, 1), vec3(0, 0, 1)), 90.f / 16, 1e-2f);
  const vec3 f = animator->rootRotation() * vec3(0, 0, 1);
  EXPECT_NEAR(angleDeg(f, vec3(1, 0, 0)), 90.f / 16, 1e-2f);
  EXPECT_LT(f.z, 0.f);   // turned on past +X, towards -Z
  EXPECT_NEAR(angleDeg(rig->transform().forward(), vec3(1, 0, 0)), 0.f, 1e-3f);
  world.stepFrames(20, kDt);   // past the end of a clip that does not loop: no more turn
  EXPECT_NEAR(angleDeg(animator->deltaRotation() * vec3(0, 0, 1), vec3(0, 0, 1)), 0.f, 1e-3f);
}

// ---------------- pausing, disabling, resetting, tracing ----------------

TEST_F(AnimTest, PausedAndDisabledAnimatorsHoldTheirPose) {
  // x moves by 1 per frame, so it shows how much time the animator has counted.
  auto* s = slide("Slide", 1, true, 0, 16);
  animator->setController(make({}, {layer("Base", {state("Slide", s)})}));
  world.stepFrames(4, kDt);
  EXPECT_NEAR(boneX(), 4.f, 1e-4f);
  // With the time scale at 0 the frames still run but no game time passes, so neither the play
  // time nor the pose may move.
  world.engine().setScale(0);
  world.stepFrames(3, kDt);
  EXPECT_NEAR(boneX(), 4.f, 1e-4f);
  EXPECT_NEAR(animator->currentState(0).normalizedTime, 0.25f, 1e-6f);
  world.engine().setScale(1);

  animator->setEnabled(false);
  // Moved by hand to show that a disabled animator does not write the bone.
  bone->setLocalPosition({-1, 0, 0});
  world.stepFrames(3, kDt);
  EXPECT_FLOAT_EQ(boneX(), -1.f);
  animator->setEnabled(true);
  // The play time stood still while disabled: 4/16 plus this one frame is 5/16, so x = 5.
  world.step(kDt);
  EXPECT_NEAR(boneX(), 5.f, 1e-4f);   // resumed where it stopped
}

TEST_F(AnimTest, ResetToDefaultsRestoresStatesParametersAndRestPose) {
  // Moved before the controller is set, so that the rest pose to be restored can be told from both
  // the origin and the pose of either clip.
  bone->setLocalPosition({0, 3, 0});
  auto* idle = slide("Idle", 1, true, 0, 0);
  auto* run = slide("Run", 1, true, 8, 8);
  animator->setController(make({param("Speed", ParameterType::Float, 0.5f), param("Hit", ParameterType::Trigger)},
                               {layer("Base", {state("Idle", idle), state("Run", run)})}));
  animator->play("Run");
  animator->setFloat("Speed", 4);
  animator->setTrigger("Hit");
  world.step(kDt);
  // The clip writes the whole vector, so the 3 in y is replaced by 0 and does not survive next to
  // the animated x.
  expectNear(bone->localPosition(), vec3(8, 0, 0), 1e-6f);
  // Takes effect at once: the checks that follow read the pose, the parameters, the trigger and
  // the state without another step.
  animator->resetToDefaults();
  EXPECT_EQ(bone->localPosition(), vec3(0, 3, 0));
  EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 0.5f);
  EXPECT_FALSE(animator->getBool("Hit"));
  EXPECT_TRUE(animator->currentState(0).isName("Idle"));
}

TEST_F(AnimTest, TraceRecordsRequestsWritesAndTransitions) {
  auto* idle = slide("Idle", 1, true, 0, 0);
  auto* go = slide("Go", 1, true, 0, 0);
  animator->setController(make({param("Speed", ParameterType::Float), param("Go", ParameterType::Trigger)},
                               {layer("Base", {state("Idle", idle), state("Go", go)},
                                      {transition("Idle", "Go", {cond("Go", ConditionMode::If)}, 0.1f)})}));
  animator->setFloat("Speed", 1);   // not traced yet
  animator->setTracing(true);
  using K = AnimatorTrace::Kind;
  // The one SetFloat the trace should count, as the write above came before tracing was on. A
  // damped write is recorded like a plain one.
  animator->setFloat("Speed", 2, 0.1f, kDt);
  animator->crossFadeInFixedTime("Go", 0.2f, 0);
  // Drops the fade to Go that was just requested, so that the layer is in Idle when the step
  // evaluates the trigger and its transition can fire.
  animator->play("Idle", 0);
  animator->setTrigger("Go");
  world.step(kDt);
  const AnimatorTrace& t = animator->trace();
  EXPECT_EQ(t.count(K::SetFloat, "Speed"), 1);
  // last() gives null when nothing matches, so this has to be an ASSERT before the entry is read.
  // For a cross-fade or a transition the name is the target state and the value is the duration.
  ASSERT_NE(t.last(K::CrossFade, "Go"), nullptr);
  EXPECT_FLOAT_EQ(t.last(K::CrossFade, "Go")->value, 0.2f);
  EXPECT_EQ(t.count(K::Play, "Idle"), 1);
  EXPECT_EQ(t.count(K::SetTrigger, "Go"), 1);
  ASSERT_NE(t.last(K::Transition), nullptr);
  EXPECT_EQ(t.last(K::Transition)->name, "Go");
  EXPECT_FLOAT_EQ(t.last(K::Transition)->value, 0.1f);
}

// ---------------- data ----------------

TEST_F(AnimTest, ClipsAndControllersLoadFromJsonAndReportBadEntries) {
  LoadReport r;
  auto clip = anim::clipFromJson(nlohmann::json::parse(R"({"type": "AnimationClip", "fields": {
      "length": 2, "loop": true,
      "tracks": [
        {"bone": "Bone", "rotation": [{"time": 0.5, "quat": [0, 0.70710678, 0, 0.70710678]}, {"time": 0, "euler": [0, 0, 0]}]},
        {"bone": "Bone", "position": [{"time": 1, "value": [1, 1, 1]}]}],
      "events": [{"time": 3, "name": "Late"}, {"time": 0.25, "name": "Early"}]}})"), r);
  EXPECT_TRUE(clip->loop);
  ASSERT_EQ(clip->tracks.size(), 1u);   // the second track of the same bone is dropped
  // The keys are listed with 0.5 before 0, so the sample is right only once they have been sorted.
  // The quaternion, in x, y, z, w order, is 90 degrees about Y, which gives 45 half-way.
  const quat mid = AnimationClip::sampleRotation(clip->tracks[0].rotation, 0.25f, kIdentityQuat);
  EXPECT_NEAR(angleDeg(mid * vec3(0, 0, 1), vec3(0, 0, 1)), 45.f, 1e-3f);
  ASSERT_EQ(clip->events.size(), 2u);
  // Events are sorted by time too: Early was listed second.
  EXPECT_EQ(clip->events[0].name, "Early");
  EXPECT_FLOAT_EQ(clip->events[1].time, 2.f);   // clamped into the clip
  EXPECT_FALSE(r.hasErrors());
  // The dropped track and the clamped event, both warnings.
  EXPECT_EQ(r.problems().size(), 2u) << lines(r);
  // Without a length, the latest key decides it.
  LoadReport r2;
  auto keyed = anim::clipFromJson(nlohmann::json::parse(R"({"fields": {"tracks": [
      {"bone": "B", "scale": [{"time": 1.5, "value": [2, 2, 2]}]}]}})"), r2);
  EXPECT_FLOAT_EQ(keyed->length, 1.5f);
  EXPECT_EQ(keyed->clipName(), "");

  LoadReport rc;
  auto ctrl = anim::controllerFromJson(nlohmann::json::parse(R"({"type": "AnimatorController", "fields": {
      "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Aim", "type": "Bool"}, {"name": "Jump", "type": "Trigger"}],
      "layers": [{"name": "Base Layer", "defaultState": "Idle",
        "states": [{"name": "Run"}, {"name": "Idle", "loop": "Once"}],
        "transitions": [
          {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}]},
          {"from": "Any State", "to": "Idle", "conditions": [{"parameter": "Jump", "mode": "If"}]},
          {"from": "Idle", "to": "Fly", "conditions": [{"parameter": "Aim", "mode": "If"}]},
          {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Aim", "mode": "Greater"}]},
          {"from": "Run", "to": "Idle"}]}]}})"), rc);
  ASSERT_EQ(ctrl->layers.size(), 1u);
  const AnimatorLayer& L = ctrl->layers[0];
  // defaultState names Idle, the second state in the list, so the first one is not the start here.
  EXPECT_EQ(L.defaultIndex, 1);
  EXPECT_EQ(L.states[1].loop, StateLoop::Once);
  // Five are listed and three are dropped: the one to Fly, the one that compares a bool with
  // Greater, and the one from Run with neither a condition nor an exit time.
  ASSERT_EQ(L.transitions.size(), 2u);
  EXPECT_EQ(L.transitions[0].fromState, AnimatorTransition::kAnyState);   // "Any State" goes first
  EXPECT_EQ(rc.errorCount(), 2u);      // unknown state, and a mode that does not suit a bool
  EXPECT_TRUE(rc.hasErrors());
  EXPECT_EQ(rc.problems().size(), 3u) << lines(rc);   // and the transition that could never fire
}

TEST_F(AnimTest, OverrideSwapsClipsByNameThroughTheAssetStore) {
  auto* walk = slide("walk", 1, true, 1, 1);
  auto* limp = slide("limp", 1, true, 2, 2);
  // Copies go into the asset store because the JSON below refers to clips by asset id and cannot
  // reach the ones the fixture owns.
  addOrFind("anim/test_override/walk", std::make_unique<AnimationClip>(*walk));
  addOrFind("anim/test_override/limp", std::make_unique<AnimationClip>(*limp));
  LoadReport rb;
  auto base = anim::controllerFromJson(nlohmann::json::parse(R"({"type": "AnimatorController", "fields": {
      "layers": [{"states": [{"name": "Move", "clip": {"asset": "anim/test_override/walk"}}]}]}})"), rb);
  ASSERT_TRUE(base->layers[0].states[0].clip) << lines(rb);
  addOrFind("anim/test_override/base", std::move(base));

  auto ov = std::make_unique<AnimatorOverride>();
  LoadReport r;
  // Reading and validate() share one report, so the single problem expected below is the total of
  // both.
  ReadContext ctx(r);
  FieldSet::of<AnimatorOverride>().read(ov.get(), nlohmann::json::parse(R"({"base": {"asset": "anim/test_override/base"},
      "overrides": [{"original": "walk", "clip": {"asset": "anim/test_override/limp"}}, {"original": "jog", "clip": null}]})"), ctx);
  ov->validate(r);
  EXPECT_FALSE(r.hasErrors()) << lines(r);
  EXPECT_EQ(r.problems().size(), 1u) << lines(r);   // "jog" matches nothing
  animator->setController(ov.get());
  world.step(kDt);
  // The override matches the clip's name, walk, and not the state's name, Move. The state now
  // plays limp, which holds x at 2 instead of 1.
  EXPECT_FLOAT_EQ(boneX(), 2.f);
  ASSERT_EQ(animator->clips().size(), 1u);
  EXPECT_EQ(animator->clips()[0].name, "limp");
}

TEST_F(AnimTest, GltfAnimationsBecomeTracksInOurHandedness) {
  if (!anim::gltfSupported()) GTEST_SKIP() << "built without tinygltf";
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("holdout_anim_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Times 0 and 1; the arm moves and turns 90 degrees about +Y (glTF's frame); the hips step forward.
  const float s = std::sqrt(0.5f);
  // 22 floats, 88 bytes, in the order of the buffer views: two times at byte 0, two arm positions
  // at 8, two arm rotations as x, y, z, w at 32, and two hip positions at 64. A change here needs
  // the offsets and lengths in the JSON changed with it.
  const float data[] = {0, 1, 1, 2, 3, 4, 5, 6, 0, 0, 0, 1, 0, s, 0, s, 0, 0, 0, 0, 0, 2};
  {
    // The inner block closes the file, which writes it out before the importer opens it.
    std::ofstream bin(dir / "walk.bin", std::ios::binary);
    bin.write(reinterpret_cast<const char*>(data), sizeof data);
  }
  {
    std::ofstream gltf(dir / "walk.gltf");
    gltf << R"({"asset": {"version": "2.0"},
      "nodes": [{"name": "Hips", "children": [1]}, {"name": "Arm"}],
      "buffers": [{"uri": "walk.bin", "byteLength": 88}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 8}, {"buffer": 0, "byteOffset": 8, "byteLength": 24},
                      {"buffer": 0, "byteOffset": 32, "byteLength": 32}, {"buffer": 0, "byteOffset": 64, "byteLength": 24}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
                    {"bufferView": 1, "componentType": 5126, "count": 2, "type": "VEC3"},
                    {"bufferView": 2, "componentType": 5126, "count": 2, "type": "VEC4"},
                    {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC3"}],
      "animations": [{"name": "Walk",
        "samplers": [{"input": 0, "output": 1}, {"input": 0, "output": 2}, {"input": 0, "output": 3, "interpolation": "STEP"}],
        "channels": [{"sampler": 0, "target": {"node": 1, "path": "translation"}},
                     {"sampler": 1, "target": {"node": 1, "path": "rotation"}},
                     {"sampler": 2, "target": {"node": 0, "path": "translation"}}]}]})";
  }
  // Through a clip asset that names the file, as data would.
  const auto oldRoot = assets().root();
  // The source in the clip asset is a plain file name, so it is looked up from the asset root. The
  // root is restored before the first ASSERT, as an ASSERT that fails leaves the test and would
  // skip the restoring.
  assets().setRoot(dir);
  LoadReport r;
  auto clip = anim::clipFromJson(nlohmann::json::parse(R"({"type": "AnimationClip", "fields": {
      "source": "walk.gltf", "rootBone": "Hips", "loop": true, "events": [{"time": 0.5, "name": "Step"}]}})"), r);
  LoadReport missing;
  anim::GltfImportOptions opts;
  opts.animation = "Run";
  AnimationClip none;
  // The file exists but has no animation called Run. This and the file that does not exist below
  // are the two errors expected in the report; listing the names adds none.
  EXPECT_FALSE(anim::importGltfAnimation(dir / "walk.gltf", opts, none, missing));
  EXPECT_EQ(anim::gltfAnimationNames(dir / "walk.gltf", missing), std::vector<std::string>{"Walk"});
  EXPECT_FALSE(anim::importGltfAnimation(dir / "nope.glb", {}, none, missing));
  assets().setRoot(oldRoot);
  std::filesystem::remove_all(dir);

  EXPECT_TRUE(r.problems().empty()) << lines(r);
  EXPECT_EQ(missing.errorCount(), 2u) << lines(missing);
  EXPECT_FLOAT_EQ(clip->length, 1.f);
  ASSERT_EQ(clip->tracks.size(), 2u);
  ASSERT_GE(clip->rootTrack(), 0);
  const BoneTrack& root = clip->tracks[static_cast<std::size_t>(clip->rootTrack())];
  // Two keys in the file become three, as an extra key just before the second keeps the value
  // level under linear sampling.
  EXPECT_EQ(root.position.size(), 3u);   // the step holds its first value up to the second key
  // The 9 passed in differs from the expected 0, so a result that fell back on it would be
  // noticed.
  expectNear(AnimationClip::sampleVector(root.position, 0.99f, vec3(9)), vec3(0, 0, 0), 1e-6f);
  // There are exactly two tracks, so the one that is not the root has index 1 minus the root's.
  const BoneTrack& a = clip->tracks[static_cast<std::size_t>(1 - clip->rootTrack())];
  EXPECT_EQ(a.bone, "Arm");
  // The file has (1, 2, 3): the change of handedness negates x and leaves y and z.
  expectNear(AnimationClip::sampleVector(a.position, 0, vec3(0)), vec3(-1, 2, 3), 1e-6f);
  // glTF's +Z turning to its +X is our +Z turning to -X.
  expectNear(AnimationClip::sampleRotation(a.rotation, 1, kIdentityQuat) * vec3(0, 0, 1), vec3(-1, 0, 0), 1e-5f);
  ASSERT_EQ(clip->events.size(), 1u);
}

// ---------------- two-bone IK ----------------

class TwoBoneIKTest : public ::testing::Test {
 protected:
  // No animator here, as the solver works on the transforms directly. The chain starts with the
  // shoulder at (0, 1, 0), the elbow at (0, 2, 0) and the tip at (1, 2, 0), and the numbers in the
  // tests are worked out from these.
  void SetUp() override {
    upper = &createObject("Upper").transform();
    mid = &createObject("Mid").transform();
    tip = &createObject("Tip").transform();
    mid->setParent(upper, false);
    tip->setParent(mid, false);
    upper->setPosition({0, 1, 0});
    mid->setLocalPosition({0, 1, 0});   // upper arm 1 long, pointing up
    tip->setLocalPosition({1, 0, 0});   // forearm 1 long, bent 90 degrees towards +X
  }
  eng::testing::TestWorld world;
  Transform* upper = nullptr;
  Transform* mid = nullptr;
  Transform* tip = nullptr;
};

TEST_F(TwoBoneIKTest, ReachesReachableTargetsAndStretchesTowardOthers) {
  struct Case {
    vec3 target;
    vec3 expected;
  };
  // The reach is the sum of the bone lengths, 1 + 1 = 2. The first two targets are about 1.33 and
  // 1.27 from the shoulder, the third is 5 away.
  const Case cases[] = {
      {{0.5f, 2.2f, 0.3f}, {0.5f, 2.2f, 0.3f}},
      {{-1.2f, 1.1f, 0.4f}, {-1.2f, 1.1f, 0.4f}},
      {{5, 1, 0}, {2, 1, 0}},   // out of reach: the arm points straight at it, 2 long from the shoulder
  };
  for (const Case& c : cases) {
    // The solver leaves the joints turned, so each case begins again from the same bend.
    upper->setLocalRotation(kIdentityQuat);
    mid->setLocalRotation(kIdentityQuat);
    TwoBoneIKGoal g;
    g.position = c.target;
    solveTwoBoneIK(*upper, *mid, *tip, g);
    expectNear(tip->position(), c.expected, 1e-4f);
    EXPECT_NEAR(glm::length(mid->position() - upper->position()), 1.f, 1e-5f);   // bones keep their length
    EXPECT_NEAR(glm::length(tip->position() - mid->position()), 1.f, 1e-5f);
  }
}

TEST_F(TwoBoneIKTest, WeightZeroLeavesThePoseAndHalfWeightGoesHalfWay) {
  const vec3 m0 = mid->position(), t0 = tip->position();
  const quat tr0 = tip->rotation();
  // The rotation and the pole also differ from the present pose, so that weight 0 is shown to
  // switch off all three and not just the position.
  solveTwoBoneIK(*upper, *mid, *tip, vec3(0, 2.5f, 0), quat(fromEulerDeg({0, 0, 90})), vec3(0, 0, 3), 0.f);
  expectNear(mid->position(), m0, 1e-6f);
  expectNear(tip->position(), t0, 1e-6f);
  // q and -q are the same rotation, so the absolute value of the dot product is what has to be 1.
  EXPECT_NEAR(std::fabs(glm::dot(tip->rotation(), tr0)), 1.f, 1e-6f);

  TwoBoneIKGoal g;
  // This goal is out of reach, about 2.24 from the shoulder. The point half-way from the tip, (1,
  // 2.5, 0), is 1.8 away, and the tip must land exactly there: the weight moves the target before
  // the solve instead of mixing the solved pose with the old one.
  g.position = vec3(1, 3, 0);
  g.positionWeight = 0.5f;
  solveTwoBoneIK(*upper, *mid, *tip, g);
  expectNear(tip->position(), (t0 + g.position) * 0.5f, 1e-4f);
}

TEST_F(TwoBoneIKTest, PoleTurnsTheElbowAndRotationTargetTurnsTheTip) {
  const quat want = fromEulerDeg({0, 45, 0});
  // The target is 1.5 straight above the shoulder, so the elbow sits 0.75 up and sqrt(1 - 0.75 x
  // 0.75) = 0.66 to the side. The pole lies towards +Z and decides which side, turning the bend
  // out of the X plane it started in.
  solveTwoBoneIK(*upper, *mid, *tip, vec3(0, 2.5f, 0), want, vec3(0, 1.5f, 3), 1.f);
  expectNear(tip->position(), vec3(0, 2.5f, 0), 1e-4f);
  EXPECT_GT(mid->position().z, 0.5f);   // the elbow points at the pole
  EXPECT_NEAR(mid->position().x, 0.f, 1e-3f);
  EXPECT_NEAR(std::fabs(glm::dot(tip->rotation(), want)), 1.f, 1e-5f);
}

TEST_F(TwoBoneIKTest, DegenerateChainsStayFinite) {
  // A straight arm with no pole bends about the axis from the goal direction.
  tip->setLocalPosition({0, 1, 0});
  // With both bones in one line the pose itself gives no plane to bend in. The goal is 1.41 from
  // the shoulder, so the arm does have to bend.
  TwoBoneIKGoal g;
  g.position = vec3(1, 2, 0);
  solveTwoBoneIK(*upper, *mid, *tip, g);
  expectNear(tip->position(), g.position, 1e-4f);
  // Zero-length bones: nothing to bend, and nothing turns non-finite.
  mid->setLocalPosition({0, 0, 0});
  tip->setLocalPosition({0, 0, 0});
  // The shoulder, elbow and tip now share one point, so neither a direction nor an angle can be
  // had by dividing by a bone length.
  g.position = vec3(3, 3, 3);
  solveTwoBoneIK(*upper, *mid, *tip, g);
  EXPECT_TRUE(isFinite(tip->position()));
  EXPECT_TRUE(isFinite(upper->rotation()));
  // Not a chain: refused with one warning.
  solveTwoBoneIK(*tip, *mid, *upper, g);
  EXPECT_EQ(world.log().countContaining("do not form a chain"), 1u);
}

}  // namespace
