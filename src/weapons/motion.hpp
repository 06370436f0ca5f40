#pragma once
// The procedural motion framework. A MotionApplier on a pivot (the weapon's or the camera's) asks each of its
// motions, late in the frame after the animation, for a location and an Euler-angle offset, weights them by
// the motion's alpha, sums them and writes the sum onto the pivot's local pose, replacing it or adding to it.
#include <cstdint>
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "weapons/feel_data.hpp"
#include "weapons/springs.hpp"

namespace holdout {

class MotionApplier;

enum class ApplyMode : std::int32_t { Override = 0, Add = 1 };

class Motion : public eng::Component {
 public:
  // Subscribes to motionApplier, or else to the applier on the same object; with none it is never ticked.
  void awake() override;
  virtual void Tick() = 0;                   // sets the targets
  virtual eng::vec3 GetLocation() = 0;       // advances and reads
  virtual eng::vec3 GetEulerAngles() = 0;

  float Alpha() const { return alpha; }
  void SetAlpha(float a) { alpha = a; }

  template <class S> static void describe(eng::Fields<S>& f) {
    f.field("alpha", &Motion::alpha);
    f.field("motionApplier", &Motion::motionApplier);
  }

  eng::Ref<MotionApplier> motionApplier;   // read when the motion wakes

 protected:
  float alpha = 1;
};

class MotionApplier : public eng::Component {
 public:
  // Before the arm kinematics, which put the hands on the moved weapon, and the view offset override.
  static constexpr int kExecutionOrder = 100;

  // Appends, with no duplicate check. A motion ticks while it is subscribed, even when disabled; one that is
  // destroyed drops out of the list.
  void Subscribe(Motion& motion);
  int MotionCount() const { return static_cast<int>(motions.size()); }
  ApplyMode Mode() const { return applyMode; }
  void SetMode(ApplyMode mode) { applyMode = mode; }

  void awake() override;
  void lateUpdate() override;
  static void describe(eng::Fields<MotionApplier>& f);

 private:
  ApplyMode applyMode = ApplyMode::Override;
  std::vector<eng::Ref<Motion>> motions;
  eng::Ref<eng::Transform> cachedTransform;
};

// The five motions share this shape: a view target (camera or item half of the data) and two springs, one
// for location and one for rotation, evaluated with settings the motion picks each frame. While it has no
// settings to give (its data missing) its output is zero and the springs stand still.
class SpringMotion : public Motion {
 public:
  eng::vec3 GetLocation() override;
  eng::vec3 GetEulerAngles() override;
  MotionType Type() const { return motionType; }
  const Spring& LocationSpring() const { return springLocation; }
  const Spring& RotationSpring() const { return springRotation; }

  template <class S> static void describe(eng::Fields<S>& f) {
    Motion::describe(f);
    f.field("motionType", &SpringMotion::motionType);
  }

 protected:
  virtual const SpringSettings* LocationSettings() const = 0;
  virtual const SpringSettings* RotationSettings() const = 0;
  void SetTargets(eng::vec3 location, eng::vec3 rotation);

  MotionType motionType = MotionType::Item;
  Spring springLocation;
  Spring springRotation;
};

}  // namespace holdout
