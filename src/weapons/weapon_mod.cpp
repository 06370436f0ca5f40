/*
 * Spawns a mod's effects and keeps no record of them: each goes to the pool together with its
 * lifetime. validate thins the list at load; the null checks in the HitEffect methods cover
 * entries that never went through it.
 */
#include "weapons/weapon_mod.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/core/text.hpp"
#include "engine/pool/pool.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/template.hpp"

namespace holdout {

void HitEffect::describe(eng::Fields<HitEffect>& f) {
  f.field("Type", &HitEffect::Type);
  f.field("chance", &HitEffect::chance).min(0).max(1);
  f.field("hitEffectGameobject", &HitEffect::hitEffectGameobject);
  f.field("despawnTime", &HitEffect::despawnTime).min(0);
}

bool HitEffect::Roll() const { return eng::random().chance() < chance; }

void HitEffect::TrySpawn(const HitInfo& hit) const {
  // The roll comes first, so an entry uses up one random draw per hit even if it then has nothing
  // to spawn.
  if (!Roll()) return;
  if (Type != HitEffectType::SpawnGameobject) return;
  const eng::Template* t = hitEffectGameobject.get();
  if (!t) return;
  // A hit on level ground with normal (0, 1, 0) turns the effect's +Z straight up.
  eng::pool::spawnTimed(*t, hit.raycastHit.point, eng::fromToRotation({0, 0, 1}, hit.raycastHit.normal), despawnTime);
}

// Neither chance nor Type is looked at: an entry with chance 0 still spawns here.
void HitEffect::SpawnAt(eng::vec3 position) const {
  const eng::Template* t = hitEffectGameobject.get();
  if (!t) return;
  eng::pool::spawnTimed(*t, position, eng::kIdentityQuat, despawnTime);
}

void VKLWeaponMod::describe(eng::Fields<VKLWeaponMod>& f) {
  f.field("hitEffects", &VKLWeaponMod::hitEffects);
  f.field("itemName", &VKLWeaponMod::itemName);
  f.field("rockMaterial", &VKLWeaponMod::rockMaterial);
  f.field("embersMaterial", &VKLWeaponMod::embersMaterial);
  f.field("cost", &VKLWeaponMod::cost);
}

void VKLWeaponMod::validate(eng::LoadReport& report) {
  // Collecting into a second list keeps i equal to the entry's place in the loaded list: if entry
  // 1 of three is dropped, a fault in the last is still reported as entry 2.
  std::vector<HitEffect> kept;
  for (std::size_t i = 0; i < hitEffects.size(); ++i) {
    if (hitEffects[i].hitEffectGameobject) {
      kept.push_back(hitEffects[i]);
      continue;
    }
    report.warning("hitEffects" + eng::indexSegment(i), "has no hitEffectGameobject; the entry is skipped");
  }
  hitEffects = std::move(kept);
}

void VKLWeaponMod::OnHit(const HitInfo& hit) {
  for (const HitEffect& entry : hitEffects) entry.TrySpawn(hit);
}

void VKLWeaponMod::SpawnAt(eng::vec3 position) {
  for (const HitEffect& entry : hitEffects) entry.SpawnAt(position);
}

}  // namespace holdout
