/*
 * Binds the data fields of lights, level settings, lines and decals to their members, and connects
 * these components to the render State. On enable, a light, line or decal puts its own pointer
 * into a State list, and on disable it takes it out again, so it has to be disabled before it is
 * destroyed or the list would keep a dangling pointer. RenderSettings joins no list: it pushes its
 * ambient and fog to the renderer at the moment it is enabled.
 */
#include "engine/render/light.hpp"

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/render/internal/state.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

void Fog::describe(Fields<Fog>& f) {
  f.field("enabled", &Fog::enabled);
  f.field("mode", &Fog::mode);
  f.field("color", &Fog::color);
  f.field("start", &Fog::start).min(0);
  f.field("end", &Fog::end).min(0);
  f.field("density", &Fog::density).min(0);
}

// ---- Light ----

void Light::describe(Fields<Light>& f) {
  f.field("type", &Light::type);
  f.field("color", &Light::color);
  f.field("intensity", &Light::intensity).min(0);
  f.field("range", &Light::range).min(0);
  // Half of this full cone angle stays within 0.5 to 89.5 degrees, where its tangent is finite and
  // its cosine above 0.
  f.field("spotAngleDeg", &Light::spotAngleDeg).min(1).max(179);
}

void Light::validate(LoadReport&) {}
void Light::onEnable() { render::detail::enlist(&render::detail::State::lights, this); }
void Light::onDisable() { render::detail::delist(&render::detail::State::lights, this); }

// ---- RenderSettings ----

void RenderSettings::describe(Fields<RenderSettings>& f) {
  f.field("ambient", &RenderSettings::ambient);
  f.field("fog", &RenderSettings::fog);
}

void RenderSettings::onEnable() {
  renderer::setAmbient(ambient);
  renderer::setFog(fog);
}

// ---- LineRenderer ----

void LineRenderer::describe(Fields<LineRenderer>& f) {
  f.field("positions", &LineRenderer::positions);
  f.field("useWorldSpace", &LineRenderer::useWorldSpace);
  f.field("width", &LineRenderer::width).min(0);
  f.field("widthMultiplier", &LineRenderer::widthMultiplier).min(0);
  f.field("color", &LineRenderer::color);
  f.field("material", &LineRenderer::material);
}

// The clamp has to come before the cast, since -1 as a size_t would ask for an enormous vector.
// Going from 2 points to 4 keeps the first two.
void LineRenderer::setPositionCount(int n) { positions.resize(static_cast<std::size_t>(std::max(n, 0)), vec3(0.f)); }

void LineRenderer::setPosition(int i, vec3 p) {
  // The list does not grow here: with 3 points, index 3 is refused, so call setPositionCount
  // first.
  if (i < 0 || static_cast<std::size_t>(i) >= positions.size()) {
    log::warnOnce("LineRenderer.setPosition.range", "{0}: point {1} is outside its {2} points", path(), i,
                  positions.size());
    return;
  }
  if (!isFinite(p)) {
    log::warnOnce("LineRenderer.setPosition.finite", "{0}: point {1} is not finite; ignored", path(), i);
    return;
  }
  positions[static_cast<std::size_t>(i)] = p;
}

vec3 LineRenderer::position(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= positions.size()) return vec3(0.f);
  return positions[static_cast<std::size_t>(i)];
}

vec3 LineRenderer::worldPosition(int i) const {
  // For a local line, an index out of range gives the object's own origin in world space, not
  // world zero, because the zero point is transformed too.
  const vec3 p = position(i);
  return useWorldSpace ? p : transform().transformPoint(p);
}

void LineRenderer::onEnable() { render::detail::enlist(&render::detail::State::lines, this); }
void LineRenderer::onDisable() { render::detail::delist(&render::detail::State::lines, this); }

// ---- DecalProjector ----

void DecalProjector::describe(Fields<DecalProjector>& f) {
  f.field("material", &DecalProjector::material);
  f.field("size", &DecalProjector::size);
}

void DecalProjector::validate(LoadReport& r) {
  if (size.x <= 0 || size.y <= 0 || size.z <= 0) {
    r.warning("size", "every side must be above 0; using 1 m");
    // Good sides are kept: (2, -1, 0) becomes (2, 0, 0) here and (2, 1, 1) after the loop.
    size = glm::max(size, vec3(0.f));
    for (int i = 0; i < 3; ++i)
      if (size[i] <= 0) size[i] = 1.f;
  }
}

void DecalProjector::onEnable() { render::detail::enlist(&render::detail::State::decals, this); }
void DecalProjector::onDisable() { render::detail::delist(&render::detail::State::decals, this); }

}  // namespace eng
