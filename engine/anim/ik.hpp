#pragma once
// Analytic two-bone inverse kinematics (arms, legs): bends the middle joint so that the chain's tip
// reaches a goal, swings the chain onto it and optionally turns the bend plane towards a pole.
//
// The three transforms form a chain: `mid` below `upper`, `end` below `mid` (intermediate transforms are
// fine). Everything is solved in world space on the current pose, so it runs after the animation has
// posed the bones (late update). A goal out of reach straightens the chain and points it at the goal;
// zero-length bones leave the bend alone; weight 0 leaves the pose as it was.
#include "engine/core/math.hpp"

namespace eng {

class Transform;

struct TwoBoneIKGoal {
  vec3 position{0.f};
  quat rotation = kIdentityQuat;   // world rotation the tip should take
  float positionWeight = 1;        // 0..1: how far the tip moves from its pose towards the goal
  float rotationWeight = 0;        // 0..1: how far the tip turns towards `rotation`
  bool usePole = false;            // turn the bend plane towards `pole`
  vec3 pole{0.f};                  // world position the middle joint should point at
  float poleWeight = 0;            // 0..1
};

void solveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const TwoBoneIKGoal& goal);
// The tip reaches `target` with `weight`, bending towards `hint` with the same weight.
void solveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, vec3 target, vec3 hint, float weight);
// The same, and the tip also turns to `targetRotation` with `weight`.
void solveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, vec3 target, quat targetRotation, vec3 hint,
                    float weight);

}  // namespace eng
