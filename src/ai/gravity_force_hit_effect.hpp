#pragma once
// The weapon mod's burst of force: it jumps a little from where it was spawned and throws every zombie it
// reaches into its ragdoll, away from itself. It meets a zombie through its hit zones, so a zombie with
// several zones in reach is still launched once.
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "weapons/hit_effects.hpp"

namespace holdout {

class VKLZombieAI;

class GravityForceHitEffect : public HitEffectBase {
 public:
  static constexpr float kLaunchRadius = 1;

  float radius = 1;
  float force = 1;

  // The zombies whose hit zones (or own colliders) overlap the sphere, each once, in the order first met.
  std::vector<VKLZombieAI*> ZombiesIn(eng::vec3 position, float reach);

  void Execute() override;
  static void describe(eng::Fields<GravityForceHitEffect>& f);
};

}  // namespace holdout
