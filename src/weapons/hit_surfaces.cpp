/*
 * Reacts to hits and blood particles in the world: surfaces puff, blood leaves decals, and a dummy
 * adds up damage. Surfaces and the dummy receive Hit() and share the helpers that decide whether
 * an impact shows and spawn one at random. Blood takes another path, from the particle collision
 * callback through Place() to a decal from one of two lists. The spawned effects come from the
 * pool with a fixed lifetime, so nothing here has to remove them.
 */
#include "weapons/hit_surfaces.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/text.hpp"
#include "engine/core/time.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/graphic.hpp"

namespace holdout {

void VKLSurface::describe(eng::Fields<VKLSurface>& f) {
  f.field("surfaceName", &VKLSurface::surfaceName);
  f.field("hitEffects", &VKLSurface::hitEffects);
}

void BloodSplatSpawner::describe(eng::Fields<BloodSplatSpawner>& f) {
  f.field("part", &BloodSplatSpawner::part);
  f.field("horizontalBloodSplats", &BloodSplatSpawner::horizontalBloodSplats).nonEmpty();
  f.field("verticalBloodSplats", &BloodSplatSpawner::verticalBloodSplats).nonEmpty();
}

void SpawnableParticleEntry::describe(eng::Fields<SpawnableParticleEntry>& f) {
  f.field("quality", &SpawnableParticleEntry::quality);
  f.field("particlePrefab", &SpawnableParticleEntry::particlePrefab);
}

void SpawnableParticle::describe(eng::Fields<SpawnableParticle>& f) {
  f.field("particleEntries", &SpawnableParticle::particleEntries);
}

void DamageTester::describe(eng::Fields<DamageTester>& f) {
  f.field("text", &DamageTester::text);
  f.field("damageTimeFrame", &DamageTester::damageTimeFrame).min(0);
  f.field("hitEffects", &DamageTester::hitEffects);
}

namespace {
const eng::Template* pickTemplate(const std::vector<eng::TemplateRef>& list) {
  const int i = eng::random().index(list.size());
  // A negative index means there was nothing to pick from. An entry in the list can also be unset,
  // so callers check for null in either case.
  return i < 0 ? nullptr : list[static_cast<std::size_t>(i)].get();
}
constexpr eng::vec3 kForward{0, 0, 1};

// An impact puff belongs where a ray met a collider. Area hits carry no collider (and at most a point),
// so they would puff at the world origin: they show nothing here.
bool showsImpact(const HitInfo& info) { return info.showImpact && info.raycastHit.collider; }

// One random effect of the list at the hit point, its forward axis along the hit normal.
void spawnFacingOut(const std::vector<eng::TemplateRef>& list, const eng::RaycastHit& hit) {
  // Turns the effect so that its z axis points out of the surface; for a floor with normal (0, 1,
  // 0) it points straight up.
  if (const eng::Template* t = pickTemplate(list))
    eng::pool::spawnTimed(*t, hit.point, eng::fromToRotation(kForward, hit.normal), VKLSurface::kEffectLifetime);
}
}  // namespace

// ---- VKLSurface ----

void VKLSurface::Hit(HitInfo info) {
  if (!showsImpact(info)) return;
  SpawnImpact(info.raycastHit);
}

void VKLSurface::SpawnImpact(const eng::RaycastHit& hit) {
  if (hitEffects.empty()) return;
  SpawnEffect(hit);
}

const eng::Template* VKLSurface::GetRandomHitEffect() const { return pickTemplate(hitEffects); }

void VKLSurface::SpawnEffect(const eng::RaycastHit& hit) { spawnFacingOut(hitEffects, hit); }

void VKLSurface::SpawnEffect(eng::vec3 position) {
  if (const eng::Template* t = GetRandomHitEffect())
    eng::pool::spawnTimed(*t, position, eng::fromToRotation(kForward, position), kEffectLifetime);
}

// ---- BloodSplatSpawner ----

void BloodSplatSpawner::validate(eng::LoadReport& report) {
  if (horizontalBloodSplats.empty() || verticalBloodSplats.empty())
    report.warning("horizontalBloodSplats", "a splat list is empty; landings that need it show nothing");
}

// Works from the event alone, without touching the component, so the same event gives the same
// placement every time.
BloodSplatSpawner::Placement BloodSplatSpawner::Place(const eng::ParticleCollision& event) {
  Placement p;
  // Lifts the decal slightly off the surface, as two faces in the same plane would flicker.
  p.position = event.intersection + event.normal * 0.015f;
  // Each coordinate that is exactly 0 or NaN becomes 0.1, on its own. A hit at (4, 0, 2) on a wall
  // with normal (1, 0, 0) goes to (4.015, 0.1, 2), while on a floor the lift already makes y 0.015
  // and it stays.
  for (int i = 0; i < 3; ++i)
    if (p.position[i] == 0.f || std::isnan(p.position[i])) p.position[i] = 0.1f;
  eng::vec3 normal = event.normal;
  // A normal of almost no length has no direction to turn to, so the splat is treated as lying on
  // a floor.
  if (glm::dot(normal, normal) < 1e-10f) normal = {0, 1, 0};
  // On a floor or ceiling -normal is parallel to the up axis, so the two can't fix a roll; the
  // third argument supplies a rotation that needs no up axis.
  p.rotation = eng::lookRotation(-normal, {0, 1, 0}, eng::fromToRotation(kForward, -normal));
  // For a unit normal this means a slope of less than 60 degrees. Ceilings have a negative y and
  // so use the vertical list.
  p.horizontal = normal.y > 0.5f;
  return p;
}

void BloodSplatSpawner::onParticleCollision(eng::GameObject& other) {
  eng::ParticleSystem* system = part.get();
  if (!system) return;
  // The buffer is kept between callbacks to save allocations; clearing it stops splats of an
  // earlier collision from being placed again.
  collisionEvents.clear();
  system->collisionEvents(other, collisionEvents);
  for (const eng::ParticleCollision& event : collisionEvents) {
    const Placement p = Place(event);
    // Drawn anew for each event, so particles landing together can leave different splats.
    const eng::Template* t = pickTemplate(p.horizontal ? horizontalBloodSplats : verticalBloodSplats);
    if (!t) continue;   // warned at load
    eng::pool::spawnTimed(*t, p.position, p.rotation, kDecalLifetime);
  }
}

// ---- DamageTester ----

void DamageTester::Hit(HitInfo info) {
  damageSum += info.damage;
  totalDamage += info.damage;
  ++hitCount;
  const double now = eng::time::now();
  // The first hit after a window has run out opens the next one; hits inside it add to the sum
  // without extending it. With a time frame of 1, hits of 30 at 10.0 s and 10.4 s read 60, and the
  // window still ends at 11.0 s.
  if (now >= windowEndTime) {
    windowCountdown = damageTimeFrame;
    windowEndTime = now + damageTimeFrame;
  }
  show(eng::format("DPS: {0}\nHighest: {1}\n", damageSum, highestDamage));
  if (damageSum > highestDamage) highestDamage = damageSum;
  // Area hits count towards the damage above but show no effect, as they name no collider.
  if (showsImpact(info)) spawnFacingOut(hitEffects, info.raycastHit);
}

void DamageTester::update() {
  windowCountdown -= static_cast<float>(eng::time::dt());
  // The countdown goes on below zero while nothing hits, so the sum stays at 0 until a hit opens a
  // new window. The text isn't rewritten here, so the last reading stays visible.
  if (windowCountdown <= 0) damageSum = 0;
}

// Clears the sum and the highest value only; totalDamage, hitCount and a window already running
// carry on.
void DamageTester::ResetValues() {
  damageSum = 0;
  highestDamage = 0;
  show(eng::format("DPS: {0}\nHighest damage received: {1}\n", 0, 0));
}

void DamageTester::show(std::string s) {
  // Stored before the text is looked up, so Readout() is right even on a dummy without one.
  readout = std::move(s);
  if (eng::ui::Text* t = text.get()) t->setText(readout);
}

}  // namespace holdout
