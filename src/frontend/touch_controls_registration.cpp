/*
 * Publishes the touch HUD to the engine's registry. Three controls and the two layout types become
 * components under string names, and the joystick, the look pad and the editor also expose member
 * functions as named operations. The button and the layout element register no operations here.
 */
#include "frontend/touch_controls_registration.hpp"

#include "engine/core/registry.hpp"
#include "frontend/enhanced_on_screen_button.hpp"
#include "frontend/mobile_ui_editor.hpp"
#include "frontend/on_screen_movement.hpp"
#include "frontend/on_screen_swipe_pad.hpp"

namespace holdout {

void registerTouchControls(eng::Registry& reg) {
  reg.component<OnScreenMovement>("OnScreenMovement");
  reg.component<OnScreenSwipePad>("OnScreenSwipePad");
  reg.component<EnhancedOnScreenButton>("EnhancedOnScreenButton");
  // Both operation names exist twice, once for the joystick and once for the look pad. The
  // template argument decides which component type an operation belongs to.
  reg.op<OnScreenMovement>("EnableTouchSupport", &OnScreenMovement::EnableTouchSupport);
  reg.op<OnScreenMovement>("DisableTouchSupport", &OnScreenMovement::DisableTouchSupport);
  reg.op<OnScreenSwipePad>("EnableTouchSupport", &OnScreenSwipePad::EnableTouchSupport);
  reg.op<OnScreenSwipePad>("DisableTouchSupport", &OnScreenSwipePad::DisableTouchSupport);
  // Elements wake first, so their authored values exist before a layout component loads.
  reg.component<MobileUIElement>("MobileUIElement", -5);
  reg.component<MobileUIEditor>("MobileUIEditor");
  reg.op<MobileUIEditor>("Save", &MobileUIEditor::Save);
  reg.op<MobileUIEditor>("Load", &MobileUIEditor::Load);
  reg.op<MobileUIEditor>("ResetUI", &MobileUIEditor::ResetUI);
}

}  // namespace holdout
