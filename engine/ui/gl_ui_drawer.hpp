#pragma once
// Draws a UI draw list with OpenGL ES 3 into the bound framebuffer. Only call it while a GL context is
// current (the renderer's overlay pass). The GL objects are made on first use and kept for the run.
#include <vector>

#include "engine/core/math.hpp"

namespace eng::ui {

struct UiDrawCmd;

// `screen` is the size the list was laid out for; `frame` the size of the framebuffer drawn into.
void glDrawUi(const std::vector<UiDrawCmd>& cmds, ivec2 screen, ivec2 frame);

}  // namespace eng::ui
