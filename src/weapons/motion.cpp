/*
 * Collects the offsets of the subscribed motions and writes them to a transform once per late
 * update. A motion subscribes when it wakes; from then on the applier calls its Tick, which sets
 * the targets, and then its two getters, which evaluate the springs toward them. That order
 * matters, because a getter called before Tick would work with the previous frame's targets.
 */
#include "weapons/motion.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"

namespace holdout {

void Motion::awake() {
  if (!motionApplier) motionApplier = gameObject().getComponent<MotionApplier>();
  if (MotionApplier* applier = motionApplier.get()) applier->Subscribe(*this);
}

void MotionApplier::describe(eng::Fields<MotionApplier>& f) { f.field("applyMode", &MotionApplier::applyMode); }

void MotionApplier::Subscribe(Motion& motion) { motions.emplace_back(motion); }

void MotionApplier::awake() { cachedTransform = transform(); }

void MotionApplier::lateUpdate() {
  std::erase_if(motions, [](const eng::Ref<Motion>& m) { return !m || m->isMarkedForDestroy(); });
  eng::vec3 finalLocation(0.f), finalEulerAngles(0.f);
  for (const eng::Ref<Motion>& ref : motions) {
    Motion* motion = ref.get();
    if (!motion || motion->isMarkedForDestroy()) continue;   // destroyed by another motion's tick
    motion->Tick();
    // Alpha scales only the output: at 0.5 a location of (0, 0.02, 0) adds (0, 0.01, 0). A motion
    // at alpha 0 is still ticked and evaluated, so its springs stay current.
    finalLocation += motion->GetLocation() * motion->Alpha();
    finalEulerAngles += motion->GetEulerAngles() * motion->Alpha();
  }
  eng::Transform* t = cachedTransform.get();
  if (!t) return;
  if (applyMode == ApplyMode::Add) {
    // Adds to whatever pose the transform holds now, so the offsets pile up from frame to frame
    // unless something rewrites that pose in between.
    t->setLocalPosition(t->localPosition() + finalLocation);
    t->setLocalEulerAngles(t->localEulerAngles() + finalEulerAngles);
  } else {
    t->setLocalPosition(finalLocation);
    t->setLocalEulerAngles(finalEulerAngles);
  }
}

void SpringMotion::SetTargets(eng::vec3 location, eng::vec3 rotation) {
  springLocation.SetTarget(location);
  springRotation.SetTarget(rotation);
}

eng::vec3 SpringMotion::GetLocation() {
  const SpringSettings* s = LocationSettings();
  return s ? springLocation.Evaluate(*s) : eng::vec3(0.f);
}

eng::vec3 SpringMotion::GetEulerAngles() {
  const SpringSettings* s = RotationSettings();
  return s ? springRotation.Evaluate(*s) : eng::vec3(0.f);
}

}  // namespace holdout
