#pragma once
// Developer components of the test arena besides the damage dummy (weapons/hit_surfaces.hpp) and the
// example walker (frontend/example_player_controller.hpp): a switch for input action assets and an empty
// holder for user-name tests.
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/object.hpp"

namespace eng {
class InputActionAsset;
class Registry;
}  // namespace eng

namespace holdout {

class EnableDisableInputTest : public eng::Component {
 public:
  std::vector<eng::AssetRef<eng::InputActionAsset>> actions;
  bool enabledActions = false;
  // The first call enables every listed asset, the next disables them all, and so on.
  void HandleActions();
  static void describe(eng::Fields<EnableDisableInputTest>& f);
};

// Holds a settings reference for user-name tests; it does nothing.
class UsernameDebugTest : public eng::Component {
 public:
  static void describe(eng::Fields<UsernameDebugTest>&) {}
};

void registerDeveloperComponents(eng::Registry& reg);

}  // namespace holdout
