#pragma once
// A kind of power-up: what a killed zombie may leave floating, and what collecting it does. The asset holds
// only edited data; the run-time state of an effect (seconds left, its HUD entry, who collected it) lives
// in the level's power-up director, so a reload or a second level never reads state of the previous one.
//
// Effects, any combination: named player values (for `duration` seconds when timed, then they go again;
// for good otherwise), kill every zombie the listed wave data spawned, repair every barricade, refill the
// reserve of every held gun.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/sprite.hpp"
#include "player/player_values.hpp"

namespace eng {
class GameObject;
class LoadReport;
class Rng;
class Template;
}  // namespace eng

namespace holdout {

class AIBarricade;
class AIWaveData;
class VKLPlayer;

class VKLPowerupData : public eng::Asset {
 public:
  static constexpr float kPickupLifetime = 30;   // seconds an uncollected pickup floats

  std::string powerUpName;
  eng::AssetRef<const eng::ui::Sprite> icon;
  eng::TemplateRef powerupPrefab;      // the floating pickup, a VKLPowerup on its root
  eng::TemplateRef powerupUIPrefab;    // the HUD entry, a VKLPowerupUI on its root
  std::int32_t duration = 30;          // seconds of a timed effect
  bool isTimed = false;
  bool spawnUI = false;
  bool killAllAI = false;
  bool repairAllBarricades = false;
  bool fillAmmo = false;
  float powerupSpawnChance = 0.1f;     // 0 to 1, when this kind is the one drawn for a death
  bool modifyPlayerValues = false;
  std::vector<PowerupPlayerValue> powerupPlayerValues;
  std::vector<eng::AssetRef<AIWaveData>> waveDatas;   // whose spawned zombies a kill-all reaches

  const std::string& PowerupName() const { return powerUpName; }
  float PowerupSpawnChance() const { return powerupSpawnChance; }
  const eng::Template* PowerupPrefab() const;
  const eng::ui::Sprite* Icon() const { return icon.get(); }

  // A pickup from the pool at the position, unrotated, gone again after 30 s. Null without a template.
  eng::GameObject* SpawnPowerup(eng::vec3 position) const;
  // One draw in [0, 1): below the chance, a pickup as above. Whether one dropped.
  bool TrySpawnPowerup(eng::vec3 position, eng::Rng& rng) const;

  // The values, then kill-all, then repair-all, each when set. A timed kind writes its values as
  // overrides of its own source, which ResetPlayerValues clears; a lasting one writes the base values, as
  // a perk does. The vitals pick up health and stamina multipliers at once.
  void ApplyPowerupEffects(VKLPlayer& player, std::span<const eng::Ref<AIBarricade>> barricades) const;
  // Takes this kind's overrides off the player's values and lets the vitals see what is left.
  void ResetPlayerValues(VKLPlayer& player) const;
  PlayerValueSource Source() const { return PlayerValueSource::Of(*this); }

  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<VKLPowerupData>& f);

 private:
  void KillAll(VKLPlayer& player) const;
};

}  // namespace holdout
