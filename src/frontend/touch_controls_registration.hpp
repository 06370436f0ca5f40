#pragma once
// The touch HUD: the joystick, the look pad, the on-screen buttons and the layout editor.
namespace eng {
class Registry;
}

namespace holdout {

void registerTouchControls(eng::Registry& reg);

}  // namespace holdout
