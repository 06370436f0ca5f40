// The agent base: target queries, tick groups, one death per life, the despawn timer and the action phases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ai/ai_agent.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "zombie_world.hpp"

namespace holdout::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// An agent that records the frames it ticks on.
struct TickAgent : VKLAI {
  std::vector<std::int64_t> ticks;
  void UpdateAI() override { ticks.push_back(eng::time::frameCount()); }
  using VKLAI::InitAI;
};

struct FixedTarget : eng::Component, IAITarget {
  eng::vec3 at{0.f};
  bool valid = true;
  float damageTaken = 0;
  void OnTargeted() override {}
  void OnUntargeted() override {}
  void Damage(AIDamageInfo info) override { damageTaken += info.damage; }
  bool IsValid() override { return valid; }
  eng::vec3 GetPosition() override { return at; }
};

class Agent : public ZombieWorld {
 protected:
  void SetUp() override {
    ZombieWorld::SetUp();
    world.registry().component<TickAgent>("test.TickAgent");
    world.registry().component<FixedTarget>("test.FixedTarget");
  }

  TickAgent& makeAgent(eng::vec3 at = eng::vec3(0.f)) {
    eng::GameObject& g = eng::createObject("Agent");
    g.transform().setPosition(at);
    return g.addComponent<TickAgent>();
  }
  FixedTarget& makeTarget(eng::vec3 at) {
    auto& t = eng::createObject("Target").addComponent<FixedTarget>();
    t.at = at;
    return t;
  }
};

TEST_F(Agent, TargetQueries) {
  TickAgent& a = makeAgent();
  // Without a target nothing is in range, at an angle or valid.
  EXPECT_EQ(a.GetDistanceFromTarget(), kInf);
  EXPECT_FALSE(a.IsTargetInRange(1e30f));
  EXPECT_FALSE(a.CheckAngle(180));
  EXPECT_FALSE(a.IsTargetValid());

  FixedTarget& t = makeTarget({0, 0, 0});
  a.SetTarget(&t);
  EXPECT_TRUE(a.CheckAngle(0)) << "a target at the agent's own position is at angle 0";
  t.at = {3, 0, 3};   // 45 degrees off the forward axis, 4.24 m away
  EXPECT_TRUE(a.CheckAngle(45.5f));
  EXPECT_FALSE(a.CheckAngle(44.5f));
  EXPECT_TRUE(a.IsTargetInRange(4.25f));
  EXPECT_FALSE(a.IsTargetInRange(4.2f));
  t.valid = false;
  EXPECT_FALSE(a.IsTargetValid());
  a.ClearTarget();
  EXPECT_EQ(a.CurrentTarget(), nullptr);
}

TEST_F(Agent, SpawnIndexPicksTheTickGroupAndEveryAgentTicksOnceInFiveFrames) {
  std::vector<TickAgent*> agents;
  for (int i = 0; i < 8; ++i) {
    TickAgent& a = makeAgent();
    a.Spawn({0, 100, i});
    EXPECT_EQ(a.GroupID(), i % 4) << "spawn index " << i;
    agents.push_back(&a);
  }
  // The offset is read when the loop starts: re-enable so the new groups take effect.
  for (TickAgent* a : agents) {
    a->setEnabled(false);
    a->setEnabled(true);
    a->ticks.clear();
  }
  world.stepFrames(40);
  for (int i = 0; i < 8; ++i) {
    const auto& t = agents[static_cast<std::size_t>(i)]->ticks;
    ASSERT_GE(t.size(), 7u) << "agent " << i;
    for (std::size_t k = 1; k < t.size(); ++k) EXPECT_EQ(t[k] - t[k - 1], 5) << "agent " << i;
    // Same group, same frames; the four groups on four different frames.
    EXPECT_EQ(t[0], agents[static_cast<std::size_t>(i % 4)]->ticks[0]);
    if (i > 0 && i < 4) {
      EXPECT_EQ(t[0] - agents[0]->ticks[0], i);
    }
  }

  // Disable and enable again (twice, within one frame): the old loop ends, exactly one new one runs.
  TickAgent& a = *agents[1];
  a.setEnabled(false);
  a.setEnabled(true);
  a.setEnabled(false);
  a.setEnabled(true);
  a.ticks.clear();
  world.stepFrames(50);
  EXPECT_EQ(a.ticks.size(), 10u);
}

TEST_F(Agent, DiesOnceAndGoesBackToThePoolFiveSecondsLaterOnlyInThatLife) {
  ASSERT_NE(loadArena(), nullptr);
  const eng::Template& tpl = zombieTemplate();
  eng::GameObject& g = eng::pool::spawn(tpl, {5, 0, 0}, eng::kIdentityQuat);
  VKLAI* a = g.getComponent<VKLAI>();
  ASSERT_NE(a, nullptr);
  a->Spawn({0, 100, 0});
  int deaths = 0;
  a->OnDeathEvent.addListener(eng::Ref<eng::GameObject>(&g), [&] { ++deaths; });

  HitInfo hit;
  hit.damage = std::nanf("");   // no hit at all
  a->Hit(hit);
  EXPECT_EQ(a->Health(), 100.f);
  hit.damage = kInf;   // kills at once
  a->Hit(hit);
  EXPECT_TRUE(a->IsDead());
  EXPECT_TRUE(a->HasDied());
  a->Die();
  a->Hit(hit);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(a->Health(), 0.f);

  world.stepSeconds(4.9f);
  EXPECT_TRUE(g.activeSelf());
  world.stepSeconds(0.2f);
  EXPECT_FALSE(g.activeSelf()) << "back in the pool";
  EXPECT_EQ(eng::pool::stats(tpl).kept, 1);

  // The next life from the pool: a timer of a death that a new spawn overtook leaves it alone.
  eng::GameObject& g2 = eng::pool::spawn(tpl, {5, 0, 0}, eng::kIdentityQuat);
  ASSERT_EQ(&g2, &g);
  a->Spawn({0, 100, 0});
  a->Die();
  world.stepSeconds(1.f);
  a->Spawn({0, 100, 1});   // revived in place before its corpse was taken
  EXPECT_FALSE(a->IsDead());
  world.stepSeconds(6.f);
  EXPECT_TRUE(g.activeSelf()) << "a stale despawn removed a living agent";

  // Disabled while its timer runs: the timer is gone with that life.
  a->Die();
  a->setEnabled(false);
  a->setEnabled(true);
  world.stepSeconds(6.f);
  EXPECT_TRUE(g.activeSelf());
}

TEST_F(Agent, RootMotionHoldsTheAgentForTwiceItsLengthAndEndsAtOnceWithoutAClip) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({5, 0, 0});
  eng::NavAgent* nav = z.AStarAI();
  ASSERT_NE(nav, nullptr);
  world.step();   // started

  // The walk clip is 1.2 s: with 0.3 s more the body is held 1.5 s by root motion and 1.5 s more after.
  z.PlayUpperAnimation("walk_shamble", true, 0.1f, 0.3f);
  EXPECT_TRUE(z.ActionPlaying());
  EXPECT_FALSE(nav->canMove());
  // A second request still cross-fades but starts no second phase.
  z.PlayUpperAnimation("walk_shamble", true, 0.1f, 5.f);
  world.stepSeconds(2.9f);
  EXPECT_TRUE(z.ActionPlaying());
  EXPECT_FALSE(nav->canMove());
  world.stepSeconds(0.2f);
  EXPECT_FALSE(z.ActionPlaying());
  EXPECT_TRUE(nav->canMove());

  // No such clip: one line, and the body is handed straight back.
  z.PlayUpperAnimation("No Such Clip", true, 0.1f, 0);
  EXPECT_TRUE(world.log().contains("Animation clip No Such Clip not found"));
  EXPECT_FALSE(z.ActionPlaying());
  EXPECT_TRUE(nav->canMove());

  // Killed during the phase: the corpse is never handed back to navigation.
  z.PlayUpperAnimation("walk_shamble", true, 0.1f, 0);
  world.stepSeconds(0.5f);
  z.Die();
  world.stepSeconds(3.f);
  EXPECT_FALSE(nav->canMove());
  EXPECT_FALSE(z.ActionPlaying());
}

TEST_F(Agent, VaultCarriesTheAgentTwoMetresPerSecondForHalfASecond) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({5, 0, 0});
  world.stepSeconds(0.1f);
  const eng::vec3 start = z.GetPosition();
  z.PlayVaultAnimation({1, 0, 0});
  EXPECT_FALSE(z.AStarAI()->canMove());
  world.stepSeconds(0.6f);
  // Two metres a second times the agent's multiplier (the shipped zombie's clears a window's sill).
  EXPECT_NEAR(z.GetPosition().x - start.x, z.VaultDistMult(), 0.1f * z.VaultDistMult());
  EXPECT_TRUE(z.AStarAI()->canMove());
  EXPECT_FALSE(z.ActionPlaying());
}

}  // namespace
}  // namespace holdout::testing
