/*
 * Keeps a program-wide list of controllers and, each time a camera is about to render, has each
 * one set its light from that camera's distance. A controller joins the list in awake and leaves
 * it in onDestroy; the first to join also hooks the camera notification. A light with both
 * components has its intensity written by the flicker in update and by the controller for each
 * camera. Both work from values stored in awake, not from the light's current ones, so fades do
 * not build up. With several cameras, the light holds what the last one set.
 */
#include "world/dynamic_lights.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/app.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/noise.hpp"
#include "engine/core/time.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"

namespace holdout {

// ---- the registry ----

namespace {

// Weak handles: a controller of a world that went away without its destroy pass reads none and is
// dropped, never touched.
std::vector<eng::Ref<DynamicLightController>>& controllers() {
  static std::vector<eng::Ref<DynamicLightController>> list;
  return list;
}

bool& hooked() {
  static bool h = false;
  return h;
}

// Clears the flag as well, so a later Register would hook the camera again.
void Unhook() {
  if (!hooked()) return;
  eng::Camera::beginRendering.unsubscribe(&DynamicLightsManager::OnBeginCameraRendering);
  eng::app::quitting.unsubscribe(&Unhook);
  hooked() = false;
}

}  // namespace

// Register comes through here each time; the flag keeps that to one subscription.
void DynamicLightsManager::Init() {
  if (hooked()) return;
  hooked() = true;
  eng::Camera::beginRendering.subscribe(&DynamicLightsManager::OnBeginCameraRendering);
  eng::app::quitting.subscribe(&Unhook);
}

void DynamicLightsManager::Register(DynamicLightController* controller) {
  if (!controller) return;
  Init();
  auto& list = controllers();
  // A second entry would run the same update twice for each camera.
  for (const auto& c : list)
    if (c.get() == controller) return;
  list.emplace_back(controller);
}

void DynamicLightsManager::Unregister(DynamicLightController* controller) {
  auto& list = controllers();
  std::erase_if(list, [controller](const eng::Ref<DynamicLightController>& c) {
    return !c || c.get() == controller;
  });
}

void DynamicLightsManager::UpdateAllForCamera(eng::Camera& camera) {
  auto& list = controllers();
  bool stale = false;
  // Goes by index and reads the size on each pass, so a controller added during the loop leaves no
  // broken iterator. Dead handles are just noted here and erased after the loop, which keeps the
  // indexes steady.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (DynamicLightController* c = list[i].get()) c->UpdateForCamera(camera);
    else stale = true;
  }
  if (stale) std::erase_if(list, [](const eng::Ref<DynamicLightController>& c) { return !c; });
}

void DynamicLightsManager::OnBeginCameraRendering(eng::Camera& camera) { UpdateAllForCamera(camera); }

std::size_t DynamicLightsManager::ControllerCount() {
  auto& list = controllers();
  return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const auto& c) { return bool(c); }));
}

// ---- the flicker ----

void LightFlicker::describe(eng::Fields<LightFlicker>& f) {
  f.field("m_PositionJitterScale", &LightFlicker::m_PositionJitterScale);
  f.field("m_RotationJitterScale", &LightFlicker::m_RotationJitterScale);
  f.field("m_IntensityJitterScale", &LightFlicker::m_IntensityJitterScale);
  f.field("m_Timescale", &LightFlicker::m_Timescale);
}

void LightFlicker::validate(eng::LoadReport& r) {
  if (!getComponent<eng::Light>()) r.error("", "no light on this object: the flicker only moves the object");
}

// Octaves weigh the same, and their frequency grows in even steps rather than doubling: with
// frequency 1 and two octaves, a coordinate of 10 is sampled at 10 and 20.
eng::vec3 LightFlicker::FractalNoise(eng::vec3 coordinate, int octaves, float frequency) {
  eng::vec3 sum(0.f);
  // Avoids dividing by zero; 0.5 is the middle of the range, which update turns into no jitter.
  if (octaves < 1) return eng::vec3(0.5f);
  for (int i = 1; i <= octaves; ++i) {
    const float scale = frequency * static_cast<float>(i);
    sum += eng::vec3(eng::perlin1(coordinate.x * scale), eng::perlin1(coordinate.y * scale),
                     eng::perlin1(coordinate.z * scale));
  }
  return sum / static_cast<float>(octaves);
}

void LightFlicker::awake() {
  targetLight = getComponent<eng::Light>();
  // Read before any controller on the same light has faded it.
  if (eng::Light* l = targetLight.get()) baseIntensity = l->intensity;
}

void LightFlicker::start() {
  rng_ = eng::Rng(gameObject().id());
  noiseSeedX = rng_.value() * kSeedRange;
  noiseSeedY = rng_.value() * kSeedRange;
  noiseSeedZ = rng_.value() * kSeedRange;
  // update writes absolute poses built from this one, so a move made by other code after start is
  // lost while the flicker runs.
  startPosition = transform().position();
  startRotation = transform().rotation();
  started_ = true;
}

void LightFlicker::update() {
  // With a timescale of 0 the coordinates stay at the seeds: the jitter is then a fixed offset,
  // not none.
  const float s = static_cast<float>(eng::time::now()) * m_Timescale;
  const eng::vec3 n = FractalNoise({s + noiseSeedX, s + noiseSeedY, s + noiseSeedZ}, kOctaves, 1);
  // Maps [0, 1] to [-1, 1]. Noise of 0.75 gives 0.5, so an intensity scale of 2 adds 1 to the
  // base.
  const eng::vec3 v = 2.f * n - eng::vec3(1.f);
  transform().setPositionAndRotation(startPosition + v * m_PositionJitterScale,
                                     startRotation * eng::fromEulerDeg(v * m_RotationJitterScale));
  // Shares the x noise with the position, so brightness rises and falls together with the x
  // offset.
  flickerIntensityOffset_ = v.x * m_IntensityJitterScale;
  if (eng::Light* l = targetLight.get()) l->intensity = modifiedIntensity();
}

// A stopped flicker leaves its light still, where and as bright as it was authored.
void LightFlicker::onDisable() {
  flickerIntensityOffset_ = 0;
  // Before start has run the stored pose is still the origin, and restoring it would move the lamp
  // there.
  if (!started_) return;
  transform().setPositionAndRotation(startPosition, startRotation);
  if (eng::Light* l = targetLight.get()) l->intensity = baseIntensity;
}

// ---- the controller ----

void DynamicLightController::describe(eng::Fields<DynamicLightController>& f) {
  f.field("maxDisplayDistance", &DynamicLightController::maxDisplayDistance).min(0);
  f.field("attenuationDistance", &DynamicLightController::attenuationDistance).min(0);
  f.field("intensityCurve", &DynamicLightController::intensityCurve);
  f.field("rangeCurve", &DynamicLightController::rangeCurve);
}

void DynamicLightController::validate(eng::LoadReport& r) {
  if (!getComponent<eng::Light>()) r.error("", "no light on this object: the controller does nothing");
}

void DynamicLightController::awake() {
  targetLight = getComponent<eng::Light>();
  flicker = getComponent<LightFlicker>();
  if (eng::Light* l = targetLight.get()) {
    baseIntensity = l->intensity;
    baseRange = l->range;
  }
  // Registered last, once the base values that UpdateForCamera multiplies are in place.
  DynamicLightsManager::Register(this);
}

void DynamicLightController::onDestroy() { DynamicLightsManager::Unregister(this); }

// The fade must scale this and not light->intensity, which may still hold the faded value from an
// earlier camera.
float DynamicLightController::stillIntensity() const {
  const LightFlicker* f = flicker.get();
  return f && f->isLive() ? f->modifiedIntensity() : baseIntensity;
}

void DynamicLightController::UpdateForCamera(const eng::Camera& camera) {
  eng::Light* light = targetLight.get();
  if (!light || !isLive()) return;
  const float d = glm::distance(camera.transform().position(), transform().position());
  // Exactly at the limit counts as off, and the negated test also sends a NaN distance here.
  if (!(d < maxDisplayDistance)) {
    light->setEnabled(false);
    return;
  }
  light->setEnabled(true);
  // With the defaults 50 and 5 the fade starts at 45: at distance 47, t is 0.4 and both curves are
  // read at 0.6. A band wider than the limit starts below zero, so the light is partly faded even
  // at distance 0.
  const float fadeStart = maxDisplayDistance - attenuationDistance;
  const float band = maxDisplayDistance - fadeStart;
  // Without a band t stays 0, so the light keeps the curves' value at 1 right up to the cutoff.
  const float t = band > 0 ? std::clamp((d - fadeStart) / band, 0.f, 1.f) : 0.f;
  light->intensity = intensityCurve.evaluate(1 - t) * stillIntensity();
  light->range = rangeCurve.evaluate(1 - t) * baseRange;
}

void DynamicLightController::Reset() {
  eng::Light* light = targetLight.get();
  if (!light) return;
  light->setEnabled(enabled());
  light->intensity = stillIntensity();
  light->range = baseRange;
}

}  // namespace holdout
