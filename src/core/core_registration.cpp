/*
 * Makes the core types known to the registry by name: the limb enum, the variable assets and the
 * abstract contracts with the Power operation. It also ties the reset of the touch channels to
 * every scene load.
 */
#include "core/core_registration.hpp"

#include "core/ai_target.hpp"
#include "core/gameplay_events.hpp"
#include "core/hittable.hpp"
#include "core/interactable.hpp"
#include "core/powerable.hpp"
#include "core/upgradable.hpp"
#include "core/value_channels.hpp"
#include "engine/core/registry.hpp"
#include "engine/scene/scene_loader.hpp"

namespace holdout {

namespace {
// A named function rather than a lambda, so registerCore can pass the same address to unsubscribe
// and subscribe.
void resetChannelsOnSceneLoad(eng::Scene&) { resetTouchChannels(); }
}  // namespace

void registerCore(eng::Registry& reg) {
  reg.enumType<LimbType>({{"Head", LimbType::Head},
                          {"Torso", LimbType::Torso},
                          {"LeftArm", LimbType::LeftArm},
                          {"RightArm", LimbType::RightArm},
                          {"LeftLeg", LimbType::LeftLeg},
                          {"RightLeg", LimbType::RightLeg}});

  reg.asset<BoolVariable>("BoolVariable");
  reg.asset<Vector2Variable>("Vector2Variable");
  // These share class names with the two above but live in another namespace; the prefix keeps the
  // registered names distinct.
  reg.asset<values::BoolVariable>("values.BoolVariable");
  reg.asset<values::IntVariable>("values.IntVariable");
  reg.asset<values::FloatVariable>("values.FloatVariable");
  reg.asset<values::Vector2Variable>("values.Vector2Variable");

  // Contracts that level files may name in references ({"object": "...", "component": "IHittable"}).
  reg.abstractComponent<IInteractable>("IInteractable");
  reg.abstractComponent<IInteractNotifier>("IInteractNotifier");
  reg.abstractComponent<InteractableListener>("InteractableListener");
  reg.abstractComponent<IPowerable>("IPowerable");
  reg.abstractComponent<IHittable>("IHittable");
  reg.abstractComponent<IAITarget>("IAITarget");
  reg.abstractComponent<IUpgradable>("IUpgradable");
  reg.op<IPowerable>("Power", &IPowerable::Power);

  // Once per program, however often registration runs.
  eng::scenes::sceneLoaded.unsubscribe(&resetChannelsOnSceneLoad);
  // The removal just before makes a repeated call end with one handler instead of two; on the
  // first call it finds nothing to remove.
  eng::scenes::sceneLoaded.subscribe(&resetChannelsOnSceneLoad);
}

}  // namespace holdout
