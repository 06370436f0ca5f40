#pragma once
// Joints between two rigid bodies, for ragdolls: the joint sits on one body's object and names the other
// in connectedBody (none: the body is held to its current place in the world). Anchor and axis are in the
// joint object's local space. The constraint is built from the bodies' poses when both are in the world,
// so author ragdolls in their rest pose; bodies joined this way do not collide with each other unless
// enableCollision is set.
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"
#include "engine/physics/rigidbody.hpp"

namespace eng {

namespace physics::detail {
class World;
struct JointEntry;
}

enum class JointKind { ConeTwist, Hinge, Fixed };

class Joint : public Component {
 public:
  ~Joint() override;
  virtual JointKind kind() const = 0;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void setConnectedBody(Rigidbody* b);
  vec3 anchor() const { return anchor_; }
  void setAnchor(vec3 a);
  vec3 axis() const { return axis_; }
  void setAxis(vec3 a);
  bool enableCollision() const { return enableCollision_; }
  void setEnableCollision(bool e);
  bool isBuilt() const;   // the constraint is in the world now

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  template <class S>
  static void describe(Fields<S>& f) {
    f.field("connectedBody", &Joint::connectedBody_);
    f.field("anchor", &Joint::anchor_);
    f.field("axis", &Joint::axis_);
    f.field("enableCollision", &Joint::enableCollision_);
  }

 protected:
  Joint() = default;
  void jointChanged();

 private:
  friend class physics::detail::World;
  Ref<Rigidbody> connectedBody_;
  vec3 anchor_{0.f};
  vec3 axis_{1.f, 0.f, 0.f};
  bool enableCollision_ = false;
  physics::detail::World* world_ = nullptr;
  physics::detail::JointEntry* entry_ = nullptr;
};

// A ball joint with a cone limit on the swing of `axis` and a limit on the twist about it (degrees).
class ConeTwistJoint : public Joint {
 public:
  JointKind kind() const override { return JointKind::ConeTwist; }
  float swingSpan1() const { return swingSpan1_; }
  float swingSpan2() const { return swingSpan2_; }
  float twistSpan() const { return twistSpan_; }
  void setLimits(float swing1, float swing2, float twist);
  static void describe(Fields<ConeTwistJoint>& f);

 private:
  float swingSpan1_ = 45.f;
  float swingSpan2_ = 45.f;
  float twistSpan_ = 20.f;
};

// Rotation about `axis` only, optionally between two angles (degrees).
class HingeJoint : public Joint {
 public:
  JointKind kind() const override { return JointKind::Hinge; }
  bool useLimits() const { return useLimits_; }
  float lowerLimit() const { return lowerLimit_; }
  float upperLimit() const { return upperLimit_; }
  void setLimits(bool use, float lower, float upper);
  void validate(LoadReport& r) override;
  static void describe(Fields<HingeJoint>& f);

 private:
  bool useLimits_ = false;
  float lowerLimit_ = -45.f;
  float upperLimit_ = 45.f;
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
 public:
  JointKind kind() const override { return JointKind::Fixed; }
  static void describe(Fields<FixedJoint>& f);
};

}  // namespace eng
