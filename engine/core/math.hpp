#pragma once
// Maths helpers over GLM.
//
// Coordinates are left-handed, as in most game tools: +X right, +Y up, +Z forward. An object's forward is
// rotation * (0, 0, 1). GLM's rotation formulas are used unchanged, so a positive angle about +Y turns +Z
// towards +X (yaw to the right) and a positive angle about +X turns +Z towards -Y (pitch down).
//
// Euler angles are degrees, applied Z first, then X, then Y: q = qY * qX * qZ (yaw last, so pitch is about
// the local X after yaw, and roll about the local Z). Raw GLM calls take radians.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/types.hpp"

namespace eng {

// vec2, vec3, vec4, quat, ivec2 and mat4 come from types.hpp.
using ivec3 = glm::ivec3;
using mat3 = glm::mat3;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

inline constexpr quat kIdentityQuat{1.f, 0.f, 0.f, 0.f};

bool isFinite(float);
bool isFinite(vec2);
bool isFinite(vec3);
bool isFinite(vec4);
bool isFinite(quat);
bool isFinite(Color);

vec3 normalizeOrZero(vec3, float eps = 1e-5f);    // zero when shorter than eps or not finite
vec2 normalizeOrZero(vec2, float eps = 1e-5f);
vec3 projectOnPlane(vec3 v, vec3 normal);        // v when the normal is zero
vec3 moveTowards(vec3 current, vec3 target, float maxDelta);   // never overshoots; maxDelta < 0 moves away
float moveTowards(float current, float target, float maxDelta);

// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as it can be. A zero or
// non-finite forward gives `fallback` (callers pass their current rotation); a forward parallel to up
// turns +Z onto forward by the shortest arc.
quat lookRotation(vec3 forward, vec3 up = {0, 1, 0}, quat fallback = {1, 0, 0, 0});
quat fromToRotation(vec3 from, vec3 to);         // shortest arc; identity when either is zero
quat angleAxisDeg(float deg, vec3 axis);          // identity for a zero axis
vec3 toEulerDeg(quat);                            // each angle in [0, 360)
quat fromEulerDeg(vec3 deg);

float clamp01(float);                             // NaN gives 0
float angleDeg(vec3 a, vec3 b);                   // unsigned, [0, 180]; 0 when either is zero
float deltaAngleDeg(float from, float to);        // shortest signed difference, [-180, 180]
float repeat(float t, float length);              // t wrapped into [0, length); 0 when length <= 0
float lerp(float a, float b, float t);            // t clamped to [0, 1]
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);     // clamped to [0, 1]; 0 when a == b
Color lerp(Color a, Color b, float t);            // per channel, t clamped

int toInt(float v, int fallback = 0);             // truncates toward zero, saturates; NaN gives the fallback
int toInt(double v, int fallback = 0);
int addSaturating(int a, int b);
int wrapIndex(int i, int n);                      // i wrapped into [0, n); -1 when n <= 0

}  // namespace eng
