/*
 * Gives the joint components their setters, limits and life cycle, while the Bullet constraint
 * itself is kept by World. Enabling a joint attaches it to the current world. After that each
 * setter stores its value and goes through jointChanged, which notifies that world; with no world
 * the value simply stays in the component.
 */
#include "engine/physics/joint.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/internal/world.hpp"

namespace eng {

using physics::detail::World;

// world_ is not assigned in these methods: World, a friend, manages it. Null means there is
// nothing to detach from.
Joint::~Joint() {
  if (world_) world_->detach(*this);
}

void Joint::onEnable() {
  if (World* w = physics::detail::currentWorld()) w->attach(*this);
}

void Joint::onDisable() {
  if (world_) world_->detach(*this);
}

void Joint::onDestroy() {
  if (world_) world_->detach(*this);
}

void Joint::jointChanged() {
  if (world_) world_->changed(*this);
}

void Joint::setConnectedBody(Rigidbody* b) {
  connectedBody_ = Ref<Rigidbody>(b);
  jointChanged();
}

void Joint::setAnchor(vec3 a) {
  ENG_ASSERT(isFinite(a), "Joint::setAnchor takes a finite point");
  anchor_ = a;
  jointChanged();
}

void Joint::setAxis(vec3 a) {
  // Only a near-zero length is refused, as it gives no direction. The axis is stored unnormalised.
  ENG_ASSERT(isFinite(a) && glm::length(a) >= 1e-6f, "Joint::setAxis takes a finite, non-zero axis");
  axis_ = a;
  jointChanged();
}

void Joint::setEnableCollision(bool e) {
  enableCollision_ = e;
  jointChanged();
}

bool Joint::isBuilt() const {
  if (!world_ || !entry_) return false;
  world_->sync();
  // sync can apply pending changes, so entry_ is read again here instead of relying on the test
  // above.
  return entry_ && entry_->inWorld;
}

void ConeTwistJoint::setLimits(float swing1, float swing2, float twist) {
  // std::clamp lets NaN through, so finiteness is checked first. Finite values are then limited:
  // 200 becomes 180 and -10 becomes 0.
  ENG_ASSERT(std::isfinite(swing1) && std::isfinite(swing2) && std::isfinite(twist),
             "ConeTwistJoint::setLimits takes finite angles");
  swingSpan1_ = std::clamp(swing1, 0.f, 180.f);
  swingSpan2_ = std::clamp(swing2, 0.f, 180.f);
  twistSpan_ = std::clamp(twist, 0.f, 180.f);
  jointChanged();
}

void ConeTwistJoint::describe(Fields<ConeTwistJoint>& f) {
  Joint::describe(f);
  f.field("swingSpan1", &ConeTwistJoint::swingSpan1_).min(0).max(180);
  f.field("swingSpan2", &ConeTwistJoint::swingSpan2_).min(0).max(180);
  f.field("twistSpan", &ConeTwistJoint::twistSpan_).min(0).max(180);
}

void HingeJoint::setLimits(bool use, float lower, float upper) {
  ENG_ASSERT(std::isfinite(lower) && std::isfinite(upper), "HingeJoint::setLimits takes finite angles");
  // Swapping before clamping keeps lower <= upper: (90, -200) becomes (-200, 90), then (-180, 90).
  if (lower > upper) std::swap(lower, upper);
  useLimits_ = use;
  lowerLimit_ = std::clamp(lower, -180.f, 180.f);
  upperLimit_ = std::clamp(upper, -180.f, 180.f);
  jointChanged();
}

void HingeJoint::validate(LoadReport& r) {
  // describe binds the fields directly, bypassing the swap in setLimits, so the order is restored
  // here.
  if (lowerLimit_ > upperLimit_) {
    r.warning("lowerLimit", "is above upperLimit; the two are swapped");
    std::swap(lowerLimit_, upperLimit_);
  }
}

void HingeJoint::describe(Fields<HingeJoint>& f) {
  Joint::describe(f);
  f.field("useLimits", &HingeJoint::useLimits_);
  f.field("lowerLimit", &HingeJoint::lowerLimit_).min(-180).max(180);
  f.field("upperLimit", &HingeJoint::upperLimit_).min(-180).max(180);
}

void FixedJoint::describe(Fields<FixedJoint>& f) { Joint::describe(f); }

}  // namespace eng
