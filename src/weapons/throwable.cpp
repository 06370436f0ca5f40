/*
 * Checks at load that a throwable's template can be thrown, then drives the thrown object: an
 * impulse, the grenade's fuse and the return to the pool. Only VKLGrenade starts a timer here; a
 * plain VKLThrowable stays until something calls Despawn.
 */
#include "weapons/throwable.hpp"

#include <memory>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"

namespace holdout {

void VKLThrowableData::describe(eng::Fields<VKLThrowableData>& f) {
  VKLPlayerItem::describe(f);
  f.field("hitEffects", &VKLThrowableData::hitEffects);
  f.field("throwDelay", &VKLThrowableData::throwDelay).min(0);
  f.field("aliveTime", &VKLThrowableData::aliveTime).min(0);
  f.field("icon", &VKLThrowableData::icon);
}

bool VKLThrowableData::IsThrowableTemplate(const eng::Template& t) {
  const auto& components = t.root().find("components");
  if (components == t.root().end() || !components->is_array()) return false;
  for (const auto& entry : *components) {
    // Malformed entries are passed over, not reported: the question is only whether one entry
    // matches.
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) continue;
    const eng::ComponentType* type = eng::registry().findComponent(entry["type"].get<std::string>());
    if (!type || !type->create) continue;
    // A fresh, unattached instance only answers what kind it is.
    const std::unique_ptr<eng::Component> probe = type->create();
    // The cast accepts derived kinds, so a template that names VKLGrenade passes; comparing type
    // names would miss it.
    if (dynamic_cast<VKLThrowable*>(probe.get())) return true;
  }
  return false;
}

// Problems are reported but nothing is changed, so the quick grenade still checks the template and
// its component at each throw.
void VKLThrowableData::validate(eng::LoadReport& report) {
  const eng::Template* t = itemPrefab.get();
  if (!t) {
    report.error("itemPrefab", "names no template: nothing can be thrown");
    return;
  }
  if (!IsThrowableTemplate(*t))
    report.error("itemPrefab", "'" + t->file() + "' has no VKLThrowable on its root: nothing can be thrown");
}

void VKLThrowable::Throw(eng::vec3 force) {
  if (eng::Rigidbody* body = rb.get()) body->addImpulse(force);
}

void VKLThrowable::Despawn() { eng::pool::despawn(gameObject()); }

void VKLGrenade::describe(eng::Fields<VKLGrenade>& f) { VKLThrowable::describe(f); }

void VKLGrenade::Throw(eng::vec3 force) {
  // The fuse starts even if there was no body to push.
  VKLThrowable::Throw(force);
  startRoutine(GrenadeFuse());
}

eng::Routine VKLGrenade::GrenadeFuse() {
  const VKLThrowableData* data = GetThrowableData();
  // Without data the wait is 0 seconds and the grenade despawns with no effects.
  co_await eng::seconds(data ? data->AliveTime() : 0.f);
  if (data) {
    // Taken after the fuse and before Despawn, while the object is still this grenade.
    const eng::vec3 at = transform().position();
    for (const auto& effect : data->HitEffects())
      if (VKLHitEffect* e = effect.get()) e->SpawnAt(at);
  }
  Despawn();
}

}  // namespace holdout
