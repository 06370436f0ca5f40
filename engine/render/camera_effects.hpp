#pragma once
// Camera shake, virtual cameras and the dolly that carries them along a path.
#include <cstdint>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

template <class T> class Fields;
class LoadReport;

// A shake, as data (assets/data/...: {"type": "ShakePreset", ...}).
class ShakePreset : public Asset {
 public:
  float duration = 0.25f;                          // seconds
  vec3 positionAmplitude{0.02f, 0.02f, 0.01f};     // metres
  vec3 rotationAmplitudeDeg{1.5f, 1.5f, 0.75f};    // degrees
  float frequency = 18.f;                          // noise cycles a second
  float fadeIn = 0.f;                              // seconds to full strength
  void validate(LoadReport&) override;
  static void describe(Fields<ShakePreset>& f);
};

// On a camera's object: offsets only the pose that camera renders from, never the transform. Shakes run on
// scaled time and add up.
class CameraShaker : public Component {
 public:
  float strength = 1.f;

  void shake(const ShakePreset& preset, float scale = 1.f);
  void stopAll();
  int activeShakes() const { return static_cast<int>(shakes_.size()); }
  vec3 positionOffset() const { return posOffset_; }   // camera-local metres
  quat rotationOffset() const { return rotOffset_; }

  void update() override;
  void onEnable() override;
  void onDisable() override;
  static void describe(Fields<CameraShaker>& f);

 private:
  struct Active {
    ShakePreset preset;
    float scale = 1, elapsed = 0, seed = 0;
  };
  std::vector<Active> shakes_;
  vec3 posOffset_{0.f};
  quat rotOffset_{1.f, 0.f, 0.f, 0.f};
  std::uint32_t seedCounter_ = 0;
};

// Shakes every live camera shaker with the preset.
void shakeAll(const ShakePreset& preset, float scale = 1.f);

// Of the live virtual cameras, the one of highest priority (then the one enabled last) puts the main camera
// at its pose in the render phase, by a cut. With lookAt set it faces that transform.
class VirtualCamera : public Component {
 public:
  std::int32_t priority = 0;
  Ref<Transform> lookAt;
  float fovDeg = 0;   // 0 keeps the camera's own

  std::uint64_t activationOrder() const { return activation_; }
  vec3 pose(quat& rotation) const;   // the position, and the rotation written into `rotation`

  void onEnable() override;
  void onDisable() override;
  static void describe(Fields<VirtualCamera>& f);

 private:
  std::uint64_t activation_ = 0;
};
// The virtual camera that drives the main camera now; null when none is live.
VirtualCamera* activeVirtualCamera();

// Puts its object at pathPosition along a Catmull-Rom spline through `points` (world space), measured by
// arc length: 0 is the first point and 1 the last.
class SplineDolly : public Component {
 public:
  std::vector<vec3> points;
  float pathPosition = 0;
  bool faceAlongPath = false;

  void setPathPosition(float t);   // clamped to [0, 1]; moves the object at once
  vec3 evaluate(float t) const;    // by arc length, t clamped; the first point (or zero) for short paths
  vec3 tangent(float t) const;
  float length() const;
  void apply();                    // moves the object to pathPosition

  void lateUpdate() override;
  void onEnable() override;
  static void describe(Fields<SplineDolly>& f);

 private:
  void rebuild() const;
  vec3 segmentPoint(int segment, float u) const;
  mutable std::vector<vec3> cachedPoints_;
  mutable std::vector<float> table_;   // cumulative length at each sample
  mutable bool built_ = false;
};

}  // namespace eng
