#pragma once
// Gradient noise for flickers, sway and shake. The lattice is fixed, so a given input always gives the same
// output on every machine and run. Both functions return values in [0, 1], 0.5 on integer lattice points,
// and 0.5 for a non-finite input.
#include "engine/core/types.hpp"

namespace eng {

float perlin1(float x);
float perlin2(vec2 p);

}  // namespace eng
