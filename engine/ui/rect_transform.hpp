#pragma once
// Rectangles of the UI: the rect transform of every widget, the canvases they hang under, canvas groups
// and rect masks.
//
// Units. A canvas measures its children in canvas units: the screen in pixels divided by the canvas's
// scale factor. Screen points are pixels with a bottom-left origin, as the GPU and the touch devices see them.
//
// A rect transform places its rect inside its parent's rect. The anchors are fractions of the parent rect;
// `size` is added to the span between them (with both anchors at one point it is the whole size); the
// pivot is the rect's own fixed point, as a fraction of it. The Transform's local position holds the
// anchored position: the offset, in the parent's canvas units, of the pivot from the anchor reference
// point. The Transform's local scale and rotation act about the pivot. An object under a canvas without a
// rect transform takes its parent's rect whole (a plain group), moved by its local position.
#include <array>
#include <optional>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {
template <class T> class Fields;
}

namespace eng::ui {

struct Rect {
  vec2 min{0.f}, size{0.f};
  vec2 max() const { return min + size; }
  vec2 center() const { return min + size * 0.5f; }
  float width() const { return size.x; }
  float height() const { return size.y; }
  bool contains(vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  bool operator==(const Rect&) const = default;
};

// A 2D affine map (two axis columns and a translation).
struct Affine2 {
  vec2 x{1.f, 0.f}, y{0.f, 1.f}, t{0.f, 0.f};
  vec2 apply(vec2 p) const { return x * p.x + y * p.y + t; }
  vec2 applyVector(vec2 v) const { return x * v.x + y * v.y; }
  Affine2 operator*(const Affine2& o) const { return {applyVector(o.x), applyVector(o.y), apply(o.t)}; }
  std::optional<Affine2> inverse() const;   // none when the map is degenerate (a zero scale)
};

// Every UI component that the layout pass looks at; one cast per component classifies it.
class NodePart : public Component {
 public:
  enum class Kind { Rect, Canvas, Group, Mask, Graphic, LayoutGroup, LayoutElement, Fitter };
  virtual Kind nodeKind() const = 0;
};

class Canvas;

class RectTransform : public NodePart {
 public:
  vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f};
  vec2 size{100.f};   // the size beyond the anchor span ("sizeDelta")

  Kind nodeKind() const override { return Kind::Rect; }

  vec2 anchoredPosition() const;
  void setAnchoredPosition(vec2 p);   // keeps the local z
  void setAnchors(vec2 min, vec2 max) { anchorMin = min; anchorMax = max; }
  // Fills the parent: anchors at its corners, no extra size, no offset.
  void stretchToParent();

  // The rect in its own space (origin at the pivot, canvas units), from the current fields.
  Rect rect() const;
  // Sets `size` so that rect() has this size under the current parent.
  void setRectSize(vec2 s);
  // Corners on the screen (pixels): bottom-left, top-left, top-right, bottom-right.
  std::array<vec2, 4> worldCorners() const;
  bool containsScreenPoint(vec2 screen) const;
  // The screen point in this rect's own space (origin at the pivot); none when the rect is scaled to zero.
  std::optional<vec2> screenToLocal(vec2 screen) const;
  vec2 localToScreen(vec2 local) const;
  // The canvas this rect is drawn on (the topmost canvas above it), or null.
  Canvas* canvas() const;

  static void describe(Fields<RectTransform>& f);
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// A screen-space overlay. Root canvases (those with no canvas above them) draw in ascending sortOrder,
// ties by creation; a canvas under another canvas is a plain rect of it.
class Canvas : public NodePart {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  vec2 referenceResolution{1920.f, 1080.f};
  // 0 scales with the screen width, 1 with its height, in between a logarithmic blend.
  float matchWidthOrHeight = 0.5f;
  float pixelScale = 1.f;   // the scale factor of ConstantPixelSize
  int sortOrder = 0;

  Kind nodeKind() const override { return Kind::Canvas; }
  float scaleFactor() const;                 // for the current screen
  float scaleFactorFor(ivec2 screen) const;
  vec2 canvasSize() const;                   // the screen in canvas units
  bool isRootCanvas() const;

  void onEnable() override;
  void onDisable() override;
  static void describe(Fields<Canvas>& f);
};

// Alpha multiplies down the subtree; interactable and blocksRaycasts hold for it unless a group below
// ignores its parents.
class CanvasGroup : public NodePart {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  Kind nodeKind() const override { return Kind::Group; }
  void setAlpha(float a);   // clamped to [0, 1]; non-finite values are ignored (logged)
  static void describe(Fields<CanvasGroup>& f);
};

// Clips the drawing and the pointer hits of everything below it to its rect (its screen bounding box).
class RectMask : public NodePart {
 public:
  Kind nodeKind() const override { return Kind::Mask; }
  static void describe(Fields<RectMask>&) {}
};

// Creates an object with a rect transform under `parent` (keeping local values), for widgets built in code.
GameObject& createRect(std::string name, Transform* parent, vec2 size = vec2(100.f));

}  // namespace eng::ui
