#pragma once
// The look component: yaw turns the yaw target (this object's transform unless set), pitch tilts the
// pitch target (the character's eye pivot) within the clamp. The character's input handling reads the
// four sensitivities through virtual getters, so a game can scale them by its settings; setters store the
// base values.
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {

class LookBase : public Component {
 public:
  virtual float mouseHorizontalSensitivity() const { return mouseHorizontal_; }
  virtual void setMouseHorizontalSensitivity(float v);
  virtual float mouseVerticalSensitivity() const { return mouseVertical_; }
  virtual void setMouseVerticalSensitivity(float v);
  virtual float controllerHorizontalSensitivity() const { return controllerHorizontal_; }
  virtual void setControllerHorizontalSensitivity(float v);
  virtual float controllerVerticalSensitivity() const { return controllerVertical_; }
  virtual void setControllerVerticalSensitivity(float v);

  bool lockCursor() const { return lockCursor_; }   // lock the cursor while enabled
  void setLockCursor(bool l);
  bool invertLook() const { return invertLook_; }
  void setInvertLook(bool i) { invertLook_ = i; }
  bool clampPitch() const { return clampPitch_; }
  float minPitch() const { return minPitch_; }
  float maxPitch() const { return maxPitch_; }
  void setPitchLimits(bool clamp, float minDeg, float maxDeg);

  // Degrees, positive looking up.
  float pitch() const { return pitch_; }
  void setPitch(float deg);
  void addYaw(float deg);     // positive turns right
  void addPitch(float deg);   // passes the inversion and the clamp

  Transform* yawTarget() const;
  void setYawTarget(Transform* t) { yawTarget_ = Ref<Transform>(t); }
  Transform* pitchTarget() const { return pitchTarget_.get(); }
  void setPitchTarget(Transform* t) { pitchTarget_ = Ref<Transform>(t); }

  void setCursorLocked(bool locked);
  bool isCursorLocked() const;

  void onEnable() override;
  void validate(LoadReport& r) override;
  template <class S>
  static void describe(Fields<S>& f) {
    f.field("lockCursor", &LookBase::lockCursor_);
    f.field("invertLook", &LookBase::invertLook_);
    f.field("clampPitch", &LookBase::clampPitch_);
    f.field("minPitch", &LookBase::minPitch_).min(-90).max(90);
    f.field("maxPitch", &LookBase::maxPitch_).min(-90).max(90);
    f.field("mouseHorizontalSensitivity", &LookBase::mouseHorizontal_);
    f.field("mouseVerticalSensitivity", &LookBase::mouseVertical_);
    f.field("controllerHorizontalSensitivity", &LookBase::controllerHorizontal_);
    f.field("controllerVerticalSensitivity", &LookBase::controllerVertical_);
    f.field("yawTarget", &LookBase::yawTarget_);
    f.field("pitchTarget", &LookBase::pitchTarget_);
  }

 private:
  void applyPitch();
  bool lockCursor_ = true;
  bool invertLook_ = false;
  bool clampPitch_ = true;
  float minPitch_ = -85.f;
  float maxPitch_ = 85.f;
  float mouseHorizontal_ = 1.f;
  float mouseVertical_ = 1.f;
  float controllerHorizontal_ = 1.f;
  float controllerVertical_ = 1.f;
  Ref<Transform> yawTarget_;
  Ref<Transform> pitchTarget_;
  float pitch_ = 0.f;
};

}  // namespace eng
