/*
 * Turns pointer presses into writes of 0 and 1 on one input control. Pointer down chooses between
 * toggling, a single press and a repeat loop; pointer up or disabling ends the hold. The loop
 * shares isHeld and the press counter with these handlers and checks them after each wait.
 */
#include "frontend/enhanced_on_screen_button.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

namespace holdout {

void EnhancedOnScreenButton::describe(eng::Fields<EnhancedOnScreenButton>& f) {
  f.field("toggle", &EnhancedOnScreenButton::toggle);
  f.field("continuous", &EnhancedOnScreenButton::continuous);
  f.field("repeatRate", &EnhancedOnScreenButton::repeatRate).min(0);
  f.field("m_ControlPath", &EnhancedOnScreenButton::m_ControlPath);
}

void EnhancedOnScreenButton::sendValue(float v) {
  if (m_ControlPath.empty()) return;
  eng::input::setControl(m_ControlPath, v);
}

void EnhancedOnScreenButton::onPointerDown(const eng::ui::PointerEvent&) {
  isHeld = true;
  const int generation = ++pressGeneration_;
  if (toggle) {
    toggleState = !toggleState;
    SendToggleState();
  } else if (!continuous) {
    Press();
  }
  // The loop pulses before its first wait, which is why a continuous button skips Press above.
  if (continuous) startRoutine(RepeatWhileHeld(generation));
}

void EnhancedOnScreenButton::onPointerUp(const eng::ui::PointerEvent&) {
  isHeld = false;
  // A toggle's value has to outlast the finger, so no 0 is sent.
  if (!toggle) Release();
}

void EnhancedOnScreenButton::onDisable() {
  // A button hidden under a held finger gets no pointer-up: let its control go, or it stays held.
  if (!isHeld) return;
  isHeld = false;
  if (!toggle) Release();
}

void EnhancedOnScreenButton::SendToggleState() {
  sendValue(toggleState ? 1.f : 0.f);
  eng::log::info("Button Toggled: {0}", toggleState ? "True" : "False");
}

void EnhancedOnScreenButton::Press() {
  sendValue(1.f);
  eng::log::info("Button Pressed");
}

void EnhancedOnScreenButton::RepeatPress() {
  // The control may still be at 1 from the last pulse; dropping to 0 first gives a new rising
  // edge.
  sendValue(0.f);
  sendValue(1.f);
  eng::log::info("Button Held");
}

void EnhancedOnScreenButton::Release() {
  sendValue(0.f);
  eng::log::info("Button Released");
}

eng::Routine EnhancedOnScreenButton::RepeatWhileHeld(int generation) {
  // After a quick re-press isHeld is true again, but the old loop holds 1 while the counter is 2,
  // so it ends.
  while (isHeld && continuous && generation == pressGeneration_) {
    RepeatPress();
    co_await eng::seconds(repeatRate);
  }
}

}  // namespace holdout
