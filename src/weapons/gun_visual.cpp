/*
 * Draws the trail of one shot and lets it fade. VKLGunVisual::OnShot spawns the trail object from
 * the pool and hands the shot to its VKLGunVisualEffect, which sets up the line, starts its
 * shrinking and emits the rings. Line and rings share the same two end points but live in separate
 * pooled objects with their own lifetimes. Since objects are reused, whatever a past shot changed
 * has to be set again for each shot.
 */
#include "weapons/gun_visual.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/pool/pool.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/template.hpp"
#include "engine/tween/tween.hpp"
#include "weapons/player_gun.hpp"

namespace holdout {

void VKLGunVisual::describe(eng::Fields<VKLGunVisual>& f) { f.field("spawnedVisual", &VKLGunVisual::spawnedVisual); }

void VKLGunVisualEffect::describe(eng::Fields<VKLGunVisualEffect>& f) {
  f.field("lineRendererEffect", &VKLGunVisualEffect::lineRendererEffect);
  f.field("lineRenderer", &VKLGunVisualEffect::lineRenderer);
  f.field("lineRendererRingPrefab", &VKLGunVisualEffect::lineRendererRingPrefab);
  f.field("ignoreHit", &VKLGunVisualEffect::ignoreHit);
  f.field("shrinkDelay", &VKLGunVisualEffect::shrinkDelay).min(0);
  f.field("shrinkTime", &VKLGunVisualEffect::shrinkTime).min(0);
  f.field("startWidth", &VKLGunVisualEffect::startWidth).min(0);
}

void VKLGunVisual::OnShot(const ShotInfo& shot) {
  const eng::Template* t = spawnedVisual.get();
  if (!t) return;
  eng::GameObject& g = eng::pool::spawnTimed(*t, shot.origin, eng::quat(1, 0, 0, 0), kLifetime);
  // A template without the effect component still spawns and times out, but draws no trail from
  // here.
  if (auto* effect = g.getComponent<VKLGunVisualEffect>()) effect->OnGunShot(shot);
}

void VKLGunVisualEffect::OnGunShot(const ShotInfo& shot) {
  // This switch turns off the rings as well as the line.
  if (!lineRendererEffect) return;
  eng::LineRenderer* line = lineRenderer.get();
  const eng::vec3 p0 = shot.origin + shot.direction * kLineStartOffset;
  // A shot that struck no collider has no usable hit point, so the end is worked out from the
  // range instead.
  const eng::vec3 p1 = (!shot.hit.collider || ignoreHit) ? shot.origin + shot.direction * shot.range : shot.hit.point;
  if (line) {
    // A reused trail comes back with the width its last shrink left, normally 0, and would be
    // invisible without this.
    line->widthMultiplier = startWidth;
    // Owned by the trail's object: the pool's despawn kills it with the object.
    eng::TweenOptions opts;
    opts.delay = shrinkDelay;
    // With the default times the line keeps its full width for 0.15 s and reaches 0 at 0.3 s, long
    // before the object's 10 s lifetime ends.
    eng::tween::value(gameObject(), startWidth, 0.f, shrinkTime,
                      [r = eng::Ref<eng::LineRenderer>(line)](float w) {
                        // The callback holds a Ref and looks it up at each step, so a line that
                        // has gone away is skipped rather than written through a stale pointer.
                        if (eng::LineRenderer* l = r.get()) l->widthMultiplier = w;
                      },
                      opts);
    line->setPositionCount(2);
    line->setPosition(0, p0);
    line->setPosition(1, p1);
  }
  const eng::Template* ringTemplate = lineRendererRingPrefab.get();
  if (!ringTemplate) return;
  eng::GameObject& rings = eng::pool::spawnTimed(*ringTemplate, shot.origin, eng::quat(1, 0, 0, 0), kRingLifetime);
  eng::ParticleSystem* system = rings.getComponent<eng::ParticleSystem>();
  // The particle system may sit on the prefab's root or on a child; the root wins.
  if (!system) system = rings.getComponentInChildren<eng::ParticleSystem>();
  if (!system) return;
  const eng::vec3 segment = p1 - p0;
  const float length = glm::length(segment);
  // With an infinite length the loop below would never end, and NaN gives no usable positions. The
  // line has already been set by now.
  if (!std::isfinite(length)) return;
  const eng::vec3 dir = eng::normalizeOrZero(segment);
  const eng::vec3 angles = eng::toEulerDeg(eng::lookRotation(dir));
  eng::EmitParams params;
  params.rotation3D = angles;
  // The far end is excluded: a length of 5 gives rings at 0, 2 and 4, the last at 4 / 5 = 0.8 of
  // the segment. A length of 0 skips the loop, so d / length never divides by zero.
  for (float d = 0; d < length; d += kRingSpacing) {
    const eng::vec3 world = p0 + segment * std::min(std::max(d / length, 0.f), 1.f);
    // Emit positions are read in the system's own simulation space, so a system that doesn't
    // simulate in world space needs the point converted.
    params.position = system->simulationSpace == eng::SimulationSpace::World
                          ? world
                          : system->transform().inverseTransformPoint(world);
    system->emit(params, 1);
  }
}

}  // namespace holdout
