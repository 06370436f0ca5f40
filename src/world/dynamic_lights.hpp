#pragma once
// The dynamic light budget: every lamp with a DynamicLightController is switched off beyond its display
// distance from the camera about to render, and fades its intensity and range over the band just inside
// that distance. DynamicLightsManager holds the controllers and updates them for each camera as it begins
// rendering, so the renderer's nearest-lights budget only ever sees lamps that are near enough to matter.
// LightFlicker jitters a light's position, rotation and intensity with smooth noise; a controller on the
// same light scales the flickering intensity instead of the still one.
#include <vector>

#include "engine/core/curve.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"

namespace eng {
class Camera;
class Light;
class LoadReport;
}

namespace holdout {

class DynamicLightController;

class DynamicLightsManager {
 public:
  // Hooks the cameras' begin-rendering notification, once for the program; later calls do nothing.
  static void Init();
  static void Register(DynamicLightController* controller);     // once each
  static void Unregister(DynamicLightController* controller);
  static void UpdateAllForCamera(eng::Camera& camera);           // every controller, in list order
  static void OnBeginCameraRendering(eng::Camera& camera);
  static std::size_t ControllerCount();
};

class LightFlicker : public eng::Component {
 public:
  static constexpr float kSeedRange = 248;   // noise offsets per axis are drawn from [0, 248]
  static constexpr int kOctaves = 2;

  float m_PositionJitterScale = 0;    // metres
  float m_RotationJitterScale = 0;    // degrees
  float m_IntensityJitterScale = 0;
  float m_Timescale = 0;              // noise units per second of game time

  // The light's still intensity plus this frame's jitter.
  float modifiedIntensity() const { return baseIntensity + flickerIntensityOffset_; }
  float flickerIntensityOffset() const { return flickerIntensityOffset_; }
  eng::vec3 NoiseSeeds() const { return {noiseSeedX, noiseSeedY, noiseSeedZ}; }

  // Per axis, the mean of the noise at coordinate x frequency x i for i = 1 .. octaves: in [0, 1].
  static eng::vec3 FractalNoise(eng::vec3 coordinate, int octaves, float frequency);

  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<LightFlicker>& f);

 private:
  eng::Ref<eng::Light> targetLight;
  eng::vec3 startPosition{0.f};
  eng::quat startRotation{1.f, 0.f, 0.f, 0.f};
  float baseIntensity = 0;
  float noiseSeedX = 0, noiseSeedY = 0, noiseSeedZ = 0;
  float flickerIntensityOffset_ = 0;
  bool started_ = false;
  // Seeded from this object's id, so every lamp has its own flicker and nobody else's draws move.
  eng::Rng rng_{0};
};

class DynamicLightController : public eng::Component {
 public:
  float maxDisplayDistance = 50;     // metres from the rendering camera; off from here on
  float attenuationDistance = 5;     // the fade band just inside maxDisplayDistance
  eng::AnimationCurve intensityCurve = eng::AnimationCurve::linear01();   // factor by closeness in the band
  eng::AnimationCurve rangeCurve = eng::AnimationCurve::linear01();

  void UpdateForCamera(const eng::Camera& camera);
  // The light as it would be with nothing faded: on when this controller is, at full intensity and range.
  void Reset();

  eng::Light* TargetLight() const { return targetLight.get(); }
  float BaseIntensity() const { return baseIntensity; }
  float BaseRange() const { return baseRange; }

  void awake() override;
  void onDestroy() override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<DynamicLightController>& f);

 private:
  float stillIntensity() const;   // the flicker's while it runs, else the base

  eng::Ref<eng::Light> targetLight;
  eng::Ref<LightFlicker> flicker;
  float baseIntensity = 0;
  float baseRange = 0;
};

}  // namespace holdout
