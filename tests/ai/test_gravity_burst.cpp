// The weapon mod's gravity burst among shipped zombies: it meets a zombie through each of its hit zones but
// throws it into its ragdoll once, and leaves alone the zombies out of its reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/ai_limb.hpp"
#include "ai/gravity_force_hit_effect.hpp"
#include "ai/ragdoll.hpp"
#include "ai/zombie_ai.hpp"
#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/services.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

using namespace holdout;

namespace {

class GravityBurst : public ::testing::Test {
 protected:
  void SetUp() override {
    VKLGameplayEvents::ClearAll();
    eng::registerEngine(world.registry());
    registerGame(world.registry());
  }
  void TearDown() override { VKLGameplayEvents::ClearAll(); }

  VKLZombieAI& zombieAt(eng::vec3 at) {
    const eng::Template* t = eng::assets().load<eng::Template>("templates/zombie");
    EXPECT_NE(t, nullptr);
    eng::GameObject& g = eng::pool::spawn(*t, at, eng::kIdentityQuat);
    auto* z = g.getComponent<VKLZombieAI>();
    EXPECT_NE(z, nullptr);
    z->Spawn({0, 100, 0});
    return *z;
  }
  static int zonesOf(const VKLZombieAI& zombie) {
    std::vector<VKLAILimb*> limbs;
    eng::findAll(limbs);
    int n = 0;
    for (VKLAILimb* l : limbs) n += l->mainAI.get() == &zombie;
    return n;
  }

  eng::testing::TestWorld world;
};

TEST_F(GravityBurst, LaunchesEachZombieInReachOnce) {
  VKLZombieAI& near = zombieAt({0, 0, 0});
  VKLZombieAI& second = zombieAt({1.5f, 0, 0});
  VKLZombieAI& far = zombieAt({30, 0, 0});
  world.step();
  ASSERT_GT(zonesOf(near), 1);   // several zones in reach, met once each by the overlap

  eng::GameObject& g = eng::createObject("Burst Probe");
  g.setActive(false);
  auto& burst = g.addComponent<GravityForceHitEffect>();
  EXPECT_EQ(burst.ZombiesIn({0, 1, 0}, 0.8f), std::vector<VKLZombieAI*>{&near});
  const std::vector<VKLZombieAI*> both = burst.ZombiesIn({0.75f, 1, 0}, 3);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_NE(std::find(both.begin(), both.end(), &near), both.end());
  EXPECT_NE(std::find(both.begin(), both.end(), &second), both.end());

  // Enabled, it jumps at most 2 m sideways and up, then throws what it reaches.
  burst.radius = 6;
  burst.force = 10;
  g.transform().setPosition({0.75f, 0, 0});
  g.setActive(true);
  for (VKLZombieAI* z : {&near, &second}) {
    ASSERT_NE(z->Ragdoll(), nullptr);
    EXPECT_TRUE(z->Ragdoll()->IsRagdollActive());
  }
  EXPECT_FALSE(far.Ragdoll()->IsRagdollActive());
  const eng::vec3 moved = g.transform().position() - eng::vec3(0.75f, 0, 0);
  EXPECT_LE(std::abs(moved.x), 2.f);
  EXPECT_GE(moved.y, 0.5f);
  EXPECT_LE(moved.y, 2.f);
  EXPECT_LE(std::abs(moved.z), 2.f);
}

}  // namespace
