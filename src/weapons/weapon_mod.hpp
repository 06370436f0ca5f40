#pragma once
// The weapon mod a gun owns, a perk ties to head hits and a grenade sets off: a list of effect entries, each
// spawning its effect object from the pool. On a gun hit every entry rolls its own chance, so one hit can set
// off several entries or none; at a bare position (perk, grenade) every entry spawns without a roll. The
// station that sells the mod reads its name, price and the two materials of the rock.
#include <cstdint>
#include <string>
#include <vector>

#include "core/hit_effect.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"

namespace eng {
class Material;
}

namespace holdout {

enum class HitEffectType : std::int32_t { SpawnGameobject = 0 };

struct HitEffect {
  HitEffectType Type = HitEffectType::SpawnGameobject;
  float chance = 0.5f;                    // per hit
  eng::TemplateRef hitEffectGameobject;   // the effect object, spawned from the pool
  float despawnTime = 5;                  // seconds before the pool takes it back

  // A draw in [0, 1) below `chance`: 0 never fires, 1 always does.
  bool Roll() const;
  // Roll, then spawn at the hit point, turned from +Z onto the hit normal.
  void TrySpawn(const HitInfo& hit) const;
  // No roll: at the position, unrotated.
  void SpawnAt(eng::vec3 position) const;

  static void describe(eng::Fields<HitEffect>& f);
};

class VKLWeaponMod : public VKLHitEffect {
 public:
  std::vector<HitEffect> hitEffects;
  std::string itemName;
  eng::AssetRef<const eng::Material> rockMaterial;
  eng::AssetRef<const eng::Material> embersMaterial;
  std::int32_t cost = 0;

  void OnHit(const HitInfo& hit) override;
  void SpawnAt(eng::vec3 position) override;

  const std::string& ItemName() const { return itemName; }
  const eng::Material* RockMaterial() const { return rockMaterial.get(); }
  const eng::Material* EmbersMaterial() const { return embersMaterial.get(); }
  std::int32_t Cost() const { return cost; }

  // An entry without a template could never spawn anything: it is dropped, with one warning.
  void validate(eng::LoadReport& report) override;
  static void describe(eng::Fields<VKLWeaponMod>& f);
};

}  // namespace holdout
