#pragma once
// A weapon mod: a data asset of chance-rolled effects that a gun runs on every ray hit, whether or not the
// hit found a hittable. This is the base the mods derive from; it does nothing by itself. It sits with the
// contracts because guns, perks (the headshot perk's effect) and the weapon-mod stations all hold mods.
#include "core/hittable.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"

namespace holdout {

class VKLHitEffect : public eng::Asset {
 public:
  virtual void OnHit(const HitInfo& /*hit*/) {}
  // Spawns the effects at a world position without a hit (the headshot perk).
  virtual void SpawnAt(eng::vec3 /*position*/) {}
};

}  // namespace holdout
