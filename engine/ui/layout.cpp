/*
 * Measures and places the children of layout groups, and sizes rects to fit their content.
 * Measuring works per axis (0 x, 1 y) and yields a min, preferred and flexible size; a group's
 * triple is built from its children's, so nested groups recurse through sizesOf, groupSizes and
 * childSizes. Placing divides a group's rect by those triples and writes the outcome into each
 * child's RectTransform as size and local position. Nothing is stored here between calls: each
 * step reads the current RectTransform fields, so what one step writes is input to the next.
 * Distances along y run from the top edge down, although the rects themselves have y pointing up.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/ui/internal/layout_pass.hpp"
#include "engine/ui/internal/ui_state.hpp"

namespace eng::ui {

void Padding::describe(Fields<Padding>& f) {
  f.field("left", &Padding::left);
  f.field("right", &Padding::right);
  f.field("top", &Padding::top);
  f.field("bottom", &Padding::bottom);
}

// The definition sits in this source file, so the describe functions that instantiate it must be
// here too.
template <class S>
void LayoutGroup::describeBase(Fields<S>& f) {
  f.field("padding", &LayoutGroup::padding);
  f.field("spacing", &LayoutGroup::spacing);
  f.field("childAlignment", &LayoutGroup::childAlignment);
  f.field("controlChildWidth", &LayoutGroup::controlChildWidth);
  f.field("controlChildHeight", &LayoutGroup::controlChildHeight);
  f.field("expandChildWidth", &LayoutGroup::expandChildWidth);
  f.field("expandChildHeight", &LayoutGroup::expandChildHeight);
}

void HorizontalLayout::describe(Fields<HorizontalLayout>& f) { describeBase(f); }
void VerticalLayout::describe(Fields<VerticalLayout>& f) { describeBase(f); }

void LayoutElement::describe(Fields<LayoutElement>& f) {
  f.field("ignoreLayout", &LayoutElement::ignoreLayout);
  f.field("minWidth", &LayoutElement::minWidth);
  f.field("minHeight", &LayoutElement::minHeight);
  f.field("preferredWidth", &LayoutElement::preferredWidth);
  f.field("preferredHeight", &LayoutElement::preferredHeight);
  f.field("flexibleWidth", &LayoutElement::flexibleWidth);
  f.field("flexibleHeight", &LayoutElement::flexibleHeight);
}

void ContentSizeFitter::describe(Fields<ContentSizeFitter>& f) {
  f.field("horizontalFit", &ContentSizeFitter::horizontalFit);
  f.field("verticalFit", &ContentSizeFitter::verticalFit);
}

namespace {

// Collapses null and not-live into null, since partsOf leaves the liveness check to its callers.
template <class T>
T* live(T* c) {
  return c && c->isLive() ? c : nullptr;
}

struct Child {
  GameObject* object;
  detail::Parts parts;
};

// Keeps the transform's child order, which is the order the group places them in. An ignoreLayout
// flag counts only while its LayoutElement is live; otherwise the child takes part as usual.
void layoutChildren(const GameObject& group, std::vector<Child>& out) {
  out.clear();
  for (Transform* t : group.transform().children()) {
    GameObject& g = t->gameObject();
    if (!g.activeInHierarchy()) continue;
    Child c{&g, {}};
    detail::partsOf(g, c.parts);
    if (!c.parts.rect) continue;
    if (auto* le = live(c.parts.element); le && le->ignoreLayout) continue;
    out.push_back(c);
  }
}

float paddingStart(const Padding& p, int axis) { return axis == 0 ? p.left : p.top; }
float paddingTotal(const Padding& p, int axis) { return axis == 0 ? p.left + p.right : p.top + p.bottom; }
// Relies on TextAnchor being declared row by row, three columns each. MiddleRight is 5, so x gives
// 5 % 3 = 2, hence 1 (right), and y gives 5 / 3 = 1, hence 0.5 (middle). Reordering the enum would
// break this.
float alignmentOn(TextAnchor a, int axis) {
  const int v = static_cast<int>(a);
  return static_cast<float>(axis == 0 ? v % 3 : v / 3) * 0.5f;
}

bool controls(const LayoutGroup& lg, int axis) { return axis == 0 ? lg.controlChildWidth : lg.controlChildHeight; }
bool expands(const LayoutGroup& lg, int axis) { return axis == 0 ? lg.expandChildWidth : lg.expandChildHeight; }

LayoutSizes sizesOf(const detail::Parts& p, int axis, const Rect& ownRect);

// An uncontrolled child reports its current size as both min and preferred, so the group can't
// shrink it. Expanding raises flexible to at least 1, which gives children without a weight of
// their own equal shares of spare room.
LayoutSizes childSizes(const Child& c, const Rect& parentRect, int axis, bool control, bool expand) {
  LayoutSizes s;
  const Rect own = detail::childRect(parentRect, c.parts.rect);
  if (control) {
    s = sizesOf(c.parts, axis, own);
  } else {
    s.min = s.preferred = own.size[axis];
    s.flexible = 0;
  }
  if (expand) s.flexible = std::max(s.flexible, 1.f);
  return s;
}

// Children add up along the main axis, while across it the largest one decides. With padding 10 +
// 10, spacing 5 and children preferring 30 and 50, the main axis prefers 20 + 80 + 5 = 105;
// across, the same sizes give 50 + 20 = 70. An empty group still asks for its padding.
LayoutSizes groupSizes(const LayoutGroup& lg, int axis, const Rect& ownRect, const std::vector<Child>& kids) {
  const bool main = axis == lg.mainAxis();
  const float pad = paddingTotal(lg.padding, axis);
  LayoutSizes total{pad, pad, 0};
  for (const Child& c : kids) {
    const LayoutSizes s = childSizes(c, ownRect, axis, controls(lg, axis), expands(lg, axis));
    if (main) {
      total.min += s.min;
      total.preferred += std::max(s.preferred, s.min);
      total.flexible += s.flexible;
    } else {
      total.min = std::max(total.min, s.min + pad);
      total.preferred = std::max(total.preferred, std::max(s.preferred, s.min) + pad);
      total.flexible = std::max(total.flexible, s.flexible);
    }
  }
  // Gaps go into min and preferred alike, so spacing keeps its full width when children are
  // squeezed.
  if (main && kids.size() > 1) {
    const float gaps = lg.spacing * static_cast<float>(kids.size() - 1);
    total.min += gaps;
    total.preferred += gaps;
  }
  return total;
}

// A live layout group takes precedence over a graphic on the same object. LayoutElement values
// then replace the measured ones field by field, where a negative value means "not set" and 0 is a
// real override.
LayoutSizes sizesOf(const detail::Parts& p, int axis, const Rect& ownRect) {
  LayoutSizes s;
  if (auto* lg = live(p.layout)) {
    std::vector<Child> kids;
    layoutChildren(lg->gameObject(), kids);
    s = groupSizes(*lg, axis, ownRect, kids);
  } else if (const Graphic* gr = p.liveGraphic()) {
    s.preferred = gr->preferredSize(axis, ownRect);
  }
  if (auto* le = live(p.element)) {
    const float mn = axis == 0 ? le->minWidth : le->minHeight;
    const float pf = axis == 0 ? le->preferredWidth : le->preferredHeight;
    const float fx = axis == 0 ? le->flexibleWidth : le->flexibleHeight;
    if (mn >= 0) s.min = mn;
    if (pf >= 0) s.preferred = pf;
    if (fx >= 0) s.flexible = fx;
  }
  // Runs after the overrides, because a minWidth above the measured preferred size would otherwise
  // leave preferred below min and break the interpolation in runLayoutGroup.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

// Puts the child's edge at `pos` from the group's start edge (left, or top) and, when given, sets its size.
void setChildAlongAxis(const Rect& parent, const Child& c, int axis, float pos, const float* size) {
  RectTransform& rt = *c.parts.rect;
  const float span = rt.anchorMax[axis] - rt.anchorMin[axis];
  if (size) {
    // The size field is relative to the anchor span: a child stretched across a 200 wide parent
    // that should be 150 wide stores 150 - 200 = -50.
    const float want = *size - parent.size[axis] * span;
    if (rt.size[axis] != want) rt.size[axis] = want;
  }
  // Read after the write above, so that the edges below use the new size.
  const float childSize = parent.size[axis] * span + rt.size[axis];
  const float minEdge = axis == 0 ? parent.min.x + pos : parent.max().y - pos - childSize;
  const float pivotPos = minEdge + childSize * rt.pivot[axis];
  const float anchorRef = parent.min[axis] + parent.size[axis] * (rt.anchorMin[axis] + span * rt.pivot[axis]);
  vec3 lp = rt.transform().localPosition();
  // Local position runs from the anchor reference point to the child's pivot. In a parent from x =
  // -100, with pos 10, width 50, pivot 0.5 and both anchors at 0, the pivot lands at -65 and the
  // stored x is -65 + 100 = 35.
  const float want = pivotPos - anchorRef;
  if (lp[axis] != want) {
    lp[axis] = want;
    rt.transform().setLocalPosition(lp);
  }
}

}  // namespace

LayoutSizes layoutSizes(GameObject& g, int axis) {
  detail::Parts p;
  detail::partsOf(g, p);
  return sizesOf(p, axis, detail::frameOf(g).rect);
}

namespace detail {

// Places direct children only; a nested group's own children need their own call with that group's
// rect.
void runLayoutGroup(const LayoutGroup& lg, const Rect& rect) {
  std::vector<Child> kids;
  layoutChildren(lg.gameObject(), kids);
  if (kids.empty()) return;
  // Widths first, so that texts know their width when their heights are asked for.
  for (int axis = 0; axis < 2; ++axis) {
    const bool control = controls(lg, axis), expand = expands(lg, axis);
    const float size = rect.size[axis];
    const float inner = size - paddingTotal(lg.padding, axis);
    const float align = alignmentOn(lg.childAlignment, axis);
    if (axis != lg.mainAxis()) {
      for (const Child& c : kids) {
        const LayoutSizes s = childSizes(c, rect, axis, control, expand);
        const float required = std::clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
        const float start = paddingStart(lg.padding, axis) + (inner - required) * align;
        if (control) {
          setChildAlongAxis(rect, c, axis, start, &required);
        } else {
          // The child keeps its size and is aligned within its slot: 40 wide in a slot of 100,
          // centred, it moves by 30.
          const float offset = (required - childRect(rect, c.parts.rect).size[axis]) * align;
          setChildAlongAxis(rect, c, axis, start + offset, nullptr);
        }
      }
      continue;
    }
    const LayoutSizes total = groupSizes(lg, axis, rect, kids);
    float pos = paddingStart(lg.padding, axis);
    float flexMultiplier = 0;
    // Compared with the full size rather than the inner one, because the totals already include
    // padding.
    const float surplus = size - total.preferred;
    if (surplus > 0) {
      // With no flexible child the whole row shifts by the alignment; otherwise the surplus is
      // shared by weight, so 60 spare over weights 1 and 2 gives 20 and 40.
      if (total.flexible <= 0) pos += surplus * align;
      else flexMultiplier = surplus / total.flexible;
    }
    float lerpT = 0;
    // Below the preferred total, children shrink by the same fraction of their own range: min 100,
    // preferred 200 and size 150 give 0.5. Below the min total it stays 0, so children keep their
    // min and run past the end.
    if (total.min != total.preferred) lerpT = std::clamp((size - total.min) / (total.preferred - total.min), 0.f, 1.f);
    for (const Child& c : kids) {
      const LayoutSizes s = childSizes(c, rect, axis, control, expand);
      const float childSize = s.min + (s.preferred - s.min) * lerpT + s.flexible * flexMultiplier;
      if (control) {
        setChildAlongAxis(rect, c, axis, pos, &childSize);
      } else {
        const float offset = (childSize - childRect(rect, c.parts.rect).size[axis]) * align;
        setChildAlongAxis(rect, c, axis, pos + offset, nullptr);
      }
      pos += childSize + lg.spacing;
    }
  }
}

void applyFitter(const ContentSizeFitter& f, RectTransform& rt, const Rect& parentRect) {
  Parts p;
  partsOf(rt.gameObject(), p);
  for (int axis = 0; axis < 2; ++axis) {
    const FitMode mode = axis == 0 ? f.horizontalFit : f.verticalFit;
    if (mode == FitMode::Unconstrained) continue;
    // Measured inside the loop, so the height is taken from a rect that already has the fitted
    // width.
    const LayoutSizes s = sizesOf(p, axis, childRect(parentRect, &rt));
    const float target = mode == FitMode::MinSize ? s.min : s.preferred;
    // Takes off what the anchors already contribute, as in setChildAlongAxis. The local position
    // is left alone, so the pivot stays put and the rect grows around it.
    const float want = target - parentRect.size[axis] * (rt.anchorMax[axis] - rt.anchorMin[axis]);
    if (rt.size[axis] != want) rt.size[axis] = want;
  }
}

}  // namespace detail

}  // namespace eng::ui
