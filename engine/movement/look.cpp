/*
 * Keeps one pitch angle and turns two transforms: yaw is added straight to the yaw target's
 * rotation, while pitch is held here and written whole to the pitch target. Every pitch change in
 * this code ends in setPitch, which clamps and then applies it. The cursor lock is taken on
 * enabling, or changed at once on a live component.
 */
#include "engine/movement/look.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/check.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input.hpp"

namespace eng {

void LookBase::setMouseHorizontalSensitivity(float v) {
  ENG_ASSERT(std::isfinite(v), "LookBase: a non-finite sensitivity");
  mouseHorizontal_ = v;
}
void LookBase::setMouseVerticalSensitivity(float v) {
  ENG_ASSERT(std::isfinite(v), "LookBase: a non-finite sensitivity");
  mouseVertical_ = v;
}
void LookBase::setControllerHorizontalSensitivity(float v) {
  ENG_ASSERT(std::isfinite(v), "LookBase: a non-finite sensitivity");
  controllerHorizontal_ = v;
}
void LookBase::setControllerVerticalSensitivity(float v) {
  ENG_ASSERT(std::isfinite(v), "LookBase: a non-finite sensitivity");
  controllerVertical_ = v;
}

void LookBase::setLockCursor(bool l) {
  lockCursor_ = l;
  if (isLive()) setCursorLocked(l);
}

void LookBase::setPitchLimits(bool clamp, float minDeg, float maxDeg) {
  ENG_ASSERT(std::isfinite(minDeg) && std::isfinite(maxDeg), "LookBase: non-finite pitch limits");
  // std::clamp needs its low bound first. With a pitch of 80, limits of 30 and -30 become -30 to
  // 30, and the setPitch below pulls the pitch to 30.
  if (minDeg > maxDeg) std::swap(minDeg, maxDeg);
  clampPitch_ = clamp;
  minPitch_ = std::clamp(minDeg, -90.f, 90.f);
  maxPitch_ = std::clamp(maxDeg, -90.f, 90.f);
  setPitch(pitch_);
}

void LookBase::setPitch(float deg) {
  ENG_ASSERT(std::isfinite(deg), "LookBase: a non-finite pitch");
  pitch_ = clampPitch_ ? std::clamp(deg, minPitch_, maxPitch_) : deg;
  applyPitch();
}

void LookBase::addPitch(float deg) {
  ENG_ASSERT(std::isfinite(deg), "LookBase: a non-finite pitch change");
  setPitch(pitch_ + (invertLook_ ? -deg : deg));
}

void LookBase::addYaw(float deg) {
  ENG_ASSERT(std::isfinite(deg), "LookBase: a non-finite yaw change");
  if (deg == 0.f) return;
  Transform* t = yawTarget();
  // Multiplying on the left turns about the fixed up axis, not the target's own axis, which may be
  // tilted.
  t->setRotation(angleAxisDeg(deg, vec3(0, 1, 0)) * t->rotation());
}

Transform* LookBase::yawTarget() const {
  if (Transform* t = yawTarget_.get()) return t;
  return &transform();
}

void LookBase::applyPitch() {
  // A positive angle about +X pitches down, so looking up is a negative rotation.
  if (Transform* t = pitchTarget_.get()) t->setLocalRotation(angleAxisDeg(-pitch_, vec3(1, 0, 0)));
}

void LookBase::setCursorLocked(bool locked) {
  input::setCursor(locked ? CursorLock::Locked : CursorLock::None, !locked);
}

bool LookBase::isCursorLocked() const { return input::cursorLock() == CursorLock::Locked; }

void LookBase::onEnable() {
  if (lockCursor_) setCursorLocked(true);
}

void LookBase::validate(LoadReport& r) {
  // Loaded fields do not pass through setPitchLimits, so their order is restored here, before
  // setPitch can clamp with them.
  if (minPitch_ > maxPitch_) {
    r.warning("minPitch", "is above maxPitch; the two are swapped");
    std::swap(minPitch_, maxPitch_);
  }
}

}  // namespace eng
