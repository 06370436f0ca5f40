#pragma once
// The effect objects a weapon mod spawns. Each acts once, the moment the pool enables it: it finds the
// hittables around it with one sphere overlap and acts on them through the hit contract. A hittable with
// several colliders in the sphere (a zombie's hit zones) is met once per collider, so area damage lands once
// per zone in reach.
#include <cstdint>
#include <vector>

#include "core/hittable.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class LineRenderer;
}

namespace holdout {

class HitEffectBase : public eng::Component {
 public:
  // Every hittable on a collider overlapping the sphere (all layers), in the physics engine's order.
  virtual std::vector<IHittable*> GetHittables(eng::vec3 position, float radius);
  virtual void Execute() = 0;
  // Around this effect's own position.
  std::vector<IHittable*> GetHittables(float radius);

  // The position of a hittable's own object.
  static eng::vec3 PositionOf(IHittable& hittable);

  void onEnable() override { Execute(); }
};

// Jumps up and sideways from the impact, damages everything in reach and draws arcs to the nearest few.
class BallLightningHitEffect : public HitEffectBase {
 public:
  static constexpr float kLineWidth = 0.35f;
  static constexpr float kFadeDelay = 0.5f;
  static constexpr float kFadeSeconds = 0.5f;
  static constexpr float kArcJitter = 0.6f;

  float radius = 1;
  std::int32_t maxTargets = 5;
  float damage = 50;
  eng::Ref<eng::LineRenderer> lineRenderer;
  float deviation = 3;

  void onEnable() override;
  void Execute() override;
  // Without its line it cannot draw its arcs: it does nothing, reported once at load.
  void validate(eng::LoadReport& report) override;
  static void describe(eng::Fields<BallLightningHitEffect>& f);
};

class ExplosionHitEffect : public HitEffectBase {
 public:
  float radius = 1;
  float damage = 1500;
  bool shouldSpawnVFX = false;   // struck hittables may show impact and blood effects (about half of them)

  void Execute() override;
  static void describe(eng::Fields<ExplosionHitEffect>& f);
};

}  // namespace holdout
