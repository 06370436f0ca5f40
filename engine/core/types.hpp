#pragma once
// GLM vocabulary of the engine. Convention: +Y up, +Z forward, +X right.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {
using vec2 = glm::vec2;
using vec3 = glm::vec3;
using vec4 = glm::vec4;
using ivec2 = glm::ivec2;
using quat = glm::quat;
using mat4 = glm::mat4;
using Layer = int;
}  // namespace eng
