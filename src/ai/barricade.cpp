/*
 * Keeps a window barricade as a count of planks from which everything else follows: which plank
 * models look whole and whether the vault trigger is open. Damage takes one plank and repairs give
 * back one or all; each change refreshes the trigger and the models, so the three stay in step.
 * Repair points come from one budget shared by all barricades, refilled at round start and reset
 * when a scene loads.
 */
#include "ai/barricade.hpp"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/summary.hpp"
#include "engine/scene/scene_loader.hpp"

namespace holdout {

void BarricadePlank::describe(eng::Fields<BarricadePlank>& f) {
  f.field("repairedModel", &BarricadePlank::repairedModel);
  f.field("damagedModel", &BarricadePlank::damagedModel);
  f.field("damageParticles", &BarricadePlank::damageParticles);
}

void AIBarricade::describe(eng::Fields<AIBarricade>& f) {
  f.field("planks", &AIBarricade::planks).min(0);
  // A loaded value does not last: start calls Repair, which sets it to planks.
  f.field("planksLeft", &AIBarricade::planksLeft);
  f.field("barricadeModels", &AIBarricade::barricadeModels);
  f.field("vaultTrigger", &AIBarricade::vaultTrigger);
  f.field("attackPosition", &AIBarricade::attackPosition);
  f.field("OnUnTargeted", &AIBarricade::OnUnTargeted);
  f.field("rewardsPerRound", &AIBarricade::rewardsPerRound);
  f.field("OnDamaged", &AIBarricade::OnDamaged);
  f.field("OnFullyRepaired", &AIBarricade::OnFullyRepaired);
  f.field("OnPlankRemoved", &AIBarricade::OnPlankRemoved);
}

// ---- planks ----

void BarricadePlank::SetRepaired(bool repaired) const {
  if (eng::GameObject* g = repairedModel.get()) g->setActive(repaired);
  if (eng::GameObject* g = damagedModel.get()) g->setActive(!repaired);
}

void BarricadePlank::PlayDamageEffect() const {
  if (eng::ParticleSystem* p = damageParticles.get()) p->play();
}

void AIBarricade::RefreshPlankModels() {
  // Entries below planksLeft look whole and the rest damaged: with 4 of 6 planks left, entries 0
  // to 3 are whole and 4 and 5 damaged.
  for (std::size_t i = 0; i < barricadeModels.size(); ++i)
    barricadeModels[i].SetRepaired(static_cast<std::int32_t>(i) < planksLeft);
}

void AIBarricade::ValidateVaultTrigger() {
  if (eng::GameObject* g = vaultTrigger.get()) g->setActive(planksLeft <= 0);
}

// ---- the target side ----

void AIBarricade::OnUntargeted() { OnUnTargeted.invoke(); }

eng::vec3 AIBarricade::GetPosition() {
  if (eng::Transform* t = attackPosition.get()) return t->position();
  return transform().position();
}

void AIBarricade::Damage(AIDamageInfo) {
  if (planksLeft <= 0) return;
  // Handlers of OnDamaged still see the old plank count, those of OnPlankRemoved the new one. One
  // call takes one plank, whatever the damage amount.
  OnDamaged.invoke();
  --planksLeft;
  OnPlankRemoved.invoke();
  ValidateVaultTrigger();
  RefreshPlankModels();
  // The plank just torn off; a list shorter than the planks (reported at load) plays its last entry.
  if (barricadeModels.empty()) return;
  const std::size_t last = barricadeModels.size() - 1;
  // After the decrement planksLeft is the index of the lost plank: going from 4 to 3 plays entry
  // 3. The clamps also hold the index in range if an event handler changed the count meanwhile.
  barricadeModels[std::min(static_cast<std::size_t>(std::max(planksLeft, 0)), last)].PlayDamageEffect();
}

// ---- repairs ----

void AIBarricade::Repair() {
  // Pays no points and raises OnFullyRepaired even when no plank was missing, so the event also
  // fires at start.
  planksLeft = planks;
  ValidateVaultTrigger();
  RefreshPlankModels();
  OnFullyRepaired.invoke();
}

void AIBarricade::RepairOnce() {
  planksLeft = std::min(planks, planksLeft + 1);
  // Paid even when no plank was missing, while the shared budget lasts.
  if (rewardBudget > kRepairReward) {
    // The budget has to exceed the reward, not just equal it, so a payment never brings it down to
    // zero.
    rewardBudget -= kRepairReward;
    VKLGameplayEvents::RewardPoints(RewardPointsInfo{kRepairReward});
  }
  ValidateVaultTrigger();
  RefreshPlankModels();
  // Also raised when the barricade was already full, since only the resulting count is compared.
  if (planksLeft == planks) OnFullyRepaired.invoke();
}

// Assigned and not added, so several barricades hearing the same event do not pile up their
// amounts, and points left from the last round do not carry over.
void AIBarricade::OnWaveSystemRoundStart(WaveRoundStartInfo) { rewardBudget = rewardsPerRound; }

// ---- lifecycle ----

void AIBarricade::start() { Repair(); }

void AIBarricade::onEnable() {
  VKLGameplayEvents::OnWaveSystemRoundStart.subscribe(*this, &AIBarricade::OnWaveSystemRoundStart);
}

void AIBarricade::onDisable() {
  VKLGameplayEvents::OnWaveSystemRoundStart.unsubscribe(*this, &AIBarricade::OnWaveSystemRoundStart);
}

void AIBarricade::validate(eng::LoadReport& r) {
  // Only too few models are an error; surplus entries pass and keep their damaged look, since
  // their index never falls below planksLeft.
  if (static_cast<std::int32_t>(barricadeModels.size()) < planks)
    r.error("barricadeModels", "barricade '" + gameObject().path() + "' has " + std::to_string(barricadeModels.size()) +
                                   " plank models for " + std::to_string(planks) + " planks");
}

// ---- headless summary ----

void WriteBarricadeSummary(nlohmann::ordered_json& out) {
  std::vector<AIBarricade*> all;
  eng::findAll(all, true);
  // Without barricades the summary gets no such key at all, rather than an empty list.
  if (all.empty()) return;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const AIBarricade* b : all)
    list.push_back({{"name", b->gameObject().name()}, {"planks", b->planks}, {"planksLeft", b->planksLeft}});
  out["barricades"] = std::move(list);
}

// ---- registration ----

namespace {
// The budget is static and outlives the scene, so without this a new level would begin with what
// the last one left.
void resetRewardBudgetOnSceneLoad(eng::Scene&) { AIBarricade::rewardBudget = AIBarricade::kDefaultRewardBudget; }
}  // namespace

void registerBarricades(eng::Registry& reg) {
  reg.component<AIBarricade>("AIBarricade");
  // What level bindings may call: the window's repair interaction binds RepairOnce.
  reg.op<AIBarricade>("Repair", &AIBarricade::Repair);
  reg.op<AIBarricade>("RepairOnce", &AIBarricade::RepairOnce);
  reg.op<AIBarricade>("ValidateVaultTrigger", &AIBarricade::ValidateVaultTrigger);

  // Once per program, however often registration runs.
  eng::scenes::sceneLoaded.unsubscribe(&resetRewardBudgetOnSceneLoad);
  eng::scenes::sceneLoaded.subscribe(&resetRewardBudgetOnSceneLoad);
  static bool summaryAdded = false;
  if (!summaryAdded) eng::summary::addProvider(&WriteBarricadeSummary);
  summaryAdded = true;
}

}  // namespace holdout
