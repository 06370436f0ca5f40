#include "player/perk_data.hpp"

#include "engine/core/fields.hpp"

namespace holdout {

void VKLPerkData::describe(eng::Fields<VKLPerkData>& f) {
  VKLPlayerItem::describe(f);
  f.field("hitEffect", &VKLPerkData::hitEffect);
}

}  // namespace holdout
