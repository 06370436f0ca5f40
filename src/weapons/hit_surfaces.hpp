#pragma once
// World-side hittables and hit effects: impact puffs on surfaces, blood splat decals where blood particles
// land, a quality-keyed particle list, and a target dummy that reads out the damage it takes.
#include <string>
#include <vector>

#include "core/hittable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/render/particle_system.hpp"
#include "player/foot_surface.hpp"

namespace eng::ui {
class Text;
}

namespace holdout {

// Walls, floors and props that show impacts. Surfaces take no damage.
class VKLSurface : public eng::Component, public IHittable, public IFootSurface {
 public:
  static constexpr float kEffectLifetime = 6;

  std::string surfaceName;                 // the footsteps read it
  std::vector<eng::TemplateRef> hitEffects;

  // One impact when the record asks for it and names the collider struck; an area hit shows nothing.
  void Hit(HitInfo info) override;
  // One random impact effect at the hit point, its forward axis along the hit normal.
  void SpawnEffect(const eng::RaycastHit& hit);
  // One random impact effect at a position, its forward axis along the position vector itself.
  void SpawnEffect(eng::vec3 position);
  const eng::Template* GetRandomHitEffect() const;   // null when the list is empty
  const std::string& FootSurfaceName() const override { return surfaceName; }

  static void describe(eng::Fields<VKLSurface>& f);

 private:
  void SpawnImpact(const eng::RaycastHit& hit);
};

// On a blood particle effect: a decal where each particle touches the world, floors and walls apart.
class BloodSplatSpawner : public eng::Component, public eng::IParticleCollisionReceiver {
 public:
  static constexpr float kDecalLifetime = 15;

  eng::Ref<eng::ParticleSystem> part;
  std::vector<eng::TemplateRef> horizontalBloodSplats;   // floors and upward-facing surfaces
  std::vector<eng::TemplateRef> verticalBloodSplats;     // walls and everything else

  void onParticleCollision(eng::GameObject& other) override;
  void validate(eng::LoadReport& report) override;

  // Where and how one splat goes for a collision event; the decal faces into the surface.
  struct Placement {
    eng::vec3 position{0.f};
    eng::quat rotation{1, 0, 0, 0};
    bool horizontal = false;
  };
  static Placement Place(const eng::ParticleCollision& event);

  static void describe(eng::Fields<BloodSplatSpawner>& f);

 private:
  std::vector<eng::ParticleCollision> collisionEvents;   // reused by every callback
};

enum class ParticleQuality : std::int32_t { Low = 0, Medium = 1, High = 2 };

struct SpawnableParticleEntry {
  ParticleQuality quality = ParticleQuality::Low;
  eng::TemplateRef particlePrefab;
  ParticleQuality Quality() const { return quality; }
  const eng::Template* ParticlePrefab() const { return particlePrefab.get(); }
  static void describe(eng::Fields<SpawnableParticleEntry>& f);
};

class SpawnableParticle : public eng::Asset {
 public:
  std::vector<SpawnableParticleEntry> particleEntries;
  static void describe(eng::Fields<SpawnableParticle>& f);
};

// A target dummy for tuning weapons: sums the damage of a short window and reads out the sum and the
// highest sum so far. With hitEffects it also shows impacts (or blood) where it is hit.
class DamageTester : public eng::Component, public IHittable {
 public:
  eng::Ref<eng::ui::Text> text;   // the read-out; none keeps it in Readout() only
  float damageTimeFrame = 1;
  std::vector<eng::TemplateRef> hitEffects;   // spawned at the hit point facing out, like a surface

  void Hit(HitInfo info) override;
  void ResetValues();
  void update() override;

  float DamageSum() const { return damageSum; }
  float HighestDamage() const { return highestDamage; }
  float TotalDamage() const { return totalDamage; }
  int HitCount() const { return hitCount; }
  // "DPS: {sum}\nHighest: {highest}\n", also written to the text when there is one.
  const std::string& Readout() const { return readout; }

  static void describe(eng::Fields<DamageTester>& f);

 private:
  void show(std::string s);
  float damageSum = 0, highestDamage = 0, windowCountdown = 0;
  double windowEndTime = 0;
  float totalDamage = 0;   // every hit since the start, for tests and the summary
  int hitCount = 0;
  std::string readout;
};

}  // namespace holdout
