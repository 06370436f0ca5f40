/*
 * Vector, rotation, angle and scalar helpers that hold no state and mostly answer unusable input
 * with a fixed fallback, not NaN. The rotation builders pass directions through normalizeOrZero
 * first and read an exact zero vector as "no direction". fromEulerDeg and toEulerDeg are a pair
 * that must keep the same axis order. The angle functions wrap through repeat, and the integer
 * helpers saturate or wrap where plain int arithmetic would overflow or go negative.
 */
#include "engine/core/math.hpp"

#include <climits>
#include <cmath>

namespace eng {
namespace {
constexpr float kRadToDeg = 57.295779513082320876798f;
constexpr float kDegToRad = 0.017453292519943295769237f;

// Any unit vector perpendicular to a unit vector v.
vec3 anyPerpendicular(vec3 v) {
  // The helper axis must not be nearly parallel to v, or the cross product vanishes and normalize
  // divides by zero. For v = (1,0,0) it picks Y, giving (0,0,1).
  vec3 other = std::fabs(v.x) < 0.9f ? vec3(1, 0, 0) : vec3(0, 1, 0);
  return glm::normalize(glm::cross(v, other));
}
}  // namespace

bool isFinite(float v) { return std::isfinite(v); }
bool isFinite(vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool isFinite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool isFinite(vec4 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w); }
bool isFinite(quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
bool isFinite(Color c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a); }

vec3 normalizeOrZero(vec3 v, float eps) {
  if (!isFinite(v)) return vec3(0.f);
  float len = glm::length(v);
  // The separate zero test matters when eps is 0 or negative, as len < eps would then let a zero
  // vector reach the division.
  return len < eps || len == 0.f ? vec3(0.f) : v / len;
}

vec2 normalizeOrZero(vec2 v, float eps) {
  if (!isFinite(v)) return vec2(0.f);
  float len = glm::length(v);
  return len < eps || len == 0.f ? vec2(0.f) : v / len;
}

vec3 projectOnPlane(vec3 v, vec3 normal) {
  float sq = glm::dot(normal, normal);
  // Written as a negated comparison so that a NaN length is caught too. Dividing by sq means the
  // normal needn't be unit: v = (1,2,0) with normal (0,2,0) gives (1,0,0).
  if (!(sq > 1e-12f) || !std::isfinite(sq)) return v;
  return v - normal * (glm::dot(v, normal) / sq);
}

vec3 moveTowards(vec3 current, vec3 target, float maxDelta) {
  vec3 d = target - current;
  float dist = glm::length(d);
  if (!std::isfinite(dist) || !std::isfinite(maxDelta)) return current;
  // A negative maxDelta never satisfies the first test, so dist == 0 must be caught here before
  // the division below.
  if (dist <= maxDelta || dist == 0.f) return target;
  return current + d / dist * maxDelta;
}

float moveTowards(float current, float target, float maxDelta) {
  if (!std::isfinite(maxDelta)) return current;
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + std::copysign(maxDelta, target - current);
}

quat fromToRotation(vec3 from, vec3 to) {
  vec3 a = normalizeOrZero(from, 1e-12f), b = normalizeOrZero(to, 1e-12f);
  if (a == vec3(0.f) || b == vec3(0.f)) return kIdentityQuat;
  float d = glm::dot(a, b);
  // For opposite directions both 1 + d and the cross product approach zero, leaving no axis, so
  // make a half turn about any perpendicular.
  if (d < -0.999999f) return glm::angleAxis(glm::pi<float>(), anyPerpendicular(a));
  vec3 c = glm::cross(a, b);
  // (1 + cos, sin * axis) is the half-angle quaternion times a common factor, which normalize
  // removes. At 90 degrees about Z, (1,0,0,1) becomes (0.707,0,0,0.707).
  return glm::normalize(quat(1.f + d, c.x, c.y, c.z));
}

quat lookRotation(vec3 forward, vec3 up, quat fallback) {
  vec3 z = normalizeOrZero(forward, 1e-12f);
  if (z == vec3(0.f)) return fallback;
  vec3 x = isFinite(up) ? glm::cross(up, z) : vec3(0.f);
  float xl = glm::length(x);
  // Reached when up is parallel to forward, and also when up is non-finite, since x was then set
  // to zero.
  if (!(xl > 1e-6f)) return fromToRotation(vec3(0, 0, 1), z);
  x /= xl;
  vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(mat3(x, y, z)));
}

quat angleAxisDeg(float deg, vec3 axis) {
  vec3 a = normalizeOrZero(axis, 1e-12f);
  if (a == vec3(0.f) || !std::isfinite(deg)) return kIdentityQuat;
  return glm::angleAxis(deg * kDegToRad, a);
}

quat fromEulerDeg(vec3 deg) {
  if (!isFinite(deg)) return kIdentityQuat;
  quat qx = glm::angleAxis(deg.x * kDegToRad, vec3(1, 0, 0));
  quat qy = glm::angleAxis(deg.y * kDegToRad, vec3(0, 1, 0));
  quat qz = glm::angleAxis(deg.z * kDegToRad, vec3(0, 0, 1));
  // The rightmost factor acts first. toEulerDeg reads its matrix elements assuming this order, so
  // the two must change together.
  return qy * qx * qz;
}

vec3 toEulerDeg(quat q) {
  float len = glm::length(q);
  if (!(len > 1e-12f) || !std::isfinite(len)) return vec3(0.f);
  // R = Ry(y) Rx(x) Rz(z); m[col][row]. Row 1, column 2 is -sin(x).
  mat3 m = glm::mat3_cast(q / len);
  float sx = -m[2][1];
  // Rounding can push the value just past 1, where asin returns NaN.
  sx = sx < -1.f ? -1.f : (sx > 1.f ? 1.f : sx);
  float x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.9999995f) {
    // Both arguments carry the factor cos(x), which is positive here and so cancels in atan2.
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: roll and yaw share an axis, so put it all in yaw.
    z = 0.f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  // The angles may differ from those put in while the rotation is the same: (100,0,0) comes back
  // as about (80,180,180).
  return vec3(repeat(x * kRadToDeg, 360.f), repeat(y * kRadToDeg, 360.f), repeat(z * kRadToDeg, 360.f));
}

float clamp01(float v) {
  if (!(v > 0.f)) return 0.f;   // also NaN
  return v > 1.f ? 1.f : v;
}

float angleDeg(vec3 a, vec3 b) {
  if (!isFinite(a) || !isFinite(b)) return 0.f;
  float c = glm::length(glm::cross(a, b)), d = glm::dot(a, b);
  if (c == 0.f && d == 0.f) return 0.f;
  // atan2 needs no unit inputs and stays accurate near 0 and 180, where acos loses precision.
  return std::atan2(c, d) * kRadToDeg;
}

float repeat(float t, float length) {
  if (!(length > 0.f) || !std::isfinite(t) || !std::isfinite(length)) return 0.f;
  // floor, unlike truncation, handles negatives: t = -30 with length 360 gives -30 + 360 = 330.
  float r = t - std::floor(t / length) * length;
  if (r < 0.f) r = 0.f;
  if (r >= length) r = 0.f;   // -1e-9 wraps to just below length, which rounds to length
  return r;
}

float deltaAngleDeg(float from, float to) {
  float d = repeat(to - from, 360.f);
  // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20. An exact half turn gives
  // +180.
  return d > 180.f ? d - 360.f : d;
}

float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }

float inverseLerp(float a, float b, float v) {
  if (a == b) return 0.f;
  return clamp01((v - a) / (b - a));
}

Color lerp(Color a, Color b, float t) {
  t = clamp01(t);
  return {lerpUnclamped(a.r, b.r, t), lerpUnclamped(a.g, b.g, t), lerpUnclamped(a.b, b.b, t),
          lerpUnclamped(a.a, b.a, t)};
}

int toInt(double v, int fallback) {
  if (std::isnan(v)) return fallback;
  if (v >= 2147483648.0) return INT_MAX;
  // The cast below is undefined outside int's range. The bound is one past INT_MIN because
  // -2147483648.5 still truncates to a valid int.
  if (v <= -2147483649.0) return INT_MIN;
  return static_cast<int>(v);   // in range: truncates toward zero
}

int toInt(float v, int fallback) { return toInt(static_cast<double>(v), fallback); }

int addSaturating(int a, int b) {
  long long s = static_cast<long long>(a) + b;
  if (s > INT_MAX) return INT_MAX;
  if (s < INT_MIN) return INT_MIN;
  return static_cast<int>(s);
}

int wrapIndex(int i, int n) {
  if (n <= 0) return -1;
  int r = i % n;
  // % keeps the sign of i: -1 % 5 is -1, which becomes 4.
  return r < 0 ? r + n : r;
}

}  // namespace eng
