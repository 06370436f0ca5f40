/*
 * Shifts the effect object by a random offset, then launches the zombies around its new position.
 * Execute takes the list from ZombiesIn and hands each zombie to LaunchExplosionRagdoll, which
 * stops its animation and navigation before pushing the body. The radius field decides who is
 * reached; kLaunchRadius is only passed along and does not change the push.
 */
#include "ai/gravity_force_hit_effect.hpp"

#include <algorithm>

#include "ai/ai_limb.hpp"
#include "ai/zombie_ai.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/random.hpp"

namespace holdout {

void GravityForceHitEffect::describe(eng::Fields<GravityForceHitEffect>& f) {
  f.field("radius", &GravityForceHitEffect::radius).min(0);
  f.field("force", &GravityForceHitEffect::force);
}

std::vector<VKLZombieAI*> GravityForceHitEffect::ZombiesIn(eng::vec3 position, float reach) {
  std::vector<VKLZombieAI*> zombies;
  for (IHittable* h : GetHittables(position, reach)) {
    VKLZombieAI* zombie = nullptr;
    // The cast gives null when the limb belongs to no zombie, and the parent search below then
    // gets its turn.
    if (auto* limb = dynamic_cast<VKLAILimb*>(h)) zombie = dynamic_cast<VKLZombieAI*>(limb->mainAI.get());
    if (!zombie)
      if (auto* c = dynamic_cast<eng::Component*>(h)) zombie = c->getComponentInParent<VKLZombieAI>();
    if (zombie && std::find(zombies.begin(), zombies.end(), zombie) == zombies.end()) zombies.push_back(zombie);
  }
  return zombies;
}

void GravityForceHitEffect::Execute() {
  // Drawn one after the other, x then y then z, so a seeded run places the burst the same way.
  eng::Rng& rng = eng::random();
  const float x = rng.range(-2.f, 2.f);
  const float y = rng.range(0.5f, 2.f);
  const float z = rng.range(-2.f, 2.f);
  transform().setPosition(transform().position() + eng::vec3(x, y, z));
  const eng::vec3 centre = transform().position();
  // The list is complete before the first launch, so colliders switched by a launch cannot change
  // who is found.
  for (VKLZombieAI* zombie : ZombiesIn(centre, radius)) zombie->LaunchExplosionRagdoll(centre, force, kLaunchRadius);
}

}  // namespace holdout
