#include "ai/hit_zone_registration.hpp"

#include "ai/ai_limb.hpp"
#include "ai/gravity_force_hit_effect.hpp"
#include "ai/head_explode_test.hpp"
#include "ai/ragdoll.hpp"
#include "engine/core/registry.hpp"

namespace holdout {

void registerHitZones(eng::Registry& reg) {
  reg.component<VKLAILimb>("VKLAILimb");
  reg.component<VKLRagdoll>("VKLRagdoll");
  reg.component<AIHeadExplodeTest>("AIHeadExplodeTest");
  reg.component<GravityForceHitEffect>("GravityForceHitEffect");

  // What a pooled zombie's templates use to restore a burst head, and what scripts may switch.
  reg.op<VKLAILimb>("ShrinkScale", &VKLAILimb::ShrinkScale);
  reg.op<VKLAILimb>("RestScale", &VKLAILimb::RestScale);
  reg.op<VKLRagdoll>("EnableRagdoll", &VKLRagdoll::EnableRagdoll);
  reg.op<VKLRagdoll>("DisableRagdoll", &VKLRagdoll::DisableRagdoll);
  reg.op<VKLRagdoll>("ResetVelocity", &VKLRagdoll::ResetVelocity);
  reg.op<AIHeadExplodeTest>("ExplodeHead", &AIHeadExplodeTest::ExplodeHead);
}

}  // namespace holdout
