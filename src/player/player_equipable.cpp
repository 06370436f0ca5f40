/*
 * Resolves a held item's animation data: a reference already set wins, otherwise the item's own
 * object is searched and the result stored.
 */
#include "player/player_equipable.hpp"

#include "player/item_animation_data.hpp"

namespace holdout {

ItemAnimationDataBehaviour* VKLPlayerEquipable::GetEquipableAnimationData() {
  if (ItemAnimationDataBehaviour* data = equipableAnimationData.get()) return data;
  ItemAnimationDataBehaviour* found = getComponent<ItemAnimationDataBehaviour>();
  equipableAnimationData = found;
  return found;
}

}  // namespace holdout
