#pragma once
// The floating joystick of the touch HUD: a finger that goes down in the bottom-left part of the screen
// places the ring there, and dragging writes the movement channel (length 5 at the sprint ring, unclamped:
// the character clamps its input to 1) and the sprint channel (on at or past the ring). It stands still
// while game time does; losing its finger (lifted, or dragged out of the region) puts it all back to rest.
#include "core/value_channels.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng::ui {
class Image;
class RectTransform;
}

namespace holdout {

class OnScreenMovement : public eng::Component {
 public:
  eng::Ref<eng::ui::Image> joystickBg;
  eng::Ref<eng::ui::Image> joystickHandle;
  eng::Ref<eng::ui::Image> sprintThresholdIndicator;
  eng::Ref<eng::ui::RectTransform> movementRect;   // none: this object's own
  eng::AssetRef<Vector2Variable> movementVariable;
  eng::AssetRef<BoolVariable> sprintVariable;
  float widthPercentage = 0.5f;
  float heightPercentage = 0.75f;
  float sprintThreshold = 0.7f;

  // Switch the shared touch list on or off for this object (a claim: others may hold it on).
  void EnableTouchSupport();
  void DisableTouchSupport();

  int ActiveTouchId() const { return activeTouchId; }

  void start() override;
  void update() override;
  static void describe(eng::Fields<OnScreenMovement>& f);

 private:
  void BeginJoystick(eng::vec2 screen);
  void UpdateJoystick(eng::vec2 screen);
  void ResetJoystick();
  void showImages(bool shown);
  eng::vec2 toLocal(eng::vec2 screen) const;

  eng::vec2 touchStartPosition{0.f};
  int activeTouchId = -1;
};

}  // namespace holdout
