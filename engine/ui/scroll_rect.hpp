#pragma once
// A scroll view: drags and the mouse wheel move `content` inside `viewport` (put a RectMask on the
// viewport to clip it). Clamped movement keeps the content covering the viewport; smaller content sits at
// the top left. Releasing a drag keeps some speed (inertia), which decays in real time.
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/events.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng {
template <class T> class Fields;
}

namespace eng::ui {

enum class ScrollMovement { Unrestricted, Clamped };

class ScrollRect : public Component, public IBeginDrag, public IDrag, public IEndDrag, public IScroll {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;   // none: this object's rect
  bool horizontal = true;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;   // speed kept after one second
  float scrollSensitivity = 30.f;    // canvas units per wheel notch
  Event<vec2> valueChanged;          // the normalized position

  // (0, 0) bottom-left, (1, 1) top-right of the scrollable range; 0 on an axis with nothing to scroll.
  vec2 normalizedPosition() const;
  void setNormalizedPosition(vec2 n);
  vec2 velocity() const { return velocity_; }
  void stopMovement() { velocity_ = vec2(0.f); }

  void onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;
  void onScroll(const PointerEvent& e) override;
  void lateUpdate() override;
  static void describe(Fields<ScrollRect>& f);

 private:
  RectTransform* view() const;
  // Moves the content by a delta in the viewport's space (masked to the scroll axes), then clamps.
  void moveBy(vec2 viewDelta);
  vec2 overshoot() const;   // the move (viewport space) that would bring the content back in range
  void bounds(Rect& viewRect, Rect& contentInView) const;
  vec2 lastNormalized_{-1.f};
  vec2 velocity_{0.f};
  bool dragging_ = false;
};

}  // namespace eng::ui
