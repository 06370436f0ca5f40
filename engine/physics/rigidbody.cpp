/*
 * Holds the settings and motion of a rigid body component and passes changes on to the Bullet body
 * that the physics world keeps for it. Enabling attaches the component to the current world;
 * disabling, destroying or destructing detaches it. The world sets world_ and entry_, and while
 * they are null the stored fields are the whole state. Methods that need the Bullet body get it
 * through bodyOf(), which first rebuilds a changed object, so entry_->dynamic is read after that
 * call.
 */
#include "engine/physics/rigidbody.hpp"

#include <cmath>

#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/internal/world.hpp"

namespace eng {

using physics::detail::toBt;
using physics::detail::toGlm;
using physics::detail::World;

Rigidbody::~Rigidbody() {
  // detach() ignores a body it does not know and clears world_, so disable, destroy and
  // destruction can follow one another.
  if (world_) world_->detach(*this);
}

void Rigidbody::onEnable() {
  if (World* w = physics::detail::currentWorld()) {
    w->attach(*this);
  } else {
    log::warnOnce("physics-not-installed", "physics is not installed; colliders collide with nothing");
  }
}

void Rigidbody::onDisable() {
  if (world_) world_->detach(*this);
}

void Rigidbody::onDestroy() {
  if (world_) world_->detach(*this);
}

void Rigidbody::validate(LoadReport& r) {
  // Written as a negated comparison so that NaN, which fails every ordering test, is replaced as
  // well.
  if (!(mass_ > 0.f)) {
    r.warning("mass", "must be above 0; 1 is used");
    mass_ = 1.f;
  }
}

void Rigidbody::describe(Fields<Rigidbody>& f) {
  f.field("mass", &Rigidbody::mass_).greater(0);
  f.field("drag", &Rigidbody::drag_).min(0);
  f.field("angularDrag", &Rigidbody::angularDrag_).min(0);
  f.field("useGravity", &Rigidbody::useGravity_);
  f.field("isKinematic", &Rigidbody::kinematic_);
}

void Rigidbody::setMass(float m) {
  ENG_ASSERT(std::isfinite(m) && m > 0.f, "Rigidbody::setMass takes a mass above 0");
  mass_ = m;
  if (world_) world_->changed(*this);
}

void Rigidbody::setDrag(float d) {
  ENG_ASSERT(std::isfinite(d) && d >= 0.f, "Rigidbody::setDrag takes a drag of 0 or more");
  drag_ = d;
  if (world_) world_->changed(*this);
}

void Rigidbody::setAngularDrag(float d) {
  ENG_ASSERT(std::isfinite(d) && d >= 0.f, "Rigidbody::setAngularDrag takes a drag of 0 or more");
  angularDrag_ = d;
  if (world_) world_->changed(*this);
}

void Rigidbody::setUseGravity(bool g) {
  useGravity_ = g;
  if (world_) world_->changed(*this);
}

void Rigidbody::setKinematic(bool k) {
  if (k == kinematic_) return;
  kinematic_ = k;
  // The stored motion is cleared before the world is told, because the rebuild that follows loads
  // these values into a newly created Bullet body.
  velocity_ = vec3(0.f);
  angularVelocity_ = vec3(0.f);
  if (world_) world_->kinematicChanged(*this);
}

vec3 Rigidbody::linearVelocity() const {
  if (world_ && entry_) {
    // The const_cast is needed because bodyOf() may rebuild the object before it answers.
    if (btRigidBody* b = world_->bodyOf(const_cast<Rigidbody&>(*this))) return toGlm(b->getLinearVelocity());
  }
  return velocity_;
}

void Rigidbody::setLinearVelocity(vec3 v) {
  ENG_ASSERT(isFinite(v), "Rigidbody::setLinearVelocity takes finite values");
  // The stored copy is what a later rebuild or a return to the world starts from.
  velocity_ = kinematic_ ? vec3(0.f) : v;
  if (world_) {
    // entry_->dynamic is tested instead of kinematic_ because a non-convex mesh makes the body
    // kinematic even when kinematic_ is false.
    if (btRigidBody* b = world_->bodyOf(*this); b && entry_->dynamic) {
      b->setLinearVelocity(toBt(v));
      // Bullet does not integrate a sleeping body, so without this the new velocity would have no
      // effect until something else woke it.
      b->activate(true);
    }
  }
}

vec3 Rigidbody::angularVelocity() const {
  if (world_ && entry_) {
    if (btRigidBody* b = world_->bodyOf(const_cast<Rigidbody&>(*this))) return toGlm(b->getAngularVelocity());
  }
  return angularVelocity_;
}

void Rigidbody::setAngularVelocity(vec3 w) {
  ENG_ASSERT(isFinite(w), "Rigidbody::setAngularVelocity takes finite values");
  angularVelocity_ = kinematic_ ? vec3(0.f) : w;
  if (world_) {
    if (btRigidBody* b = world_->bodyOf(*this); b && entry_->dynamic) {
      b->setAngularVelocity(toBt(w));
      b->activate(true);
    }
  }
}

void Rigidbody::addForce(vec3 f, ForceMode mode) {
  ENG_ASSERT(isFinite(f), "Rigidbody::addForce takes finite values");
  if (kinematic_) return;
  btRigidBody* b = world_ ? world_->bodyOf(*this) : nullptr;
  if (!b || !entry_->dynamic) {
    // Out of the world: instant changes still count; forces need a step to act over.
    if (mode == ForceMode::Impulse) velocity_ += f / mass_;
    else if (mode == ForceMode::VelocityChange) velocity_ += f;
    return;
  }
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(toBt(f)); break;
    // Bullet divides a force by the mass when it integrates, so multiplying first makes the
    // acceleration equal f for any mass.
    case ForceMode::Acceleration: b->applyCentralForce(toBt(f * mass_)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + toBt(f)); break;
  }
  b->activate(true);
}

void Rigidbody::addTorque(vec3 t, ForceMode mode) {
  ENG_ASSERT(isFinite(t), "Rigidbody::addTorque takes finite values");
  if (kinematic_) return;
  btRigidBody* b = world_ ? world_->bodyOf(*this) : nullptr;
  if (!b || !entry_->dynamic) {
    // Only VelocityChange can be kept out of the world; the other modes need the inertia tensor,
    // which comes from the built shape.
    if (mode == ForceMode::VelocityChange) angularVelocity_ += t;
    return;
  }
  const btMatrix3x3& invI = b->getInvInertiaTensorWorld();
  switch (mode) {
    case ForceMode::Force: b->applyTorque(toBt(t)); break;
    // Torque is inertia times angular acceleration. Bullet stores the inverse tensor, so it is
    // inverted back.
    case ForceMode::Acceleration: b->applyTorque(invI.inverse() * toBt(t)); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(toBt(t)); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + toBt(t)); break;
  }
  b->activate(true);
}

void Rigidbody::addForceAtPosition(vec3 f, vec3 worldPoint, ForceMode mode) {
  ENG_ASSERT(isFinite(f) && isFinite(worldPoint), "Rigidbody::addForceAtPosition takes finite values");
  if (kinematic_) return;
  btRigidBody* b = world_ ? world_->bodyOf(*this) : nullptr;
  if (!b || !entry_->dynamic) {
    // Without a body there is no centre of mass to take a lever arm from, so only the linear part
    // is kept.
    addForce(f, mode);
    return;
  }
  const btVector3 rel = toBt(worldPoint) - b->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b->applyForce(toBt(f), rel); break;
    case ForceMode::Acceleration: b->applyForce(toBt(f * mass_), rel); break;
    case ForceMode::Impulse: b->applyImpulse(toBt(f), rel); break;
    // With mass 2 and f (3, 0, 0) the impulse is 6 and the centre gains exactly 3; the offset from
    // the centre adds spin on top.
    case ForceMode::VelocityChange: b->applyImpulse(toBt(f * mass_), rel); break;
  }
  b->activate(true);
}

bool Rigidbody::isSleeping() const {
  if (!world_ || !entry_) return false;
  btRigidBody* b = world_->bodyOf(const_cast<Rigidbody&>(*this));
  return b && entry_->dynamic && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::sleep() {
  btRigidBody* b = world_ ? world_->bodyOf(*this) : nullptr;
  if (!b || !entry_->dynamic) return;
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  // Forces left pending would otherwise act on the first step after waking.
  b->clearForces();
  b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wake() {
  btRigidBody* b = world_ ? world_->bodyOf(*this) : nullptr;
  if (b && entry_->dynamic) b->activate(true);
}

void Rigidbody::resetMotion() {
  velocity_ = vec3(0.f);
  angularVelocity_ = vec3(0.f);
  btRigidBody* b = world_ ? world_->bodyOf(*this) : nullptr;
  if (!b) return;
  // Kinematic bodies are cleared too; only the wake-up below is limited to dynamic ones.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->clearForces();
  if (entry_->dynamic) b->activate(true);
}

vec3 Rigidbody::worldCenterOfMass() const {
  if (world_ && entry_) {
    if (btRigidBody* b = world_->bodyOf(const_cast<Rigidbody&>(*this))) return toGlm(b->getCenterOfMassPosition());
  }
  return transform().position();
}

Collider* Rigidbody::collider() const {
  if (!world_ || !entry_) return nullptr;
  // Called for its side effect: the rebuild picks the primary collider again if components
  // changed.
  world_->bodyOf(const_cast<Rigidbody&>(*this));
  return entry_ && entry_->primary ? entry_->primary->collider : nullptr;
}

bool Rigidbody::inWorld() const {
  return world_ && entry_ && world_->bodyOf(const_cast<Rigidbody&>(*this)) != nullptr;
}

}  // namespace eng
