/*
 * Holds a camera's settings and converts between world space and screen pixels. Enabled cameras
 * enlist in the renderer's shared list, which Camera::main searches. The view matrix comes from
 * the render pose, shake included, and the projection from the lens settings and the viewport's
 * aspect. worldToScreenPoint applies their product and screenPointToRay inverts it, so both agree
 * with each other and follow the current screen size.
 */
#include "engine/render/camera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/camera_effects.hpp"
#include "engine/render/internal/frame.hpp"
#include "engine/render/internal/state.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

Event<Camera&> Camera::beginRendering;

void Camera::describe(Fields<Camera>& f) {
  f.field("fovDeg", &Camera::fovDeg).greater(0).max(179);
  f.field("nearClip", &Camera::nearClip).greater(0);
  f.field("farClip", &Camera::farClip).greater(0);
  f.field("clear", &Camera::clear);
  f.field("background", &Camera::background);
  f.field("cullingMask", &Camera::cullingMask);
  f.field("depth", &Camera::depth);
  f.field("viewport", &Camera::viewport);
}

void Camera::validate(LoadReport& r) {
  // Written as a negation so that NaN is caught too. With nearClip 0.1 and farClip 0.05, farClip
  // becomes 100.
  if (!(farClip > nearClip)) {
    r.warning("farClip", eng::format("{0} is not beyond nearClip {1}; using {2}", farClip, nearClip, nearClip * 1000));
    farClip = nearClip * 1000;
  }
  viewport = glm::clamp(viewport, vec4(0.f), vec4(1.f));
}

void Camera::onEnable() { render::detail::enlist(&render::detail::State::cameras, this); }
// The list holds plain pointers, so a camera has to leave it when disabled.
void Camera::onDisable() { render::detail::delist(&render::detail::State::cameras, this); }

Camera* Camera::main() {
  std::vector<Camera*> cams;
  // Without live render state there is no list, so the cameras are searched for instead.
  if (auto* s = render::detail::live()) cams = s->cameras;
  else findAll<Camera>(cams);
  Camera* lowest = nullptr;
  for (Camera* c : cams) {
    if (!c->isLive()) continue;
    if (!lowest || c->depth < lowest->depth || (c->depth == lowest->depth && c->sequence() < lowest->sequence()))
      lowest = c;
  }
  return lowest;
}

void Camera::renderOnce() { render::detail::renderCameraNow(*this); }

bool Camera::readPixels(IRect rect, std::vector<std::uint8_t>& rgba) const { return renderer::readFrame(rect, rgba); }

// A new setting must be added here as well as in describe, or copies will miss it.
void Camera::copySettings(const Camera& o) {
  fovDeg = o.fovDeg;
  nearClip = o.nearClip;
  farClip = o.farClip;
  clear = o.clear;
  background = o.background;
  cullingMask = o.cullingMask;
  depth = o.depth;
  viewport = o.viewport;
}

vec3 Camera::renderPosition() const {
  vec3 p = transform().position();
  // The offset is turned by the rotation, so the shake follows the camera's own axes.
  if (auto* s = getComponent<CameraShaker>(); s && s->isLive()) p += transform().rotation() * s->positionOffset();
  return p;
}

quat Camera::renderRotation() const {
  quat q = transform().rotation();
  if (auto* s = getComponent<CameraShaker>(); s && s->isLive()) q = q * s->rotationOffset();
  return q;
}

mat4 Camera::viewMatrix() const {
  // Built from position and rotation only, so the object's scale does not distort the view.
  const mat4 world = glm::translate(mat4(1.f), renderPosition()) * glm::mat4_cast(renderRotation());
  return glm::inverse(world);
}

mat4 Camera::projectionMatrix(float aspectRatio) const {
  // Fields can change after validate, so unusable values are replaced here. Near and far both 0
  // become 0.01 and 10, and a field of view of 200 becomes 60.
  const float a = aspectRatio > 0 && std::isfinite(aspectRatio) ? aspectRatio : 1.f;
  const float n = nearClip > 0 ? nearClip : 0.01f;
  const float fr = farClip > n ? farClip : n * 1000.f;
  const float fov = fovDeg > 0 && fovDeg < 180 ? fovDeg : 60.f;
  // Left-handed, with depth from -1 at the near plane to 1 at the far plane, which
  // screenPointToRay relies on.
  return glm::perspectiveLH_NO(glm::radians(fov), a, n, fr);
}

IRect Camera::pixelRect() const {
  const ivec2 screen = renderer::screenSize();
  const vec4 v = glm::clamp(viewport, vec4(0.f), vec4(1.f));
  IRect r;
  // Adding 0.5 rounds to the nearest pixel: half of 1281 is 640.5 and gives 641. Width and height
  // stay at least 1, which keeps aspect finite.
  r.x = toInt(v.x * static_cast<float>(screen.x) + 0.5f);
  r.y = toInt(v.y * static_cast<float>(screen.y) + 0.5f);
  r.width = std::max(1, toInt(v.z * static_cast<float>(screen.x) + 0.5f));
  r.height = std::max(1, toInt(v.w * static_cast<float>(screen.y) + 0.5f));
  return r;
}

float Camera::aspect() const {
  const IRect r = pixelRect();
  return static_cast<float>(r.width) / static_cast<float>(r.height);
}

vec3 Camera::worldToScreenPoint(vec3 world) const {
  const IRect r = pixelRect();
  const vec4 view = viewMatrix() * vec4(world, 1.f);
  const vec4 clip = projectionMatrix(aspect()) * view;
  // A point in the camera's own plane has no projection, so x and y are just 0. Points behind
  // still get mirrored pixel coordinates, so check z first.
  if (std::abs(clip.w) < 1e-9f) return {0, 0, view.z};
  const vec3 ndc = vec3(clip) / clip.w;
  return {static_cast<float>(r.x) + (ndc.x * 0.5f + 0.5f) * static_cast<float>(r.width),
          static_cast<float>(r.y) + (ndc.y * 0.5f + 0.5f) * static_cast<float>(r.height), view.z};
}

Ray Camera::screenPointToRay(vec2 pixel) const {
  const IRect r = pixelRect();
  const vec2 ndc{(pixel.x - static_cast<float>(r.x)) / static_cast<float>(r.width) * 2.f - 1.f,
                 (pixel.y - static_cast<float>(r.y)) / static_cast<float>(r.height) * 2.f - 1.f};
  const mat4 inv = glm::inverse(projectionMatrix(aspect()) * viewMatrix());
  // Unprojects the pixel at the near and far planes. The ray therefore starts on the near plane,
  // not at the camera; pixel 960 of a 1920-wide viewport gives x = 0.
  vec4 a = inv * vec4(ndc, -1.f, 1.f);
  vec4 b = inv * vec4(ndc, 1.f, 1.f);
  a /= a.w;
  b /= b.w;
  Ray ray;
  ray.origin = vec3(a);
  ray.direction = normalizeOrZero(vec3(b - a));
  // Falls back to the transform's forward when the two points give no usable direction.
  if (ray.direction == vec3(0.f)) ray.direction = transform().forward();
  return ray;
}

}  // namespace eng
