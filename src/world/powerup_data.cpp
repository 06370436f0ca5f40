#include "world/powerup_data.hpp"

#include <limits>
#include <vector>

#include "ai/ai_agent.hpp"
#include "ai/ai_wave_data.hpp"
#include "ai/barricade.hpp"
#include "ai/zombie_ai.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "player/player.hpp"
#include "world/powerup.hpp"

namespace holdout {

void VKLPowerupData::describe(eng::Fields<VKLPowerupData>& f) {
  f.field("powerUpName", &VKLPowerupData::powerUpName);
  f.field("icon", &VKLPowerupData::icon);
  f.field("powerupPrefab", &VKLPowerupData::powerupPrefab);
  f.field("powerupUIPrefab", &VKLPowerupData::powerupUIPrefab);
  f.field("duration", &VKLPowerupData::duration);
  f.field("isTimed", &VKLPowerupData::isTimed);
  f.field("spawnUI", &VKLPowerupData::spawnUI);
  f.field("killAllAI", &VKLPowerupData::killAllAI);
  f.field("repairAllBarricades", &VKLPowerupData::repairAllBarricades);
  f.field("fillAmmo", &VKLPowerupData::fillAmmo);
  f.field("powerupSpawnChance", &VKLPowerupData::powerupSpawnChance).min(0).max(1);
  f.field("modifyPlayerValues", &VKLPowerupData::modifyPlayerValues);
  f.field("powerupPlayerValues", &VKLPowerupData::powerupPlayerValues);
  f.field("waveDatas", &VKLPowerupData::waveDatas);
}

void VKLPowerupData::validate(eng::LoadReport& r) {
  // A timed kind of no length would end before its first second and leave nothing to count down.
  if (isTimed && duration < 1) {
    r.error("duration", "timed power-up '" + assetId() + "' needs at least 1 second; using 1");
    duration = 1;
  }
  if (!powerupPrefab) r.warning("powerupPrefab", "power-up '" + assetId() + "' has no pickup template; it never drops");
}

const eng::Template* VKLPowerupData::PowerupPrefab() const { return powerupPrefab.get(); }

eng::GameObject* VKLPowerupData::SpawnPowerup(eng::vec3 position) const {
  const eng::Template* t = powerupPrefab.get();
  if (!t) return nullptr;
  eng::GameObject& made = eng::pool::spawnTimed(*t, position, eng::kIdentityQuat, kPickupLifetime);
  // The kind is handed over here rather than named in the template, so a template and its kind never
  // refer to each other.
  if (auto* pickup = made.getComponent<VKLPowerup>()) pickup->powerupData = this;
  return &made;
}

bool VKLPowerupData::TrySpawnPowerup(eng::vec3 position, eng::Rng& rng) const {
  if (!(rng.chance() < powerupSpawnChance)) return false;
  return SpawnPowerup(position) != nullptr;
}

void VKLPowerupData::ApplyPowerupEffects(VKLPlayer& player, std::span<const eng::Ref<AIBarricade>> barricades) const {
  if (modifyPlayerValues) {
    if (VKLPlayerValues* values = player.GetPlayerValues()) {
      for (const PowerupPlayerValue& entry : powerupPlayerValues) {
        if (isTimed) values->SetOverride(entry.playerValueName, entry.playerValueChange, Source());
        else values->SetPlayerValue(entry.playerValueName, entry.playerValueChange);
      }
    }
    if (VKLPlayerVitals* vitals = player.GetPlayerVitals()) vitals->RefreshMultiplier();
  }
  if (killAllAI) KillAll(player);
  if (repairAllBarricades) {
    for (const eng::Ref<AIBarricade>& ref : barricades)
      if (AIBarricade* b = ref.get()) b->Repair();
  }
}

void VKLPowerupData::KillAll(VKLPlayer& player) const {
  HitInfo hit;
  hit.origin = player.GetPosition();
  hit.damage = std::numeric_limits<float>::infinity();
  hit.showImpact = false;
  hit.reportLimbHit = false;
  // Each death runs handlers that may spawn and register more agents (a drop, the director's next spawn),
  // so the loop works on a copy of the list as it stood.
  std::vector<eng::Ref<VKLAI>> snapshot;
  for (const eng::AssetRef<AIWaveData>& wave : waveDatas) {
    const AIWaveData* data = wave.get();
    if (!data) continue;
    snapshot.assign(data->SpawnedAI().begin(), data->SpawnedAI().end());
    for (const eng::Ref<VKLAI>& ref : snapshot) {
      auto* zombie = dynamic_cast<VKLZombieAI*>(ref.get());
      // An agent back in the pool waits for its next life; a dead one ignores the hit anyway.
      if (!zombie || !zombie->gameObject().activeInHierarchy() || zombie->IsDead()) continue;
      zombie->Hit(hit);
    }
  }
}

void VKLPowerupData::ResetPlayerValues(VKLPlayer& player) const {
  if (VKLPlayerValues* values = player.GetPlayerValues()) values->ClearOverrides(Source());
  // An expired health or stamina multiplier must stop counting now, not at the next perk.
  if (modifyPlayerValues)
    if (VKLPlayerVitals* vitals = player.GetPlayerVitals()) vitals->RefreshMultiplier();
}

}  // namespace holdout
