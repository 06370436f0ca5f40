/*
 * Switches a zombie's body between animation and physics and pushes it while simulated. VKLRagdoll
 * forwards to the controller's lists and keeps the last switch in ragdollActive, which the zombie
 * behaviour reads before it lets the agent move. Enabling must come before Launch, because
 * impulses do not move kinematic bodies.
 */
#include "ai/ragdoll.hpp"

#include <glm/geometric.hpp>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"

namespace holdout {

void RagdollController::describe(eng::Fields<RagdollController>& f) {
  f.field("rigidbodies", &RagdollController::rigidbodies);
  f.field("colliders", &RagdollController::colliders);
  f.field("centerOfMass", &RagdollController::centerOfMass);
}

void VKLRagdoll::describe(eng::Fields<VKLRagdoll>& f) { f.field("ragdollController", &VKLRagdoll::ragdollController); }

// ---- RagdollController ----

void RagdollController::EnableBodies() {
  for (const auto& r : rigidbodies)
    if (eng::Rigidbody* b = r.get()) b->setKinematic(false);
  for (const auto& c : colliders)
    if (eng::Collider* col = c.get()) col->setEnabled(true);
}

void RagdollController::DisableBodies() {
  for (const auto& r : rigidbodies)
    if (eng::Rigidbody* b = r.get()) b->setKinematic(true);
}

void RagdollController::ResetVelocity() {
  for (const auto& r : rigidbodies) {
    if (eng::Rigidbody* b = r.get()) {
      b->setLinearVelocity(eng::vec3(0.f));
      b->setAngularVelocity(eng::vec3(0.f));
    }
  }
}

bool RagdollController::IsStable() const {
  for (const auto& r : rigidbodies) {
    // An empty reference is skipped and so cannot keep the ragdoll from being stable.
    const eng::Rigidbody* b = r.get();
    // Written so that a non-finite speed counts as moving, never as resting.
    if (b && !(glm::length(b->linearVelocity()) <= kStableSpeed)) return false;
  }
  return true;
}

// ---- VKLRagdoll ----

void VKLRagdoll::validate(eng::LoadReport& report) {
  if (!ragdollController.centerOfMass && !ragdollController.rigidbodies.empty())
    report.warning("ragdollController.centerOfMass", "no centre-of-mass body; launches push nothing");
}

void VKLRagdoll::EnableRagdoll() {
  ragdollController.EnableBodies();
  // Set even when the lists are empty: the flag records the switch, not that a body is simulated.
  ragdollActive = true;
}

void VKLRagdoll::DisableRagdoll() {
  ragdollController.DisableBodies();
  ragdollActive = false;
}

void VKLRagdoll::Launch(eng::vec3 point, float force, float) {
  eng::Rigidbody* body = ragdollController.CenterOfMass();
  if (!body) return;
  // The direction runs from the point to this object's root, not to the body that receives the
  // impulse.
  eng::vec3 d = transform().position() - point;
  const float length = glm::length(d);
  // Straight from the root there is no "away": only the upward push is left.
  d = length > 1e-5f ? d / length : eng::vec3(0.f);
  // Distance does not weaken the push: with force 10 and the root 2 m along x from the point, d
  // becomes (1, 0, 0), giving 10 along x here and 15 upward below.
  body->addImpulse(d * force);
  body->addImpulse(eng::vec3(0, 1, 0) * force * kUpwardLaunchFactor);
}

// UpdateAI moves the zombie's root here when it stands up, so the chosen body decides where it
// resumes walking.
eng::vec3 VKLRagdoll::GetCenterOfMass() const {
  if (const eng::Rigidbody* body = ragdollController.CenterOfMass()) return body->transform().position();
  return transform().position();
}

}  // namespace holdout
