/*
 * Deals area damage around a spawned effect object as soon as it is enabled. The base class
 * gathers the hittables from a sphere overlap, and each effect's Execute() turns them into Hit()
 * calls. The explosion runs straight from the base's onEnable(), while the ball lightning first
 * moves itself and restarts its line's fade, then strikes from the new place. Neither keeps a list
 * of targets between runs.
 */
#include "weapons/hit_effects.hpp"

#include <algorithm>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/tween/tween.hpp"

namespace holdout {

std::vector<IHittable*> HitEffectBase::GetHittables(eng::vec3 position, float radius) {
  std::vector<eng::Collider*> colliders;
  eng::physics::overlapSphere(position, radius, colliders);
  std::vector<IHittable*> hittables;
  hittables.reserve(colliders.size());
  // Only the collider's own object is searched, not its parents, and colliders without a hittable
  // are dropped. Nothing removes duplicates: two colliders on one object give the same pointer
  // twice.
  for (eng::Collider* c : colliders)
    if (auto* h = c->gameObject().getComponent<IHittable>()) hittables.push_back(h);
  return hittables;
}

std::vector<IHittable*> HitEffectBase::GetHittables(float radius) { return GetHittables(transform().position(), radius); }

eng::vec3 HitEffectBase::PositionOf(IHittable& hittable) {
  // IHittable is not itself a component, so the cast crosses over to the component side of the
  // same object. A hittable that is no component yields the origin.
  auto* c = dynamic_cast<eng::Component*>(&hittable);
  return c ? c->transform().position() : eng::vec3(0.f);
}

// ---- ball lightning ----

void BallLightningHitEffect::describe(eng::Fields<BallLightningHitEffect>& f) {
  f.field("radius", &BallLightningHitEffect::radius).min(0);
  f.field("maxTargets", &BallLightningHitEffect::maxTargets).min(0);
  f.field("damage", &BallLightningHitEffect::damage);
  f.field("lineRenderer", &BallLightningHitEffect::lineRenderer);
  f.field("deviation", &BallLightningHitEffect::deviation).min(0);
}

void BallLightningHitEffect::validate(eng::LoadReport& report) {
  if (!lineRenderer) report.warning("lineRenderer", "is missing; this ball lightning does nothing");
}

void BallLightningHitEffect::onEnable() {
  eng::LineRenderer* line = lineRenderer.get();
  // Leaves before the move, so a ball without a line stays where it was spawned.
  if (!line) return;
  // Drawn one after the other, x then y then z, so a seeded run places the ball the same way.
  eng::Rng& rng = eng::random();
  const float x = rng.range(-deviation, deviation);
  // The range starts at 0.5 so that the ball goes up: with the default deviation of 3 it rises 0.5
  // to 3 units while moving up to 3 units either way on x and z.
  const float y = rng.range(0.5f, deviation);
  const float z = rng.range(-deviation, deviation);
  // Must come before Execute(), which takes this position as the centre of the damage and the
  // start of the arcs.
  transform().setPosition(transform().position() + eng::vec3(x, y, z));

  // Undoes the fade of an earlier use, which leaves a pooled line at width 0.
  line->widthMultiplier = kLineWidth;
  eng::TweenOptions opts;
  opts.delay = kFadeDelay;
  eng::tween::value(gameObject(), kLineWidth, 0.f, kFadeSeconds,
                    [r = eng::Ref<eng::LineRenderer>(line)](float w) {
                      if (eng::LineRenderer* l = r.get()) l->widthMultiplier = w;
                    },
                    opts);
  Execute();
}

void BallLightningHitEffect::Execute() {
  eng::LineRenderer* line = lineRenderer.get();
  if (!line) return;
  const eng::vec3 ball = transform().position();
  // One record serves all targets. It has a point and a normal but no collider, which marks it as
  // an area hit, so surfaces show no impact for it.
  HitInfo info;
  info.raycastHit.point = ball;
  info.raycastHit.normal = transform().up();
  info.damage = damage;
  std::vector<eng::vec3> targets;
  for (IHittable* h : GetHittables(radius)) {
    // Read before Hit(), so the arc ends where the target stood when struck, whatever the hit does
    // to it.
    targets.push_back(PositionOf(*h));
    h->Hit(info);
  }
  // A stable sort keeps targets at equal distance in the order the overlap gave them.
  std::stable_sort(targets.begin(), targets.end(), [&](eng::vec3 a, eng::vec3 b) {
    return glm::distance(a, ball) < glm::distance(b, ball);
  });
  // Limits the arcs, not the damage: with 7 hittables in reach and maxTargets 5, all 7 are hit and
  // the nearest 5 get an arc. Trimming before the sort would keep arbitrary ones.
  if (targets.size() > static_cast<std::size_t>(maxTargets)) targets.resize(static_cast<std::size_t>(maxTargets));

  // The points are set relative to the line's parent, or in world space when it has none.
  const eng::Transform* space = line->transform().parent();
  auto local = [&](eng::vec3 world) { return space ? space->inverseTransformPoint(world) : world; };
  // One point more than there are targets, because point 0 is the ball. The line then runs from
  // target to target in order of distance.
  line->setPositionCount(static_cast<int>(targets.size()) + 1);
  line->setPosition(0, local(ball));
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const float rise = eng::random().range(-kArcJitter, kArcJitter);
    line->setPosition(static_cast<int>(i) + 1, local(targets[i] + eng::vec3(0, rise, 0)));
  }
}

// ---- explosion ----

void ExplosionHitEffect::describe(eng::Fields<ExplosionHitEffect>& f) {
  f.field("radius", &ExplosionHitEffect::radius).min(0);
  f.field("damage", &ExplosionHitEffect::damage);
  f.field("shouldSpawnVFX", &ExplosionHitEffect::shouldSpawnVFX);
}

void ExplosionHitEffect::Execute() {
  eng::log::info("SPAW VFX: {0}", shouldSpawnVFX);
  for (IHittable* h : GetHittables(radius)) {
    // Built afresh for each target, since origin and showImpact differ. The origin is the target's
    // own position, not the centre of the blast, and damage does not fall off with distance.
    HitInfo info;
    info.origin = PositionOf(*h);
    info.damage = damage;
    // A random number is drawn only when effects are on, so turning them off also changes the
    // sequence later random calls see.
    info.showImpact = shouldSpawnVFX && eng::random().value() <= 0.5f;
    h->Hit(info);
  }
}

}  // namespace holdout
