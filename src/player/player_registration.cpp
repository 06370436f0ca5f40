/*
 * Enters the player's types into the engine registry under string names: components, then abstract
 * bases and contracts, assets, one enum, and the operations that level bindings and buttons call.
 * No part is created and no operation is run here; the function only hands over types, names and
 * member function pointers. The names are literals apart from the C++ types, so renaming a class
 * leaves its registered name as it was until the string is edited too.
 */
#include "player/player_registration.hpp"

#include "engine/core/registry.hpp"
#include "player/arms_animator.hpp"
#include "player/auto_foot_steps.hpp"
#include "player/held_gun.hpp"
#include "player/item_animation_data.hpp"
#include "player/perk_data.hpp"
#include "player/perk_ui_prefab.hpp"
#include "player/player.hpp"
#include "player/player_audio_profile.hpp"
#include "player/player_character.hpp"
#include "player/player_equipable.hpp"
#include "player/player_hub.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "player/player_item.hpp"
#include "player/player_look.hpp"
#include "player/player_manager.hpp"
#include "player/player_streak_manager.hpp"
#include "player/player_movement.hpp"
#include "player/player_values.hpp"
#include "player/player_vitals.hpp"
#include "player/transform_override.hpp"

namespace holdout {

void registerPlayer(eng::Registry& reg) {
  reg.component<VKLPlayerValues>("VKLPlayerValues");
  reg.component<VKLPlayerVitals>("VKLPlayerVitals");
  reg.component<VKLPlayerInventory>("VKLPlayerInventory");
  // This type and VKLPlayerUI bring an execution order from a constant in their class; the other
  // components pass none.
  reg.component<TransformOverride>("TransformOverride", TransformOverride::kExecutionOrder);
  reg.component<VKLPlayer>("VKLPlayer");
  reg.component<VKLPlayerManager>("VKLPlayerManager");
  reg.component<VKLPlayerCharacter>("VKLPlayerCharacter");
  reg.component<VKLPlayerLook>("VKLPlayerLook");
  reg.component<VKLPlayerUI>("VKLPlayerUI", VKLPlayerUI::kExecutionOrder);
  reg.component<PerkUIPrefab>("PerkUIPrefab");
  reg.component<VKLPlayerStreakManager>("VKLPlayerStreakManager");
  reg.component<AutoFootSteps>("AutoFootSteps");
  reg.component<VKLAutoFootSteps>("VKLAutoFootSteps");
  reg.component<FootMaterialTag>("FootMaterialTag");
  // These eight are registered as abstract. VKLPlayerCharacter implements IPlayerCharacter, for
  // one, and the streak manager holds its player as a Ref to IPlayerHub, not to a concrete class.
  reg.abstractComponent<VKLPlayerEquipable>("VKLPlayerEquipable");
  reg.abstractComponent<ItemAnimationDataBehaviour>("ItemAnimationDataBehaviour");
  reg.abstractComponent<IPlayerHub>("IPlayerHub");
  reg.abstractComponent<IPlayerCharacter>("IPlayerCharacter");
  reg.abstractComponent<IArmsAnimator>("IArmsAnimator");
  reg.abstractComponent<IArmKinematics>("IArmKinematics");
  reg.abstractComponent<IAmmoReceiver>("IAmmoReceiver");
  reg.abstractComponent<IPlayerHud>("IPlayerHud");

  reg.asset<VKLPlayerItem>("VKLPlayerItem");
  reg.asset<VKLPerkData>("VKLPerkData");
  reg.asset<VKLPlayerAudioProfile>("VKLPlayerAudioProfile");
  reg.asset<FootProfile>("FootProfile");
  // All ten enumerators are listed, even Running and Crouching, which GetStance never returns. An
  // enumerator added to CharacterState needs a pair here as well.
  reg.enumType<CharacterState>({{"Idle", CharacterState::Idle},
                                {"Walking", CharacterState::Walking},
                                {"Running", CharacterState::Running},
                                {"Sprinting", CharacterState::Sprinting},
                                {"Crouching", CharacterState::Crouching},
                                {"Sliding", CharacterState::Sliding},
                                {"InAir", CharacterState::InAir},
                                {"CrouchingIdle", CharacterState::CrouchingIdle},
                                {"CrouchWalking", CharacterState::CrouchWalking},
                                {"Aiming", CharacterState::Aiming}});

  // For level bindings and buttons.
  reg.op<VKLPlayerInventory, int>("AddPoints", &VKLPlayerInventory::AddPoints);
  reg.op<VKLPlayerInventory, int>("RemovePoints", &VKLPlayerInventory::RemovePoints);
  // The vitals copy their multipliers from the player values inside this call, so a binding that
  // changes "StaminaMultiplier" has to be followed by this one before stamina sees it.
  reg.op<VKLPlayerVitals>("RefreshMultiplier", &VKLPlayerVitals::RefreshMultiplier);
  // Called this way, only the pose changes; on death and revive VKLPlayerVitals switches the input
  // off in a separate call.
  reg.op<VKLPlayerCharacter>("Prone", &VKLPlayerCharacter::Prone);
  reg.op<VKLPlayerCharacter>("StopProne", &VKLPlayerCharacter::StopProne);
}

}  // namespace holdout
