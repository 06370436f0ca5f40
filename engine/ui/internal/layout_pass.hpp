#pragma once
// The layout pass's steps, shared between ui.cpp and layout.cpp.
#include "engine/ui/layout.hpp"

namespace eng::ui::detail {

// Places the group's children inside `rect` (the group's own rect, in its space).
void runLayoutGroup(const LayoutGroup& lg, const Rect& rect);
// Sizes the fitter's rect from its content, under a parent of the given rect.
void applyFitter(const ContentSizeFitter& f, RectTransform& rt, const Rect& parentRect);

}  // namespace eng::ui::detail
