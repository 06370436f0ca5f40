#include "player/player_registration.hpp"

#include "engine/core/registry.hpp"
#include "player/arms_animator.hpp"
#include "player/item_animation_data.hpp"
#include "player/player_character.hpp"
#include "player/player_equipable.hpp"
#include "player/player_hub.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "player/player_item.hpp"
#include "player/player_values.hpp"
#include "player/player_vitals.hpp"
#include "player/transform_override.hpp"

namespace holdout {

void registerPlayer(eng::Registry& reg) {
  reg.component<VKLPlayerValues>("VKLPlayerValues");
  reg.component<VKLPlayerVitals>("VKLPlayerVitals");
  reg.component<VKLPlayerInventory>("VKLPlayerInventory");
  reg.component<TransformOverride>("TransformOverride", TransformOverride::kExecutionOrder);
  reg.abstractComponent<VKLPlayerEquipable>("VKLPlayerEquipable");
  reg.abstractComponent<ItemAnimationDataBehaviour>("ItemAnimationDataBehaviour");
  reg.abstractComponent<IPlayerHub>("IPlayerHub");
  reg.abstractComponent<IPlayerCharacter>("IPlayerCharacter");
  reg.abstractComponent<IArmsAnimator>("IArmsAnimator");
  reg.abstractComponent<IPlayerHud>("IPlayerHud");

  reg.asset<VKLPlayerItem>("VKLPlayerItem");

  // For level bindings and buttons.
  reg.op<VKLPlayerInventory, int>("AddPoints", &VKLPlayerInventory::AddPoints);
  reg.op<VKLPlayerInventory, int>("RemovePoints", &VKLPlayerInventory::RemovePoints);
  reg.op<VKLPlayerVitals>("RefreshMultiplier", &VKLPlayerVitals::RefreshMultiplier);
}

}  // namespace holdout
