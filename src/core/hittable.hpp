#pragma once
// The hit contract: what a gun ray, a melee swing or an area effect hits. The dealer asks the struck
// collider's own object for its IHittable and hands it one HitInfo; the hittable decides what it means.
#include "engine/core/math.hpp"
#include "engine/physics/physics.hpp"

namespace holdout {

// Copied into every call; no hittable keeps it (raycastHit.collider is valid for the call only).
struct HitInfo {
  eng::RaycastHit raycastHit;     // area hits leave it empty (no collider), or fill only point and normal
  eng::vec3 origin{0.f};          // stands for the hit when raycastHit has no collider
  float damage = 0;               // every multiplier of the dealer already applied
  bool showImpact = false;        // spawn impact or blood effects
  bool reportLimbHit = false;     // a hit zone reports the limb to the event hub
};

class IHittable {
 public:
  virtual ~IHittable() = default;
  virtual void Hit(HitInfo info) = 0;
};

}  // namespace holdout
