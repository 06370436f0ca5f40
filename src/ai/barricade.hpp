#pragma once
// A boarded-up window: zombies tear its planks off one per attack and the player nails them back one per
// repair, paid from a points budget that every barricade shares and that refills at each round start.
// While a plank is left it is an AI target; when none is left its vault trigger object comes on.
#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ai_target.hpp"
#include "core/gameplay_events.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/render/particle_system.hpp"

namespace eng {
class Registry;
}

namespace holdout {

// The two looks of one plank and the particles of its tearing.
struct BarricadePlank {
  eng::Ref<eng::GameObject> repairedModel;
  eng::Ref<eng::GameObject> damagedModel;
  eng::Ref<eng::ParticleSystem> damageParticles;

  void SetRepaired(bool repaired) const;
  void PlayDamageEffect() const;

  static void describe(eng::Fields<BarricadePlank>& f);
};

class AIBarricade : public eng::Component, public IAITarget {
 public:
  static constexpr std::int32_t kRepairReward = 10;
  static constexpr std::int32_t kDefaultRewardBudget = 150;

  std::int32_t planks = 5;
  std::int32_t planksLeft = 0;                    // set by the full repair at start
  std::vector<BarricadePlank> barricadeModels;    // one per plank, at least `planks`
  eng::Ref<eng::GameObject> vaultTrigger;
  eng::Ref<eng::Transform> attackPosition;
  eng::EventList OnUnTargeted;
  std::int32_t rewardsPerRound = kDefaultRewardBudget;
  eng::EventList OnDamaged;
  eng::EventList OnFullyRepaired;
  eng::EventList OnPlankRemoved;

  // Points still payable for repairs this round, shared by every barricade. Set back to the default when a
  // level loads, so a budget spent in one level does not carry into the next.
  static inline std::int32_t rewardBudget = kDefaultRewardBudget;

  // ---- IAITarget ----
  void OnTargeted() override {}
  void OnUntargeted() override;
  void Damage(AIDamageInfo info) override;   // one plank off; the amount does not matter
  bool IsValid() override { return planksLeft > 0; }
  eng::vec3 GetPosition() override;

  void Repair();        // every plank back
  void RepairOnce();    // one plank back; pays while the shared budget is above the reward
  void ValidateVaultTrigger();
  void RefreshPlankModels();

  void start() override;
  void onEnable() override;
  void onDisable() override;
  // Reports a plank list shorter than `planks`.
  void validate(eng::LoadReport& r) override;

  static void describe(eng::Fields<AIBarricade>& f);

 private:
  void OnWaveSystemRoundStart(WaveRoundStartInfo info);
};

// The headless runner's "barricades" key: for each barricade of the loaded levels its "name", "planks"
// and "planksLeft". Nothing when there is no barricade.
void WriteBarricadeSummary(nlohmann::ordered_json& out);

// The barricade types, its level operations, its summary key and the budget's reset on level load.
void registerBarricades(eng::Registry& reg);

}  // namespace holdout
