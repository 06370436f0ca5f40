// Routines and tasks: waits, stopping with their owner, and the safety nets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

// Exercises the coroutine scheduler from the outside: small routines write what they reach into a
// log or a counter, and the tests step a simulated world and compare. Routines start through a
// component and end when its object is deactivated or destroyed, while tasks are tied to an object
// and outlast its deactivation. The fixture builds a fresh world and one object for each test, so
// log and steps begin empty. The expected numbers fit a step of 1/60 s, where half a second is 30
// frames.
struct Runner : Component {
  std::vector<std::string> log;
  int steps = 0;

  Routine waitSeconds(float s) {
    log.push_back("begin");
    co_await seconds(s);
    log.push_back("after");
  }
  Routine counter() {
    for (;;) {
      ++steps;
      co_await nextFrame();
    }
  }
  Routine realWait(float s) {
    co_await realSeconds(s);
    log.push_back("real");
  }
  Routine frameWait(int n) {
    co_await frames(n);
    log.push_back("frames");
  }
  // Holds the pointer and not the value, so the flag must outlive the wait, and a later write to
  // it is seen at the next check.
  Routine untilFlag(bool* flag) {
    co_await waitUntil([flag] { return *flag; });
    log.push_back("flag");
  }
  // setActive(false) stops this routine while its own body is running. The lines up to the next
  // co_await still run; the one after it must not.
  Routine deactivateSelf() {
    log.push_back("step1");
    gameObject().setActive(false);
    log.push_back("step1-end");
    co_await nextFrame();
    log.push_back("never");
  }
  Routine awaitOther(RoutineHandle other) {
    bool ok = co_await other;
    log.push_back(ok ? "other-done" : "other-stopped");
  }
  Routine spin() {
    for (;;) co_await waitUntil([] { return true; });
  }
  Routine zeroLoop() {
    for (;;) {
      ++steps;
      co_await seconds(0);
    }
  }
  Routine atEnd() {
    co_await endOfFrame();
    log.push_back("end");
  }
};

Task taskLoop(int* counter) {
  for (;;) {
    ++*counter;
    co_await delay(0.1f);
  }
}

class Routines : public ::testing::Test {
 protected:
  eng::testing::TestWorld world;
  // createObject takes no world argument, so the world has to stand first; members are initialised
  // in the order they are declared.
  Runner& runner = createObject("R").addComponent<Runner>();
};

TEST_F(Routines, StartRunsSynchronouslyToTheFirstSuspension) {
  auto h = runner.startRoutine(runner.waitSeconds(0.5f));
  EXPECT_EQ(runner.log, (std::vector<std::string>{"begin"}));
  EXPECT_TRUE(h.running());
  // 29 frames come to about 0.483 s, short of 0.5 s; the 30th reaches it.
  world.stepFrames(29);
  EXPECT_EQ(runner.log.size(), 1u);
  world.step();
  EXPECT_EQ(runner.log.back(), "after");
  EXPECT_TRUE(h.done());
  EXPECT_FALSE(h.wasStopped());
}

TEST_F(Routines, ScaledWaitsFreezeAtScaleZeroWhileRealAndFrameWaitsGoOn) {
  runner.startRoutine(runner.waitSeconds(0.1f));
  runner.startRoutine(runner.realWait(0.1f));
  runner.startRoutine(runner.frameWait(3));
  time::setScale(0);
  world.stepFrames(10);
  // Three frames pass before 0.1 s of real time, about six frames, so "frames" comes before
  // "real"; the scaled wait has not moved.
  EXPECT_EQ(runner.log, (std::vector<std::string>{"begin", "frames", "real"}));
  time::setScale(1);
  world.stepFrames(10);
  EXPECT_EQ(runner.log.back(), "after");
}

TEST_F(Routines, ZeroSecondWaitResumesNextFrameSoLoopsMoveOn) {
  runner.startRoutine(runner.zeroLoop());
  EXPECT_EQ(runner.steps, 1);
  world.stepFrames(3);
  EXPECT_EQ(runner.steps, 4);
}

TEST_F(Routines, ConditionWaitsContinueAtOnceWhenAlreadyTrue) {
  bool flag = true;
  runner.startRoutine(runner.untilFlag(&flag));
  EXPECT_EQ(runner.log.back(), "flag");
  bool later = false;
  runner.log.clear();
  runner.startRoutine(runner.untilFlag(&later));
  world.step();
  EXPECT_TRUE(runner.log.empty());
  later = true;
  world.step();
  EXPECT_EQ(runner.log.back(), "flag");
}

TEST_F(Routines, DeactivationStopsRoutinesButDisablingTheComponentDoesNot) {
  auto h = runner.startRoutine(runner.counter());
  runner.setEnabled(false);
  world.stepFrames(2);
  // One step at the start and one in each of two frames make 3, although the component is
  // disabled.
  EXPECT_EQ(runner.steps, 3);
  runner.gameObject().setActive(false);
  EXPECT_TRUE(h.done());
  EXPECT_TRUE(h.wasStopped());
  world.stepFrames(2);
  EXPECT_EQ(runner.steps, 3);
  // A start on an inactive object is refused.
  EXPECT_FALSE(runner.startRoutine(runner.counter()).valid());
}

TEST_F(Routines, DestroyStopsRoutinesAndTasksOfTheOwner) {
  int ticks = 0;
  auto h = runner.startRoutine(runner.counter());
  auto t = runTask(taskLoop(&ticks), runner.gameObject());
  destroy(runner.gameObject());
  // Read before the world steps; after that only the handles and the local ticks are looked at,
  // since the object is gone.
  EXPECT_EQ(runner.steps, 1);
  world.stepSeconds(0.5f);
  EXPECT_TRUE(h.wasStopped());
  EXPECT_TRUE(t.wasStopped());
  EXPECT_EQ(ticks, 1);   // marked: never resumed
}

TEST_F(Routines, RoutineDeactivatingItsOwnObjectFinishesTheCurrentStep) {
  auto h = runner.startRoutine(runner.deactivateSelf());
  EXPECT_EQ(runner.log, (std::vector<std::string>{"step1", "step1-end"}));
  EXPECT_TRUE(h.wasStopped());
  runner.gameObject().setActive(true);
  world.stepFrames(2);
  EXPECT_EQ(runner.log.size(), 2u);
}

TEST_F(Routines, AwaitingAHandleYieldsWhetherItFinished) {
  auto slow = runner.startRoutine(runner.waitSeconds(1.f));
  runner.startRoutine(runner.awaitOther(slow));
  auto quick = runner.startRoutine(runner.frameWait(1));
  runner.startRoutine(runner.awaitOther(quick));
  world.stepFrames(2);
  slow.stop();
  world.step();
  EXPECT_NE(std::find(runner.log.begin(), runner.log.end(), "other-done"), runner.log.end());
  EXPECT_NE(std::find(runner.log.begin(), runner.log.end(), "other-stopped"), runner.log.end());
}

TEST_F(Routines, TasksSurviveDeactivationAndEndWhenCancelled) {
  int ticks = 0;
  CancelToken token;
  auto t = runTask(taskLoop(&ticks), runner.gameObject(), token);
  EXPECT_EQ(ticks, 1);
  runner.gameObject().setActive(false);
  world.stepSeconds(0.35f);
  // One tick at the start and one each near 0.1, 0.2 and 0.3 s make 4.
  EXPECT_EQ(ticks, 4);
  token.cancel();
  world.stepSeconds(0.3f);
  EXPECT_EQ(ticks, 4);
  EXPECT_TRUE(t.wasStopped());
}

TEST_F(Routines, DelayCallFiresOnceUnlessItsOwnerIsGone) {
  int fired = 0;
  delayCall(runner.gameObject(), 0.2f, [&] { ++fired; });
  auto& other = createObject("Other");
  // Adds 10 instead of 1, so a call for the destroyed owner would show as 10 or 11 and not pass as
  // a single firing.
  delayCall(other, 0.2f, [&] { fired += 10; });
  destroy(other);
  world.stepSeconds(0.5f);
  EXPECT_EQ(fired, 1);
}

TEST_F(Routines, EndOfFrameWaitResumesAfterTheFrame) {
  runner.startRoutine(runner.atEnd());
  EXPECT_TRUE(runner.log.empty());
  world.step();
  EXPECT_EQ(runner.log, (std::vector<std::string>{"end"}));
}

TEST_F(Routines, RunawayRoutineIsStoppedByTheContinuationCap) {
  auto h = runner.startRoutine(runner.spin());
  // The cap acts inside startRoutine, before any frame is stepped; without it this loop would
  // never give control back.
  EXPECT_TRUE(h.wasStopped());
  EXPECT_TRUE(world.log().contains(log::Level::Error, "continued more than"));
}

}  // namespace
