#pragma once
// A perk's definition: bought once at a perk machine and kept in the inventory's perk list for the rest of
// the run. Its item name is what other parts look it up by ("Life Saver", "Streak Striker", "Headshot
// Heratic"); any other perk acts only through the player values it sets.
#include <cstdint>
#include <vector>

#include "core/hit_effect.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/ui/sprite.hpp"
#include "player/player_item.hpp"
#include "player/player_values.hpp"

namespace holdout {

class VKLPlayer;

class VKLPerkData : public VKLPlayerItem {
 public:
  static constexpr const char* kHeadshotPerk = "Headshot Heratic";

  bool modifyPlayerValue = false;               // apply perkPlayerValues
  bool playSound = false;                       // play sound on the player
  bool createUI = false;                        // put an icon on the HUD
  eng::AssetRef<eng::AudioClip> sound;
  std::vector<PerkPlayerValue> perkPlayerValues;   // each replaces one named value
  eng::AssetRef<VKLHitEffect> hitEffect;   // spawned on head hits for the headshot perk; none for the rest
  std::int32_t cost = 0;                        // points; 0 or less is free
  eng::TemplateRef perkUIPrefab;                // the HUD icon, a PerkUIPrefab on its root
  eng::AssetRef<eng::ui::Sprite> perkSprite;

  std::int32_t Cost() const { return cost; }
  VKLHitEffect* HitEffect() const { return hitEffect.get(); }

  // The whole effect of a bought perk, in order: the values (then the vitals pick up their multipliers),
  // the sound, the HUD icon, and last the entry in the inventory's perk list. A missing part is skipped.
  void ApplyPerk(VKLPlayer& player);

  static void describe(eng::Fields<VKLPerkData>& f);
};

}  // namespace holdout
