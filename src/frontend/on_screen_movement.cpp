/*
 * Turns one finger into joystick output, polled from the shared touch list on each update. A
 * finger that begins inside the region is adopted by its id and places the images; while it moves
 * or rests, the movement and sprint variables are written from its offset to the starting point.
 * Lifting it, or losing sight of it, resets both variables and hides the images. Offsets are
 * measured in movementRect's local space.
 */
#include "frontend/on_screen_movement.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "engine/input/touch.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui.hpp"

namespace holdout {

void OnScreenMovement::describe(eng::Fields<OnScreenMovement>& f) {
  f.field("joystickBg", &OnScreenMovement::joystickBg);
  f.field("joystickHandle", &OnScreenMovement::joystickHandle);
  f.field("sprintThresholdIndicator", &OnScreenMovement::sprintThresholdIndicator);
  f.field("movementRect", &OnScreenMovement::movementRect);
  f.field("movementVariable", &OnScreenMovement::movementVariable);
  f.field("sprintVariable", &OnScreenMovement::sprintVariable);
  f.field("widthPercentage", &OnScreenMovement::widthPercentage).min(0).max(1);
  f.field("heightPercentage", &OnScreenMovement::heightPercentage).min(0).max(1);
  f.field("sprintThreshold", &OnScreenMovement::sprintThreshold).greater(0);
}

void OnScreenMovement::EnableTouchSupport() { eng::touch::claim(gameObject()); }
void OnScreenMovement::DisableTouchSupport() { eng::touch::release(gameObject()); }

void OnScreenMovement::start() {
  if (!movementRect) movementRect = getComponent<eng::ui::RectTransform>();
  showImages(false);
}

void OnScreenMovement::showImages(bool shown) {
  for (const auto& img : {joystickBg, joystickHandle, sprintThresholdIndicator})
    if (img) img->setEnabled(shown);
}

eng::vec2 OnScreenMovement::toLocal(eng::vec2 screen) const {
  if (!movementRect) return screen;
  // A screen point that cannot be converted counts as the local origin.
  return movementRect->screenToLocal(screen).value_or(eng::vec2(0.f));
}

void OnScreenMovement::update() {
  if (!eng::touch::enabled() || eng::time::scale() == 0.f) return;
  const eng::vec2 screen(eng::ui::screenSize());
  bool handled = false;
  for (const eng::Touch& t : eng::touch::active()) {
    // The rectangle test applies to fingers not yet followed, so the adopted one may slide out of
    // movementRect and keep steering. The percentage limits below hold for both.
    if (t.id != activeTouchId && !(movementRect && movementRect->containsScreenPoint(t.screenPos))) continue;
    // With the default percentages on a 1920 by 1080 screen, the finger must have x below 960 and
    // y below 810.
    if (!(t.screenPos.x < widthPercentage * screen.x && t.screenPos.y < heightPercentage * screen.y)) continue;
    // An id of -1 means no finger is followed, so a second finger cannot take over while the first
    // is held.
    if (t.phase == eng::TouchPhase::Began && activeTouchId == -1) {
      activeTouchId = t.id;
      BeginJoystick(t.screenPos);
    }
    if (t.id != activeTouchId) continue;
    handled = true;
    if (t.phase == eng::TouchPhase::Moved || t.phase == eng::TouchPhase::Stationary) {
      UpdateJoystick(t.screenPos);
    } else if (t.phase == eng::TouchPhase::Ended) {
      ResetJoystick();
      activeTouchId = -1;
    }
  }
  if (handled) return;
  // The finger is gone without an end we saw (it left the region, or lifted while the game stood still):
  // a partial rest would leave sprint on and the ring on screen.
  if (activeTouchId != -1) ResetJoystick();
  activeTouchId = -1;
  // Written on each update that has no followed finger, so while touch is on and time runs, a
  // value put in this variable elsewhere is overwritten with zero.
  if (Vector2Variable* move = movementVariable.get()) move->SetValue(eng::vec2(0.f));
}

void OnScreenMovement::BeginJoystick(eng::vec2 screen) {
  touchStartPosition = toLocal(screen);
  showImages(true);
  const eng::vec3 at(touchStartPosition, 0.f);
  if (joystickBg) joystickBg->transform().setLocalPosition(at);
  if (joystickHandle) joystickHandle->transform().setLocalPosition(at);
}

// With a 200 by 200 background and a threshold of 0.7, the radius is 140. A 70-unit drag gives a
// movement of length 2.5 without sprint, 140 gives 5 with sprint, and 280 gives 10.
void OnScreenMovement::UpdateJoystick(eng::vec2 screen) {
  const eng::vec2 delta = toLocal(screen) - touchStartPosition;
  const float distance = glm::length(delta);
  float radius = 0.f;
  if (joystickBg) {
    if (const auto* r = joystickBg->getComponent<eng::ui::RectTransform>())
      radius = sprintThreshold * std::max(r->rect().width(), r->rect().height());
  }
  if (BoolVariable* sprint = sprintVariable.get()) sprint->SetValue(distance >= radius);
  if (joystickHandle) joystickHandle->transform().setLocalPosition(eng::vec3(touchStartPosition + delta, 0.f));
  // Avoids dividing by zero when the finger has not moved; the indicator then sits at the starting
  // point.
  const eng::vec2 direction = distance > 0.00001f ? delta / distance : eng::vec2(0.f);
  if (sprintThresholdIndicator)
    sprintThresholdIndicator->transform().setLocalPosition(eng::vec3(touchStartPosition + direction * radius, 0.f));
  // A ring of no size gives no direction to scale.
  if (Vector2Variable* move = movementVariable.get()) move->SetValue(radius > 0.f ? delta / radius * 5.f : eng::vec2(0.f));
}

// Leaves activeTouchId alone; update sets it to -1 right after calling this.
void OnScreenMovement::ResetJoystick() {
  if (BoolVariable* sprint = sprintVariable.get()) sprint->SetValue(false);
  touchStartPosition = eng::vec2(0.f);
  if (Vector2Variable* move = movementVariable.get()) move->SetValue(eng::vec2(0.f));
  showImages(false);
}

}  // namespace holdout
