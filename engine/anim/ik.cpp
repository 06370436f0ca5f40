/*
 * Solves the chain with up to three rotations in order: the middle joint sets the distance from
 * root to tip, the upper joint aims that line at the goal, then a turn about the line brings the
 * bend towards the pole. World positions are read again between steps, as a rotation moves the
 * joints below it. The shorter overloads fill a TwoBoneIKGoal and call the main one.
 */
#include "engine/anim/ik.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace eng {

namespace {

// A NaN or infinite weight counts as 0; std::clamp alone would let NaN through.
float weight01(float w) { return std::isfinite(w) ? std::clamp(w, 0.f, 1.f) : 0.f; }

// Interior angle at the middle joint for sides a, b and the reach c, by the law of cosines.
float jointAngle(float a, float b, float c) {
  // Sides 1 and 1 with reach 1.414 give cosine 0, a right angle. Reach 3 gives -3.5, clamped to
  // -1: a straight joint.
  float cosine = (a * a + b * b - c * c) / (2.f * a * b);
  return std::acos(std::clamp(cosine, -1.f, 1.f));
}

}  // namespace

void solveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const TwoBoneIKGoal& goal) {
  if (&mid == &upper || &end == &mid || !mid.isChildOf(upper) || !end.isChildOf(mid)) {
    log::warnOnce("ik.chain:" + end.gameObject().path(), "solveTwoBoneIK: '{0}', '{1}', '{2}' do not form a chain; skipped",
                  upper.gameObject().path(), mid.gameObject().path(), end.gameObject().path());
    return;
  }
  if (!isFinite(goal.position) || !isFinite(goal.rotation) || (goal.usePole && !isFinite(goal.pole))) {
    log::warnOnce("ik.goal:" + end.gameObject().path(), "solveTwoBoneIK: non-finite goal for '{0}'; skipped",
                  end.gameObject().path());
    return;
  }
  const float wp = weight01(goal.positionWeight);
  const float wr = weight01(goal.rotationWeight);
  const float wh = weight01(goal.poleWeight);
  const bool pole = goal.usePole && wh > 0.f;

  // The tip's final rotation, taken before the chain moves.
  quat tipFrom = end.rotation();
  quat tipTo = goal.rotation;
  // q and -q are the same rotation; the flip makes the blend take the shorter way.
  if (glm::dot(tipFrom, tipTo) < 0.f) tipTo = -tipTo;
  quat tipRotation = glm::normalize(quat(tipFrom.w + (tipTo.w - tipFrom.w) * wr, tipFrom.x + (tipTo.x - tipFrom.x) * wr,
                                         tipFrom.y + (tipTo.y - tipFrom.y) * wr, tipFrom.z + (tipTo.z - tipFrom.z) * wr));

  const vec3 r = upper.position();
  vec3 m = mid.position();
  vec3 h = end.position();
  const float a = glm::length(m - r);
  const float b = glm::length(h - m);
  const float c = glm::length(h - r);
  const vec3 g = h + wp * (goal.position - h);
  const float reach = glm::length(g - r);

  // Bend the middle joint from its current angle to the one that puts the tip at the goal's distance.
  if (a > 1e-6f && b > 1e-6f) {
    const float current = jointAngle(a, b, c);
    const float wanted = jointAngle(a, b, reach);
    vec3 axis = glm::cross(m - r, h - m);
    // A straight limb has no bend plane. The pole's axis folds the tip away from the pole, which
    // leaves the middle joint on the pole's side; the goal and world up are tried next.
    if (glm::dot(axis, axis) < 1e-8f) {
      axis = pole ? glm::cross(goal.pole - r, h - m) : vec3(0.f);
      if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(g - r, h - m);
      if (glm::dot(axis, axis) < 1e-8f) axis = vec3(0, 1, 0);
    }
    axis = normalizeOrZero(axis);
    // A positive turn about this axis closes the joint: from 180 degrees to a wanted 90 it is +90.
    const float turn = current - wanted;
    if (axis != vec3(0.f) && turn != 0.f) mid.setRotation(glm::angleAxis(turn, axis) * mid.rotation());
  }

  // Swing the whole chain so that the tip lies on the line to the goal.
  h = end.position();
  const quat swing = fromToRotation(h - r, g - r);
  upper.setRotation(swing * upper.rotation());

  // Turn the bend plane about the chain's axis towards the pole.
  h = end.position();
  m = mid.position();
  if (pole && h != r) {
    const vec3 axis = glm::normalize(h - r);
    const vec3 elbow = projectOnPlane(m - r, axis);
    const vec3 towards = projectOnPlane(goal.pole - r, axis);
    if (glm::dot(elbow, elbow) > (a + b) * (a + b) * 0.001f && towards != vec3(0.f)) {
      quat q = fromToRotation(elbow, towards);
      // Scaling the vector part and normalising gives a partial turn: at weight 0.5, 90 degrees
      // become about 53. Near a half turn w is close to 0, so a tiny weight may leave no length to
      // divide by.
      q.x *= wh;
      q.y *= wh;
      q.z *= wh;
      const float len = glm::length(q);
      q = len > std::numeric_limits<float>::min() ? q / len : kIdentityQuat;
      upper.setRotation(q * upper.rotation());
    }
  }

  // Set last, since turning the joints above carries the tip round with them.
  end.setRotation(tipRotation);
}

void solveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, vec3 target, vec3 hint, float weight) {
  TwoBoneIKGoal g;
  g.position = target;
  g.rotation = end.rotation();
  g.positionWeight = weight;
  g.rotationWeight = 0;
  g.usePole = true;
  g.pole = hint;
  g.poleWeight = weight;
  solveTwoBoneIK(upper, mid, end, g);
}

void solveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, vec3 target, quat targetRotation, vec3 hint,
                    float weight) {
  TwoBoneIKGoal g;
  g.position = target;
  g.rotation = targetRotation;
  g.positionWeight = weight;
  g.rotationWeight = weight;
  g.usePole = true;
  g.pole = hint;
  g.poleWeight = weight;
  solveTwoBoneIK(upper, mid, end, g);
}

}  // namespace eng
