/*
 * Makes the world's component types known to the engine's registry under text names, together with
 * the names of two enums' values and the methods that level bindings may call. One function does
 * it all in a single pass, handing the powerups to their own registration function and adding the
 * perk summary provider along the way. The names are plain string literals, so renaming a C++
 * class or method leaves the registered name as it was.
 */
#include "world/world_registration.hpp"

#include "engine/core/registry.hpp"
#include "world/dynamic_lights.hpp"
#include "world/generic_interactable.hpp"
#include "world/listener_actions.hpp"
#include "world/mod_station.hpp"
#include "world/mystery_box.hpp"
#include "world/perk_purchase.hpp"
#include "world/perk_summary.hpp"
#include "world/power_objects.hpp"
#include "world/powerup_system.hpp"
#include "world/upgrade_station.hpp"
#include "world/weapon_purchase.hpp"
#include "world/world_utilities.hpp"

namespace holdout {

void registerWorld(eng::Registry& reg) {
  // The compiler does not tie this table to the enum: a new condition has no text name until a
  // pair is added here by hand.
  reg.enumType<ConditionType>({{"DoesNotHaveItem", ConditionType::DoesNotHaveItem},
                               {"HasItem", ConditionType::HasItem},
                               {"HasValue", ConditionType::HasValue},
                               {"DoesNotHaveValue", ConditionType::DoesNotHaveValue},
                               {"ValueIsNot", ConditionType::ValueIsNot},
                               {"ValueIs", ConditionType::ValueIs},
                               {"ValueIsGreaterThan", ConditionType::ValueIsGreaterThan},
                               {"ValueIsLessThan", ConditionType::ValueIsLessThan}});

  reg.component<GenericInteractable>("GenericInteractable");
  reg.component<WeaponPurchaseInteractable>("WeaponPurchaseInteractable");
  // Registered on its own because it sits on a child object beside a renderer and finds its
  // station through the parents.
  reg.component<WeaponPurchaseOutline>("WeaponPurchaseOutline");
  reg.component<UpgradeWeaponPurchaseInteractable>("UpgradeWeaponPurchaseInteractable");
  reg.component<HitEffectPurchaseInteractable>("HitEffectPurchaseInteractable");
  reg.component<PerkPurchaseInteractable>("PerkPurchaseInteractable");
  AddPerkSummaryProvider();
  registerPowerups(reg);
  reg.component<MysteryBoxInteractable>("MysteryBoxInteractable");
  reg.component<PowerObjects>("PowerObjects");
  reg.component<IncrementalPowerable>("IncrementalPowerable");
  reg.component<IncrementalDoor>("IncrementalDoor");

  // These are the names for the values that DebugDirection's direction field can hold.
  reg.enumType<DebugDirectionKind>({{"Up", DebugDirectionKind::Up},
                                    {"Down", DebugDirectionKind::Down},
                                    {"Left", DebugDirectionKind::Left},
                                    {"Right", DebugDirectionKind::Right},
                                    {"LocalForward", DebugDirectionKind::LocalForward}});
  reg.component<EndGame>("EndGame");
  // Needs no operation of its own: enabling the component is what starts the switch-off.
  reg.component<DisableGameobject>("DisableGameobject");
  reg.component<MoveObject>("MoveObject");
  reg.component<RotateObject>("RotateObject");
  reg.component<MeshSelector>("MeshSelector");
  reg.component<DebugDirection>("DebugDirection");
  reg.component<ChalkOutlineManager>("ChalkOutlineManager");
  // Operations pair a text name with a member function, so an event list can start the tween;
  // without this line Move could only be called from C++.
  reg.op<MoveObject>("Move", &MoveObject::Move);
  reg.op<RotateObject>("Rotate", &RotateObject::Rotate);
  // Lets a level pick again at any time, besides the pick made at start when selectOnStart is set.
  reg.op<MeshSelector>("Select", &MeshSelector::Select);
  reg.component<PlayPlayerSound>("PlayPlayerSound");
  reg.component<DisablePlayer>("DisablePlayer");
  reg.component<TeleportPlayer>("TeleportPlayer");
  reg.component<ModifyPlayerValue>("ModifyPlayerValue");
  reg.component<AddPlayerItem>("AddPlayerItem");
  reg.component<DynamicLightController>("DynamicLightController");
  reg.component<LightFlicker>("LightFlicker");
  reg.op<DynamicLightController>("Reset", &DynamicLightController::Reset);
  // Level bindings power these through the "Power" operation that core registers on IPowerable.
}

}  // namespace holdout
