#pragma once
// Shot trails: a thin line from just in front of the muzzle to the impact (or the end of the range) that
// shrinks away, with ring particles every two units along it. A gun calls each of its trail definitions
// once per ray.
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/render/line_renderer.hpp"

namespace holdout {

struct ShotInfo;

class VKLGunVisual : public eng::Asset {
 public:
  static constexpr float kLifetime = 10;
  eng::TemplateRef spawnedVisual;   // carries a VKLGunVisualEffect
  void OnShot(const ShotInfo& shot);
  static void describe(eng::Fields<VKLGunVisual>& f);
};

class VKLGunVisualEffect : public eng::Component {
 public:
  static constexpr float kRingLifetime = 5;
  static constexpr float kRingSpacing = 2;
  static constexpr float kLineStartOffset = 0.5f;

  bool lineRendererEffect = false;
  eng::Ref<eng::LineRenderer> lineRenderer;
  eng::TemplateRef lineRendererRingPrefab;   // a particle system that emits the rings
  bool ignoreHit = false;                    // always run the full range
  float shrinkDelay = 0.15f;
  float shrinkTime = 0.15f;
  float startWidth = 0.035f;

  void OnGunShot(const ShotInfo& shot);

  static void describe(eng::Fields<VKLGunVisualEffect>& f);
};

}  // namespace holdout
