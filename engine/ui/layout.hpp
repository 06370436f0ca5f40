#pragma once
// Automatic layout, run on the CPU by the layout pass (ui::layout, every frame before drawing).
//
// A horizontal or vertical layout places its active children (those without ignoreLayout) one after
// the other in hierarchy order, inside its rect less the padding, `spacing` apart. On each axis it either
// controls the children's sizes (from their min, preferred and flexible sizes: a layout element's values,
// else their content's — a text's extent, an image's sprite, a nested layout's total) or leaves their
// sizes and only positions them. Expanding a child size gives it a flexible size of at least 1. Child
// alignment places the children when they need less room than there is. A content size fitter sets its
// own rect's size to its min or preferred size (a list under a scroll view grows with its rows).
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng {
template <class T> class Fields;
}

namespace eng::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  static void describe(Fields<Padding>& f);
};

class LayoutGroup : public NodePart {
 public:
  Padding padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool controlChildWidth = false, controlChildHeight = false;
  bool expandChildWidth = true, expandChildHeight = true;

  Kind nodeKind() const override { return Kind::LayoutGroup; }
  virtual int mainAxis() const = 0;   // 0: horizontal, 1: vertical
  template <class S> static void describeBase(Fields<S>& f);
};

class HorizontalLayout : public LayoutGroup {
 public:
  int mainAxis() const override { return 0; }
  static void describe(Fields<HorizontalLayout>& f);
};

class VerticalLayout : public LayoutGroup {
 public:
  int mainAxis() const override { return 1; }
  static void describe(Fields<VerticalLayout>& f);
};

// Overrides the sizes a layout reads from this object; a negative value leaves that one to the content.
class LayoutElement : public NodePart {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;

  Kind nodeKind() const override { return Kind::LayoutElement; }
  static void describe(Fields<LayoutElement>& f);
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public NodePart {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  Kind nodeKind() const override { return Kind::Fitter; }
  static void describe(Fields<ContentSizeFitter>& f);
};

// The sizes a layout reads from an object on one axis.
struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};
LayoutSizes layoutSizes(GameObject& g, int axis);

}  // namespace eng::ui
