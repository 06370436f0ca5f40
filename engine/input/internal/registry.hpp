#pragma once
// Between the input system and the actions: enabled actions register here to hear control changes.
#include <memory>
#include <string>

#include "engine/core/types.hpp"

namespace eng {
class InputAction;
struct ControlPath;
}

namespace eng::input::detail {

void registerAction(InputAction&);
void unregisterAction(InputAction&);

struct ControlState {
  vec2 value{0.f};
  bool twoD = false;
};
// Null when the control has never been written.
const ControlState* findControl(const std::string& base);

void queueInjection(InputAction&, vec2 value, bool twoD);

// The system calls the actions' private entry points through this.
struct ActionAccess {
  static void control(InputAction& a, const std::string& base, const std::string& path);
  static void injected(InputAction& a, vec2 value, bool twoD);
  static void rest(InputAction& a);
};

}  // namespace eng::input::detail
