#pragma once
// The look area of the touch HUD: one finger swiping inside it writes the look channel, its per-frame
// delta smoothed (fully followed at 30 frames per second or slower); a second finger swiping far faster
// takes over. While game time stands still it ignores fingers and writes zero, so dragging a pause-menu
// slider does not turn the view underneath.
#include "core/value_channels.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng::ui {
class RectTransform;
}

namespace holdout {

class OnScreenSwipePad : public eng::Component {
 public:
  eng::AssetRef<Vector2Variable> _output;
  eng::Ref<eng::ui::RectTransform> swipeArea;   // none: this object's own

  void EnableTouchSupport();
  void DisableTouchSupport();

  int TrackedTouchId() const { return trackedTouchId; }

  void start() override;
  void update() override;
  static void describe(eng::Fields<OnScreenSwipePad>& f);

 private:
  eng::vec2 smoothedDelta{0.f};
  int trackedTouchId = -1;
};

}  // namespace holdout
