// Eases and the tween registry: timing, delays, time bases, kills, loops and owner lifetime.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/curve.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

using namespace eng;

namespace {

// Checks the ease functions directly, and the tween registry by stepping a real engine frame by
// frame. The registry tests share a fixture that installs the registry, creates one owner object
// and collects log lines. A test starts a tween whose callbacks write to its locals, runs a number
// of frames, then compares those locals, the transform or the handle with hand-computed values.
// Frames default to 1/60 s, so 60 of them make one second and a one-second linear tween gains 1/60
// of its range per frame.
constexpr double kFrame = 1.0 / 60.0;

// ---------------- eases ----------------

TEST(Ease, StableValues) {
  // Pins the enumerators to their integers, so inserting or reordering one fails here. Curve is
  // the last at 35, which makes the count 36.
  EXPECT_EQ(static_cast<int>(Ease::NotUsed), 0);
  EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
  EXPECT_EQ(static_cast<int>(Ease::InQuad), 2);
  EXPECT_EQ(static_cast<int>(Ease::InOutSine), 16);
  EXPECT_EQ(static_cast<int>(Ease::InOutElastic), 31);
  EXPECT_EQ(static_cast<int>(Ease::Curve), 35);
  EXPECT_EQ(kEaseCount, 36);
}

// Every ease lands exactly on its ends and has no jump next to them.
TEST(Ease, EndPointsAndContinuityForEveryEase) {
  // The range includes NotUsed and Curve. Curve gets no curve pointer here, so it is its linear
  // fallback that meets these end points.
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(easeName(e)));
    // Offset eases return to where they began, so their end value is 0 instead of 1.
    const float end = isOffsetEase(e) ? 0.f : 1.f;
    EXPECT_EQ(evaluateEase(e, 0.f), 0.f);
    EXPECT_EQ(evaluateEase(e, 1.f), end);
    // A step of 1e-4 from either end may move the value by at most 0.03, which catches an ease
    // whose formula misses its end and is merely pinned there.
    EXPECT_NEAR(evaluateEase(e, 1e-4f), 0.f, 0.03f);
    EXPECT_NEAR(evaluateEase(e, 1.f - 1e-4f), end, 0.03f);
    // Out of range and NaN progress clamp to the ends.
    EXPECT_EQ(evaluateEase(e, -2.f), 0.f);
    EXPECT_EQ(evaluateEase(e, 5.f), end);
    // NaN goes to the start, also for eases that end at 1.
    EXPECT_EQ(evaluateEase(e, std::nanf("")), 0.f);
    // Names round-trip, case-insensitively.
    EXPECT_EQ(easeFromName(easeName(e)), e);
    EXPECT_EQ(easeFromValue(i), e);
  }
  EXPECT_EQ(easeFromName("outquad"), Ease::OutQuad);
  EXPECT_EQ(easeFromName("Wobble"), std::nullopt);
  EXPECT_EQ(easeFromValue(-1), std::nullopt);
  // The count itself is one past the last valid value, so it is rejected just like -1.
  EXPECT_EQ(easeFromValue(kEaseCount), std::nullopt);
  EXPECT_EQ(easeName(static_cast<Ease>(99)), "");
}

TEST(Ease, ShapesInBetween) {
  EXPECT_FLOAT_EQ(evaluateEase(Ease::Linear, 0.25f), 0.25f);
  // InQuad is t squared, 0.5 * 0.5 = 0.25; OutQuad mirrors it, 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(evaluateEase(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(evaluateEase(Ease::OutQuad, 0.5f), 0.75f);
  // Both the NotUsed marker and a value outside the enum behave as the default ease rather than
  // failing.
  EXPECT_FLOAT_EQ(evaluateEase(Ease::NotUsed, 0.3f), evaluateEase(kDefaultEase, 0.3f));
  EXPECT_FLOAT_EQ(evaluateEase(static_cast<Ease>(99), 0.3f), evaluateEase(kDefaultEase, 0.3f));
  EXPECT_LT(evaluateEase(Ease::InBack, 0.2f), 0.f);
  EXPECT_GT(evaluateEase(Ease::OutBack, 0.8f), 1.f);

  float springMax = 0, punchMax = 0, shakeMin = 0, shakeMax = 0;
  // Samples 0.001 to 0.999 and leaves out the ends, which have their own test. The extremes start
  // at 0, so a shake that stayed on one side would leave the other bound at 0 and fail.
  for (int i = 1; i < 1000; ++i) {
    const float t = static_cast<float>(i) / 1000.f;
    springMax = std::max(springMax, evaluateEase(Ease::Spring, t));
    punchMax = std::max(punchMax, evaluateEase(Ease::Punch, t));
    shakeMin = std::min(shakeMin, evaluateEase(Ease::Shake, t));
    shakeMax = std::max(shakeMax, evaluateEase(Ease::Shake, t));
  }
  EXPECT_GT(springMax, 1.05f);   // overshoots, then settles on 1
  EXPECT_NEAR(punchMax, 1.f, 0.05f);
  EXPECT_LT(shakeMin, -0.3f);
  EXPECT_GT(shakeMax, 0.3f);
}

TEST(Ease, CurveEvaluatesTheCurveOrFallsBackToLinear) {
  const AnimationCurve flat = AnimationCurve::constant(0.3f);
  EXPECT_FLOAT_EQ(evaluateEase(Ease::Curve, 0.5f, &flat), 0.3f);
  EXPECT_FLOAT_EQ(evaluateEase(Ease::Curve, 1.f, &flat), 0.3f);   // the designer's values, not pinned
  // With no curve given, progress passes through unchanged.
  EXPECT_FLOAT_EQ(evaluateEase(Ease::Curve, 0.4f), 0.4f);
}

// ---------------- registry ----------------

class TweenTest : public ::testing::Test {
 protected:
  TweenTest() {
    log::resetOnce();
    // The sink receives a view, so the text is copied to outlast the call. The lambda holds this,
    // which ties the sink to the fixture's lifetime.
    sink_ = log::addSink([this](log::Level l, std::string_view s) { lines.emplace_back(l, std::string(s)); });
    installTweens(engine);
  }
  // This body runs before the members are destroyed. Without the removal, anything logged while
  // the engine is torn down would be appended to lines, which is destroyed before the engine.
  ~TweenTest() override { log::removeSink(sink_); }

  void frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  int logged(log::Level level, std::string_view text) const {
    int n = 0;
    // The comparison yields a bool, so each matching line adds 1.
    for (auto& [l, s] : lines) n += l == level && s.find(text) != std::string::npos;
    return n;
  }

  Engine engine{EngineConfig{}};
  // Initialised from engine, so it must stay declared after it.
  GameObject& obj = engine.createObject("Door");
  std::vector<std::pair<log::Level, std::string>> lines;

 private:
  int sink_ = 0;
};

// Makes the value equal elapsed time over duration, which is what the expected numbers in these
// tests assume.
TweenOptions linear() {
  TweenOptions o;
  o.ease = Ease::Linear;
  return o;
}

TEST_F(TweenTest, ValueReachesTargetAtItsDurationAndCompletesOnce) {
  // -1 lies outside the tween's range, so it shows whether an update has arrived at all.
  float v = -1;
  int done = 0;
  TweenOptions o = linear();
  o.onComplete = [&] { ++done; };
  TweenHandle h = tween::value(obj, 0.f, 10.f, 1.f, [&](float x) { v = x; }, std::move(o));
  EXPECT_TRUE(h.alive());
  EXPECT_EQ(tween::count(obj), 1);

  frames(30);
  EXPECT_NEAR(v, 5.f, 1e-3f);
  EXPECT_EQ(done, 0);
  // Frame 59 gives 10 * 59 / 60, about 9.83, so finishing one frame early would be caught.
  frames(29);
  EXPECT_LT(v, 10.f);
  frames(1);
  // Compared exactly: the last update must deliver the target itself, whatever rounding sixty
  // additions of 1/60 leave behind.
  EXPECT_EQ(v, 10.f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(h.alive());
  EXPECT_EQ(tween::count(obj), 0);

  // Puts the marker back, so that any update after completion would show.
  v = -1;
  frames(10);
  EXPECT_EQ(v, -1.f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, DelayWaitsThenCapturesTheStartValue) {
  obj.transform().setLocalPosition({0, 0, 0});
  TweenOptions o = linear();
  o.delay = 0.5f;
  tween::moveLocal(obj.transform(), {10, 0, 0}, 0.5f, std::move(o));
  EXPECT_EQ(tween::count(obj), 1);   // a waiting tween counts

  frames(15);
  EXPECT_EQ(obj.transform().localPosition().x, 0.f);
  obj.transform().setLocalPosition({4, 0, 0});   // moved during the delay: the tween starts from here
  // The first 15 frames use up the 30-frame delay. The other 15 are half of the 0.5 s move, so x
  // is halfway from 4 to 10, which is 7.
  frames(15 + 15);
  EXPECT_NEAR(obj.transform().localPosition().x, 7.f, 1e-3f);
  frames(15);
  EXPECT_EQ(obj.transform().localPosition().x, 10.f);
}

TEST_F(TweenTest, ScaledFreezesAtTimeScaleZeroWhileUnscaledRuns) {
  float scaled = -1, unscaled = -1;
  tween::value(obj, 0.f, 1.f, 1.f, [&](float x) { scaled = x; }, linear());
  TweenOptions o = linear();
  o.time = TimeBase::Unscaled;
  tween::value(obj, 0.f, 1.f, 1.f, [&](float x) { unscaled = x; }, std::move(o));

  time::setScale(0.f);
  frames(30);
  // 0 and not -1: the frozen tween still received updates, with no progress made.
  EXPECT_EQ(scaled, 0.f);
  EXPECT_NEAR(unscaled, 0.5f, 1e-3f);
  time::setScale(1.f);
  frames(15);
  // The scaled tween counts just these 15 frames, 15/60 = 0.25; the unscaled one has had 45, which
  // is 0.75.
  EXPECT_NEAR(scaled, 0.25f, 1e-3f);
  EXPECT_NEAR(unscaled, 0.75f, 1e-3f);
}

TEST_F(TweenTest, KillWithAndWithoutComplete) {
  float a = -1, b = -1;
  int doneA = 0, doneB = 0;
  TweenOptions oa = linear();
  oa.onComplete = [&] { ++doneA; };
  TweenHandle ha = tween::value(obj, 0.f, 1.f, 1.f, [&](float x) { a = x; }, std::move(oa));
  TweenOptions ob = linear();
  ob.onComplete = [&] { ++doneB; };
  TweenHandle hb = tween::value(obj, 0.f, 1.f, 1.f, [&](float x) { b = x; }, std::move(ob));
  frames(6);

  ha.kill();
  hb.kill(true);
  // Six frames of sixty give 0.1. A plain kill leaves the value there and skips onComplete, while
  // kill(true) applies the end value and runs it.
  EXPECT_NEAR(a, 0.1f, 1e-3f);
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(b, 1.f);
  EXPECT_EQ(doneB, 1);
  EXPECT_FALSE(ha.alive());
  EXPECT_FALSE(hb.alive());
  hb.kill(true);   // a second kill does nothing
  // Long enough to pass the time at which both tweens would have ended.
  frames(60);
  EXPECT_NEAR(a, 0.1f, 1e-3f);
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(doneB, 1);
  TweenHandle{}.kill(true);   // an empty handle is harmless

  // Killing with complete from inside its own update, on the frame it would finish anyway: one completion.
  int doneSelf = 0, updatesSelf = 0;
  TweenOptions os;
  os.onComplete = [&] { ++doneSelf; };
  tween::value(obj, 0.f, 1.f, 0.f, [&](float) {
        ++updatesSelf;
        // Completing from here calls this same update once more for the end value, and that nested
        // call reaches killAll again. The tween must already count as finished by then, or the
        // calls would recurse without end.
        tween::killAll(obj, true);
      }, std::move(os));
  frames(3);
  EXPECT_EQ(doneSelf, 1);
  EXPECT_EQ(updatesSelf, 2);   // the pass's update, then the jump to the end inside kill
}

TEST_F(TweenTest, KillCompleteOnAWaitingTweenJumpsFromTheCurrentValue) {
  obj.transform().setLocalScale({1, 1, 1});
  TweenOptions o;
  o.delay = 5.f;
  TweenHandle h = tween::scale(obj.transform(), {3, 3, 3}, 1.f, std::move(o));
  // Two frames into a delay of 300, so no start value has been captured when the kill arrives.
  frames(2);
  h.kill(true);
  EXPECT_EQ(obj.transform().localScale(), vec3(3.f));
}

TEST_F(TweenTest, KillAllFromInsideCallbacks) {
  GameObject& other = engine.createObject("Other");
  int updatesB = 0, doneA = 0, doneB = 0, doneOther = 0;
  float b = -1;
  // A's update kills every tween on obj mid-pass: B, later in the same pass, gets no update.
  TweenOptions oa = linear();
  oa.onComplete = [&] { ++doneA; };
  tween::value(obj, 0.f, 1.f, 1.f, [&](float x) {
        // The threshold sits between frame 12 (0.2) and frame 13 (about 0.217), so rounding cannot
        // shift the frame on which it is crossed.
        if (x > 0.21f) tween::killAll(obj);
      }, std::move(oa));
  TweenOptions ob = linear();
  ob.onComplete = [&] { ++doneB; };
  tween::value(obj, 0.f, 1.f, 1.f, [&](float x) { ++updatesB; b = x; }, std::move(ob));
  TweenOptions oo = linear();
  oo.onComplete = [&] { ++doneOther; };
  // An empty update function is accepted; the tween then serves just as a timer for its
  // completion.
  tween::value(other, 0.f, 1.f, 1.f, {}, std::move(oo));

  frames(13);   // A passes 0.21 on frame 13
  EXPECT_EQ(updatesB, 12);
  EXPECT_EQ(tween::count(obj), 0);
  EXPECT_EQ(tween::count(other), 1);
  frames(60);
  EXPECT_EQ(doneA + doneB, 0);
  EXPECT_EQ(doneOther, 1);

  // A completion that kills all with complete: the others finish once, the caller is not re-run, and a
  // tween created in the callback survives and starts on the next pass.
  int first = 0, second = 0, chained = 0;
  float chainedValue = -1;
  TweenOptions chainedOpts = linear();
  chainedOpts.onComplete = [&] { ++chained; };
  TweenOptions o1 = linear();
  o1.onComplete = [&] {
    ++first;
    tween::killAll(obj, true);
    // Created after killAll, since a tween that already existed would be ended by that call. The
    // options are passed as a copy, so chainedOpts stays intact.
    tween::value(obj, 0.f, 1.f, 1.f, [&](float x) { chainedValue = x; }, chainedOpts);
  };
  tween::value(obj, 0.f, 1.f, 0.1f, {}, std::move(o1));
  TweenOptions o2 = linear();
  o2.onComplete = [&] { ++second; };
  tween::value(obj, 0.f, 1.f, 10.f, [&](float x) { b = x; }, std::move(o2));
  // Six frames are the 0.1 s of the first tween. The second is then at 1% of its 10 s, so b can be
  // 1 just because killAll jumped it to its end.
  frames(6);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(b, 1.f);
  // No update yet: the pass that created the tween does not run it.
  EXPECT_EQ(chainedValue, -1.f);
  EXPECT_EQ(tween::count(obj), 1);
  frames(60);
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(chainedValue, 1.f);
}

TEST_F(TweenTest, Loops) {
  struct Case {
    // 0 and 1 both play one pass, and -1 repeats until killed.
    int loops;
    LoopMode mode;
    std::vector<std::pair<int, float>> samples;   // frame count since creation -> expected value
    int completeFrame;                            // -1: never
  };
  // A pass is 60 frames. PingPong runs odd-numbered passes forwards and even-numbered ones
  // backwards: frame 75 is 15 into the second pass, 1 - 15/60 = 0.75, and frame 615 is 15 into the
  // eleventh, 0.25. So two passes end on 0 and three on 1.
  const std::vector<Case> cases = {
      {0, LoopMode::Restart, {{30, 0.5f}, {60, 1.f}}, 60},
      {1, LoopMode::PingPong, {{30, 0.5f}, {60, 1.f}}, 60},
      {3, LoopMode::Restart, {{75, 0.25f}, {150, 0.5f}, {180, 1.f}}, 180},
      {2, LoopMode::PingPong, {{45, 0.75f}, {75, 0.75f}, {105, 0.25f}, {120, 0.f}}, 120},
      {3, LoopMode::PingPong, {{75, 0.75f}, {150, 0.5f}, {180, 1.f}}, 180},
      {-1, LoopMode::PingPong, {{75, 0.75f}, {615, 0.25f}, {675, 0.75f}}, -1},
      {-1, LoopMode::Restart, {{615, 0.25f}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "loops " << c.loops << (c.mode == LoopMode::PingPong ? " pingpong" : " restart"));
    float v = -1;
    int done = 0, doneAt = -1, frame = 0;
    TweenOptions o = linear();
    o.loops = c.loops;
    o.loop = c.mode;
    o.onComplete = [&] {
      ++done;
      doneAt = frame;
    };
    GameObject& g = engine.createObject("Looper");
    TweenHandle h = tween::value(g, 0.f, 1.f, 1.f, [&](float x) { v = x; }, std::move(o));
    for (auto [at, expected] : c.samples) {
      while (frame < at) {
        // Counted before the frame runs, so that onComplete records the number of the frame it
        // fires in.
        ++frame;
        frames(1);
      }
      EXPECT_NEAR(v, expected, 1e-3f) << "at frame " << at;
    }
    // Goes past the expected end, so a second completion would raise done to 2.
    frames(60);
    EXPECT_EQ(done, c.completeFrame < 0 ? 0 : 1);
    EXPECT_EQ(doneAt, c.completeFrame);
    EXPECT_EQ(h.alive(), c.completeFrame < 0);
    // An endless tween would otherwise keep running in the next case and write through references
    // to this iteration's locals, which are gone by then.
    h.kill();
  }
}

TEST_F(TweenTest, OwnerDestroyedStopsItsTweensButInactiveKeepsThemRunning) {
  GameObject& doomed = engine.createObject("Doomed");
  int updates = 0, done = 0;
  TweenOptions o = linear();
  o.onComplete = [&] { ++done; };
  TweenHandle h = tween::value(doomed, 0.f, 1.f, 1.f, [&](float) { ++updates; }, std::move(o));
  float sleepy = -1;
  tween::value(obj, 0.f, 1.f, 1.f, [&](float x) { sleepy = x; }, linear());
  obj.setActive(false);

  frames(10);
  EXPECT_EQ(updates, 10);
  engine.destroy(doomed);   // marked now: no update even before it is freed at the end of the frame
  EXPECT_FALSE(h.alive());
  // The reference is still usable here because the object is freed at the end of a frame; after
  // the next frames call it must not be touched.
  EXPECT_EQ(tween::count(doomed), 0);
  frames(60);
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(sleepy, 1.f);   // inactive, not destroyed: ran to the end
}

TEST_F(TweenTest, TransformTweens) {
  GameObject& parent = engine.createObject("Parent");
  parent.transform().setPosition({100, 0, 0});
  obj.transform().setParent(&parent.transform(), false);
  obj.transform().setLocalPosition({1, 2, 3});

  tween::move(obj.transform(), {110, 0, 0}, 1.f, linear());
  frames(60);
  EXPECT_NEAR(obj.transform().position().x, 110.f, 1e-3f);
  // The target is in world space: 110 minus the parent's 100 leaves a local x of 10.
  EXPECT_NEAR(obj.transform().localPosition().x, 10.f, 1e-3f);

  obj.transform().setLocalPosition({1, 2, 3});
  tween::moveLocalY(obj.transform(), 7.f, 1.f, linear());
  frames(60);
  // Just y is driven; x and z keep what was set before.
  EXPECT_EQ(obj.transform().localPosition(), vec3(1, 7, 3));

  // 0 -> 360 about Y is a full turn, not no motion: a quarter in it faces +X, halfway backwards.
  obj.transform().setLocalEulerAngles({0, 0, 0});
  tween::rotateLocal(obj.transform(), {0, 360, 0}, 1.f, linear());
  // 15 of 60 frames turn 90 degrees.
  frames(15);
  EXPECT_NEAR(obj.transform().forward().x, 1.f, 1e-3f);
  frames(15);
  EXPECT_NEAR(obj.transform().forward().z, -1.f, 1e-3f);
  frames(30);
  EXPECT_NEAR(obj.transform().forward().z, 1.f, 1e-4f);

  obj.transform().setLocalScale({1, 1, 1});
  tween::scale(obj.transform(), {2, 3, 4}, 0.5f, linear());
  frames(30);
  EXPECT_EQ(obj.transform().localScale(), vec3(2, 3, 4));
}

TEST_F(TweenTest, OverlappingTweensAllRunAndTheNewestWins) {
  obj.transform().setLocalPosition({0, 0, 0});
  TweenHandle older = tween::moveLocal(obj.transform(), {10, 0, 0}, 1.f, linear());
  tween::moveLocal(obj.transform(), {-10, 0, 0}, 2.f, linear());
  frames(30);
  // At 0.5 s the older tween writes 5 and the newer, a quarter through its 2 s, writes -2.5. The
  // newer one is updated later in the pass, so its value stays.
  EXPECT_NEAR(obj.transform().localPosition().x, -2.5f, 1e-3f);
  EXPECT_TRUE(older.alive());
  frames(90);
  EXPECT_NEAR(obj.transform().localPosition().x, -10.f, 1e-3f);
}

TEST_F(TweenTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  float other = -1;
  int done = 0;
  TweenHandle bad = tween::value(obj, 0.f, 1.f, 1.f, [](float) { throw std::runtime_error("early boom"); });
  TweenOptions o = linear();
  o.onComplete = [&] {
    ++done;
    throw std::runtime_error("late boom");
  };
  tween::value(obj, 0.f, 1.f, 0.5f, [&](float x) { other = x; }, std::move(o));

  frames(60);
  EXPECT_FALSE(bad.alive());   // dropped rather than throwing every frame
  EXPECT_EQ(other, 1.f);
  EXPECT_EQ(done, 1);
  // One line after 60 frames shows that the throwing update was not called again.
  EXPECT_EQ(logged(log::Level::Error, "early boom"), 1);
  EXPECT_EQ(logged(log::Level::Error, "late boom"), 1);
  EXPECT_EQ(logged(log::Level::Error, "Door"), 2);   // with the owner's path
}

TEST_F(TweenTest, NonFiniteInputIsIgnoredWithOneLine) {
  obj.transform().setLocalPosition({1, 1, 1});
  const float nan = std::nanf("");
  // A NaN in the target means no tween is created: the handle is dead from the start and the
  // transform is left alone.
  TweenHandle h = tween::moveLocal(obj.transform(), {nan, 0, 0}, 1.f);
  EXPECT_FALSE(h.alive());
  EXPECT_EQ(tween::count(obj), 0);
  EXPECT_EQ(logged(log::Level::Warning, "moveLocal"), 1);

  // A broken duration still finishes, at once, so that callers waiting on completion move on.
  float v = -1;
  int done = 0;
  TweenOptions o;
  o.onComplete = [&] { ++done; };
  tween::value(obj, 0.f, 4.f, std::numeric_limits<float>::infinity(), [&](float x) { v = x; }, std::move(o));
  EXPECT_EQ(logged(log::Level::Warning, "duration"), 1);
  frames(1);
  EXPECT_EQ(v, 4.f);
  EXPECT_EQ(done, 1);
  frames(1);
  EXPECT_EQ(obj.transform().localPosition(), vec3(1.f));
}

TEST(TweenSystemLifetime, RegistryGoesWithItsEngine) {
  // Declared outside the block so that it outlives the engine and its registry.
  TweenHandle h;
  {
    Engine e{EngineConfig{}};
    TweenSystem& sys = installTweens(e);
    EXPECT_EQ(&installTweens(e), &sys);   // idempotent
    EXPECT_EQ(TweenSystem::of(e), &sys);
    GameObject& g = e.createObject("G");
    h = tween::value(g, 0.f, 1.f, 1.f, {});
    EXPECT_TRUE(h.alive());
    {
      Engine inner{EngineConfig{}};   // current while it lives; gets its own registry on first use
      GameObject& g2 = inner.createObject("G2");
      // No installTweens call for this engine: creating the tween is what sets up its registry.
      tween::value(g2, 0.f, 1.f, 1.f, {});
      // Without this check the next comparison would also pass on a null registry.
      ASSERT_NE(TweenSystem::of(inner), nullptr);
      EXPECT_NE(TweenSystem::of(inner), &sys);
      // Still 1, so the inner tween went to the inner engine's registry and not to this one.
      EXPECT_EQ(sys.count(), 1);
    }
    // Once the inner engine is destroyed, the outer one is current again.
    EXPECT_EQ(TweenSystem::current(), &sys);
  }
  EXPECT_FALSE(h.alive());
  // The registry no longer exists, so the handle has to notice that and do nothing, even when
  // asked to complete.
  h.kill(true);
}

}  // namespace
