#pragma once
// A rigid body. Dynamic bodies are moved by the simulation and write their pose back to the transform
// after each step; kinematic bodies follow their transform (bones driven by animation) and push dynamic
// bodies on the way. The first enabled non-trigger collider on the same object gives the body its shape and
// its centre of mass (the collider's centre); a body without one keeps its state but touches nothing.
#include "engine/core/fields_fwd.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace eng {

class Collider;
namespace physics::detail {
class World;
struct BodyEntry;
}

enum class ForceMode {
  Force,            // mass-dependent, over the next step
  Acceleration,     // mass-independent, over the next step
  Impulse,          // mass-dependent, instant
  VelocityChange,   // mass-independent, instant
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float m);
  float drag() const { return drag_; }               // linear: velocity falls by exp(-drag * t)
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g);
  bool isKinematic() const { return kinematic_; }
  // Becoming kinematic zeroes the motion; becoming dynamic starts from rest and awake.
  void setKinematic(bool k);

  vec3 linearVelocity() const;
  void setLinearVelocity(vec3 v);
  vec3 angularVelocity() const;                      // radians per second, world space
  void setAngularVelocity(vec3 w);
  void addForce(vec3 f, ForceMode mode = ForceMode::Force);
  void addImpulse(vec3 impulse) { addForce(impulse, ForceMode::Impulse); }
  void addTorque(vec3 t, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(vec3 f, vec3 worldPoint, ForceMode mode = ForceMode::Force);

  bool isSleeping() const;
  void sleep();
  void wake();
  void resetMotion();   // zero velocities and pending forces, then wake

  vec3 worldCenterOfMass() const;
  Collider* collider() const;   // the collider that shapes the body, or null
  bool inWorld() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void validate(LoadReport& r) override;
  static void describe(Fields<Rigidbody>& f);

 private:
  friend class physics::detail::World;
  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  // Motion kept while the body is out of the world.
  vec3 velocity_{0.f};
  vec3 angularVelocity_{0.f};
  physics::detail::World* world_ = nullptr;
  physics::detail::BodyEntry* entry_ = nullptr;
};

}  // namespace eng
