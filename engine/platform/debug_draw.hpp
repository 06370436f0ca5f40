#pragma once
// The developer overlay of the simulation: collider wireframes, navigation polygons and agent paths, as
// lines handed to renderer::debugLine each frame while it is on. The windowed run loop toggles it with F3.
#include <vector>

#include "engine/core/math.hpp"

namespace eng {

class Engine;

namespace debugdraw {

struct Line {
  vec3 a{0.f}, b{0.f};
  Color color;
};

void setEnabled(bool on);
bool enabled();
void toggle();

// Appends the overlay's lines for the current state of the physics and navigation worlds, whether or not
// the overlay is on.
void collectLines(std::vector<Line>& out);

}  // namespace debugdraw

// Hooks the render phase (ahead of the renderer) to submit the lines while the overlay is on. The overlay
// starts off in every new engine.
void installDebugDraw(Engine&);
void shutdownDebugDraw();

}  // namespace eng
