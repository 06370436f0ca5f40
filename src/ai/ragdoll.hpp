#pragma once
// The zombie's ragdoll: the body's rigid bodies and colliders, kinematic while animation drives the
// skeleton and simulated once switched on (death, explosions). The zombie behaviour drives the switch.
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace holdout {

// The parts of one ragdoll, filled in the template.
struct RagdollController {
  static constexpr float kStableSpeed = 0.1f;   // metres per second; a body at this speed counts as resting

  std::vector<eng::Ref<eng::Rigidbody>> rigidbodies;
  std::vector<eng::Ref<eng::Collider>> colliders;
  eng::Ref<eng::Rigidbody> centerOfMass;        // the body that stands for the whole ragdoll

  // Bodies simulated, then colliders on.
  void EnableBodies();
  // Bodies kinematic again; the colliders stay on, so hit zones keep taking hits.
  void DisableBodies();
  void ResetVelocity();
  // No body faster than kStableSpeed; an empty list is stable.
  bool IsStable() const;
  eng::Rigidbody* CenterOfMass() const { return centerOfMass.get(); }

  static void describe(eng::Fields<RagdollController>& f);
};

class VKLRagdoll : public eng::Component {
 public:
  static constexpr float kUpwardLaunchFactor = 1.5f;

  RagdollController ragdollController;

  void EnableRagdoll();
  void DisableRagdoll();
  void ResetVelocity() { ragdollController.ResetVelocity(); }
  bool IsStable() const { return ragdollController.IsStable(); }
  // Two impulses on the centre-of-mass body: away from the point by the force, and up by 1.5 times it.
  // The third value is accepted for callers that pass one and has no effect.
  void Launch(eng::vec3 point, float force, float unused = 0);
  // Where the centre-of-mass body is; the root's position when the template names none.
  eng::vec3 GetCenterOfMass() const;
  bool IsRagdollActive() const { return ragdollActive; }

  void validate(eng::LoadReport& report) override;

  static void describe(eng::Fields<VKLRagdoll>& f);

 private:
  bool ragdollActive = false;
};

}  // namespace holdout
