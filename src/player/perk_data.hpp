#pragma once
// A perk's definition: bought once at a perk machine and kept in the inventory's perk list for the rest of
// the run. Its item name is what other parts look it up by ("Life Saver", "Streak Striker", "Headshot
// Heratic"). For now it carries what the inventory reads; the machine's prices, sounds and icons join it
// with the perk machines.
#include "core/hit_effect.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "player/player_item.hpp"

namespace holdout {

class VKLPerkData : public VKLPlayerItem {
 public:
  static constexpr const char* kHeadshotPerk = "Headshot Heratic";

  eng::AssetRef<VKLHitEffect> hitEffect;   // spawned on head hits for the headshot perk; none for the rest

  VKLHitEffect* HitEffect() const { return hitEffect.get(); }

  static void describe(eng::Fields<VKLPerkData>& f);
};

}  // namespace holdout
