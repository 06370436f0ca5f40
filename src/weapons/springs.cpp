/*
 * Moves a spring by scaling the frame time, cutting it with Plan and running integrate once per
 * step. Position, velocity and acceleration carry over between calls, so a second Evaluate in one
 * frame moves the spring a second time.
 */
#include "weapons/springs.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"

namespace holdout {

void SpringSettings::describe(eng::Fields<SpringSettings>& f) {
  f.field("damping", &SpringSettings::damping);
  f.field("stiffness", &SpringSettings::stiffness);
  f.field("mass", &SpringSettings::mass).greater(0);   // the acceleration divides by it
  f.field("speed", &SpringSettings::speed);
}

void HeldForce::describe(eng::Fields<HeldForce>& f) {
  f.field("force", &HeldForce::force);
  f.field("frames", &HeldForce::frames).min(0);
}

Spring::SubSteps Spring::Plan(float frameTime, float stepSize) {
  // Written as a negation so that a NaN also ends here with no steps.
  if (!(frameTime > 0)) return {};   // paused, or a reversed clock: nothing moves
  // A frame no longer than one step is one step of its own length.
  if (!(stepSize > 0) || frameTime <= stepSize) return {1, frameTime, frameTime};
  // A frame time of 0.6 with a step of 0.25 gives ceil(2.4) = 3 steps: two of 0.25 and a last one
  // of 0.1.
  int count = static_cast<int>(std::ceil(frameTime / stepSize));
  float step = stepSize;
  if (count > kMaxSubSteps) {
    count = kMaxSubSteps;
    step = frameTime / static_cast<float>(count);
  }
  count = std::max(count, 1);
  const float last = frameTime - step * static_cast<float>(count - 1);
  return {count, step, last};
}

eng::vec3 Spring::Evaluate() { return Advance(eng::time::dt()); }

eng::vec3 Spring::Evaluate(const SpringSettings& newSettings) {
  settings = newSettings;
  return Evaluate();
}

eng::vec3 Spring::Advance(float frameTime) {
  if (heldForce.frames > 0 && ++heldForceFrame >= heldForce.frames) {
    heldForceFrame = 0;
    heldForce = {};
  }
  // The first Advance starts from rest at the origin, discarding any position set before it;
  // target and settings survive.
  if (needsReset) {
    Reset();
    needsReset = false;
  }
  ENG_ASSERT(settings.mass > 0, "a spring with no mass");
  const SubSteps plan = Plan(frameTime * settings.speed, stepSize);
  const eng::vec3 goal = target + heldForce.force;
  for (int i = 0; i < plan.count; ++i) integrate(i == plan.count - 1 ? plan.last : plan.step, goal);
  return position;
}

// Velocity Verlet, the new acceleration taken from the velocity before the step.
void Spring::integrate(float s, eng::vec3 goal) {
  // The order matters: the position moves with the old velocity and acceleration, next reads the
  // new position, and the velocity takes the mean of both accelerations before the old one is
  // overwritten.
  position += velocity * s + acceleration * (s * s * 0.5f);
  const eng::vec3 next = (-settings.damping * velocity - settings.stiffness * (position - goal)) / settings.mass;
  velocity += (acceleration + next) * (s * 0.5f);
  acceleration = next;
}

void Spring::Reset() {
  position = eng::vec3(0.f);
  velocity = eng::vec3(0.f);
  acceleration = eng::vec3(0.f);
}

}  // namespace holdout
