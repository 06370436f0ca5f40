#include "world/world_registration.hpp"

#include "engine/core/registry.hpp"
#include "world/generic_interactable.hpp"
#include "world/powerup_system.hpp"
#include "world/mystery_box.hpp"
#include "world/upgrade_station.hpp"
#include "world/weapon_purchase.hpp"

namespace holdout {

void registerWorld(eng::Registry& reg) {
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
  reg.component<WeaponPurchaseOutline>("WeaponPurchaseOutline");
  reg.component<UpgradeWeaponPurchaseInteractable>("UpgradeWeaponPurchaseInteractable");
  registerPowerups(reg);
  reg.component<MysteryBoxInteractable>("MysteryBoxInteractable");
  // Level bindings power these through the "Power" operation that core registers on IPowerable.
}

}  // namespace holdout
