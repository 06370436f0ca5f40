#pragma once
// The frame driver of the render phase, and what it hands the GPU device per camera.
#include <vector>

#include "engine/render/renderer.hpp"

namespace eng {
class Camera;
class Light;
}

namespace eng::render::detail {

struct State;

struct LightChoice {
  Light* directional = nullptr;
  std::vector<Light*> local;   // nearest first, at most the budget
};
// The brightest live directional light, and the live point and spot lights nearest `eye`.
void chooseLights(const State& s, vec3 eye, LightChoice& out);

// Renders one camera now into the current frame (Camera::renderOnce).
void renderCameraNow(Camera& cam);
// The render-phase hook.
void renderPhase();
// The animation-phase hook: particle simulation.
void simulateParticles();

}  // namespace eng::render::detail
