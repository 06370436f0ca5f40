#include "ai/ai_limb.hpp"

#include <string>

#include "ai/ai_agent.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"

namespace holdout {

void VKLAILimb::describe(eng::Fields<VKLAILimb>& f) {
  f.field("limbType", &VKLAILimb::limbType);
  f.field("mainAI", &VKLAILimb::mainAI);
  f.field("damageMultiplier", &VKLAILimb::damageMultiplier);
  f.field("hasHeadExplode", &VKLAILimb::hasHeadExplode);
  f.field("OnMainAIKilled", &VKLAILimb::OnMainAIKilled);
  f.field("OnEnabled", &VKLAILimb::OnEnabled);
  f.field("hitEffects", &VKLAILimb::hitEffects);
  f.field("explodedHead", &VKLAILimb::explodedHead);
}

namespace {
constexpr eng::vec3 kForward{0, 0, 1};
constexpr eng::vec3 kUp{0, 1, 0};
}  // namespace

bool VKLAILimb::GoreEnabled() {
  eng::SettingsCollection* settings = eng::globalSettings();
  if (!settings) return true;   // no settings framework in this scene: the setting's default
  eng::Setting* found = settings->find("gore");
  if (!found) return settings->getOrCreateBool("gore", true).get();
  if (auto* b = dynamic_cast<eng::TypedSetting<bool>*>(found)) return b->get();
  // Asking the collection again would make a new stand-in at every hit: say it once and keep the default.
  eng::log::warnOnce("VKLAILimb.goreKind", "VKLAILimb: the setting 'gore' is not a toggle; gore stays on");
  return true;
}

void VKLAILimb::validate(eng::LoadReport& report) {
  if (!mainAI) report.warning("mainAI", "no agent for this hit zone; hits on it do nothing until one is set");
  if (hitEffects.empty()) report.warning("hitEffects", "no blood effects; hits on this zone show no blood");
}

void VKLAILimb::onEnable() { OnEnabled.invoke(); }

void VKLAILimb::Hit(HitInfo info) {
  VKLAI* ai = mainAI.get();
  if (!ai) return;   // reported at load
  const float damage = info.damage;

  // Before the damage: a listener that answers a head report sees the zone as it was hit.
  if (info.reportLimbHit) VKLGameplayEvents::ZombieLimbDamaged(LimbHitInfo{limbType, transform().position()});

  // The agent sees only this zone's scaled damage, never the dealer's ray or its impact flags.
  HitInfo forwarded;
  forwarded.damage = damage * damageMultiplier;
  ai->Hit(forwarded);

  if (info.showImpact && GoreEnabled()) SpawnHitEffect(info);

  // The agent may have been taken by a listener of its death; look again.
  ai = mainAI.get();
  if (!ai || !ai->IsDead()) return;
  if (hasHeadExplode && GoreEnabled()) {
    if (eng::GameObject* head = explodedHead.get()) head->setActive(true);
    ShrinkScale();
  }
  OnMainAIKilled.invoke();
}

void VKLAILimb::SpawnHitEffect(const HitInfo& info) {
  if (hitEffects.empty()) return;
  if (!info.raycastHit.collider) {
    // Area damage has no surface: the blood rises from where the blast was.
    if (const eng::Template* t = GetRandomHitEffect())
      eng::pool::spawnTimed(*t, info.origin, eng::fromToRotation(kForward, kUp), kEffectLifetime);
    return;
  }
  SpawnEffect(info.raycastHit);
}

void VKLAILimb::SpawnEffect(const eng::RaycastHit& hit) {
  if (const eng::Template* t = GetRandomHitEffect())
    eng::pool::spawnTimed(*t, hit.point, eng::fromToRotation(kForward, -hit.normal), kEffectLifetime);
}

const eng::Template* VKLAILimb::GetRandomHitEffect() const {
  const int i = eng::random().index(hitEffects.size());
  return i < 0 ? nullptr : hitEffects[static_cast<std::size_t>(i)].get();
}

void VKLAILimb::ShrinkScale() { transform().setLocalScale(eng::vec3(0.f)); }

void VKLAILimb::RestScale() { transform().setLocalScale(eng::vec3(1.f)); }

void VKLAILimb::SetMainAI(VKLAI* ai) { mainAI = ai; }

}  // namespace holdout
