// The shipped zombie: its template loads clean, stands on the mesh and walks around the wall to the player.
#include <gtest/gtest.h>

#include "ai/ai_limb.hpp"
#include "ai/ragdoll.hpp"
#include "zombie_world.hpp"

namespace holdout::testing {
namespace {

class ZombieTemplate : public ZombieWorld {};

TEST_F(ZombieTemplate, LoadsWithSixHitZonesAndChasesThePlayerAroundTheWall) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({0, 0, 10});
  EXPECT_FALSE(world.log().contains(eng::log::Level::Error, "")) << world.log().dump();

  std::vector<VKLAILimb*> limbs;
  z.gameObject().getComponentsInChildren(limbs);
  ASSERT_EQ(limbs.size(), 6u);
  for (int t = 0; t < 6; ++t) {
    int n = 0;
    for (VKLAILimb* l : limbs) n += static_cast<int>(l->limbType) == t && l->mainAI.get() == &z;
    EXPECT_EQ(n, 1) << "limb type " << t;
  }
  ASSERT_NE(z.Ragdoll(), nullptr);
  EXPECT_EQ(z.Ragdoll()->ragdollController.rigidbodies.size(), 6u);
  EXPECT_FALSE(z.Ragdoll()->IsRagdollActive());
  EXPECT_EQ(z.Health(), 150.f);
  EXPECT_EQ(z.CurrentTarget(), hub);

  // Idle through the spawn delay, then round the wall (it stands between the zombie and the player).
  const eng::vec3 start = z.GetPosition();
  world.stepSeconds(2.f);
  EXPECT_LT(glm::length(eng::vec2(z.GetPosition().x - start.x, z.GetPosition().z - start.z)), 0.05f);
  world.stepSeconds(14.f);
  EXPECT_LT(glm::distance(z.GetPosition(), hub->GetPosition()), 1.5f) << "at " << z.GetPosition().x << ", "
                                                                     << z.GetPosition().z;
}

}  // namespace
}  // namespace holdout::testing
