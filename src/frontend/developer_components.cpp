/*
 * Registers the test components and switches a list of input assets on or off together.
 */
#include "frontend/developer_components.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/registry.hpp"
#include "engine/input/action.hpp"

namespace holdout {

void EnableDisableInputTest::describe(eng::Fields<EnableDisableInputTest>& f) {
  f.field("actions", &EnableDisableInputTest::actions);
  f.field("enabledActions", &EnableDisableInputTest::enabledActions);
}

void EnableDisableInputTest::HandleActions() {
  // Flipped before use, so the flag names the state being applied. It is also a described field:
  // loaded as true, it makes the first call disable.
  enabledActions = !enabledActions;
  for (const auto& asset : actions) {
    if (eng::InputActionAsset* a = asset.get()) {
      if (enabledActions) a->enable();
      else a->disable();
    }
  }
}

void registerDeveloperComponents(eng::Registry& reg) {
  reg.component<EnableDisableInputTest>("EnableDisableInputTest");
  reg.component<UsernameDebugTest>("UsernameDebugTest");
  reg.op<EnableDisableInputTest>("HandleActions", &EnableDisableInputTest::HandleActions);
}

}  // namespace holdout
