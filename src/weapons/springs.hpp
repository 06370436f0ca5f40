#pragma once
// The damped spring behind every procedural motion: a mass pulled to a target, integrated at a fixed sub-step
// so that its feel does not change with the frame rate.
#include <cstdint>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/math.hpp"

namespace holdout {

struct SpringSettings {
  float damping = 15;
  float stiffness = 150;
  float mass = 1;    // at load: above 0
  float speed = 1;   // time multiplier

  static SpringSettings Default() { return {}; }
  static void describe(eng::Fields<SpringSettings>& f);
};

// An extra offset on the target for a number of evaluations.
struct HeldForce {
  eng::vec3 force{0.f};
  std::int32_t frames = 0;

  eng::vec3 Force() const { return force; }
  std::int32_t Frames() const { return frames; }
  static void describe(eng::Fields<HeldForce>& f);
};

class Spring {
 public:
  // More sub-steps than this in one frame and the steps grow instead: a long frame is never a long loop.
  static constexpr int kMaxSubSteps = 64;

  // How a frame of T seconds is cut: `count` steps of `step`, the last one of `last` (the remainder).
  struct SubSteps {
    int count = 0;
    float step = 0;
    float last = 0;
  };
  static SubSteps Plan(float frameTime, float stepSize);

  void SetTarget(eng::vec3 t) { target = t; }
  eng::vec3 Evaluate();                                     // by the frame's scaled delta
  eng::vec3 Evaluate(const SpringSettings& newSettings);   // replaces the settings first
  eng::vec3 Advance(float frameTime);                       // by a given time, before the speed
  void Reset();

  SpringSettings settings{16, 169, 1, 1};
  eng::vec3 target{0.f};
  eng::vec3 position{0.f};
  eng::vec3 velocity{0.f};
  eng::vec3 acceleration{0.f};
  float stepSize = 1.f / 61.f;
  bool needsReset = true;
  HeldForce heldForce;
  std::int32_t heldForceFrame = 0;

 private:
  void integrate(float s, eng::vec3 goal);
};

}  // namespace holdout
