/*
 * Makes the AI enums, data assets and components known to the registry by name, all through one
 * call to registerAI, which also runs the register functions of links, barricades and triggers.
 */
#include "ai/ai_registration.hpp"

#include "ai/ai_agent.hpp"
#include "ai/ai_trigger.hpp"
#include "ai/backrooms_entity_ai.hpp"
#include "ai/barricade.hpp"
#include "ai/link_traversal.hpp"
#include "ai/zombie_ai.hpp"
#include "ai/zombie_profiles.hpp"
#include "engine/core/registry.hpp"

namespace holdout {

void registerAI(eng::Registry& reg) {
  // The quoted names are separate from the enumerators: renaming one in C++ leaves its registered
  // name unchanged, and a new enumerator has no name here until it gets its own pair.
  reg.enumType<HealthCalcEnum>({{"None", HealthCalcEnum::None},
                                {"Add", HealthCalcEnum::Add},
                                {"Subtract", HealthCalcEnum::Subtract},
                                {"Multiply", HealthCalcEnum::Multiply},
                                {"Divide", HealthCalcEnum::Divide}});
  reg.enumType<HealthCalcConditionEnum>({{"None", HealthCalcConditionEnum::None},
                                         {"LessThan", HealthCalcConditionEnum::LessThan},
                                         {"LessThanOrEqual", HealthCalcConditionEnum::LessThanOrEqual},
                                         {"GreaterThan", HealthCalcConditionEnum::GreaterThan},
                                         {"GreaterThanOrEqual", HealthCalcConditionEnum::GreaterThanOrEqual}});

  reg.asset<VKLZombieAISpeedProfile>("VKLZombieAISpeedProfile");
  reg.asset<VKLZombieAIHealthProfile>("VKLZombieAIHealthProfile");
  reg.asset<AIAudioProfile>("AIAudioProfile");

  reg.abstractComponent<VKLAI>("VKLAI");
  reg.component<VKLZombieAI>("VKLZombieAI");
  reg.component<BackroomsEntityAI>("BackroomsEntityAI");
  registerLinkTraversal(reg);
  registerBarricades(reg);
  registerAITriggers(reg);

  // What level bindings may call on a zombie.
  reg.op<VKLZombieAI>("DieSilently", &VKLZombieAI::DieSilently);
  // Bound on the base class. ClearTarget is virtual, so a call through this member pointer still
  // runs a derived agent's override.
  reg.op<VKLAI>("ClearTarget", &VKLAI::ClearTarget);
}

}  // namespace holdout
