#pragma once
// The zombie: an agent that chases its target (the player, or a window barricade a scripted trigger gave
// it), attacks it in melee range with an upper-body animation, groans, dies into its ragdoll and comes
// back from the pool round after round. Its health comes from the round's health profile, its speed and
// movement set from a speed profile picked for the round, its voice from an audio profile.
//
// Points are paid by the inventory from the hub events raised here: zombie-damaged for a hit that leaves
// it alive, zombie-death for a kill. Dying silently (the idle timeout) raises neither.
#include <cstdint>
#include <vector>

#include "ai/ai_agent.hpp"
#include "ai/ragdoll.hpp"
#include "ai/zombie_profiles.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/routine.hpp"
#include "engine/physics/collider.hpp"

namespace holdout {

class VKLZombieAI : public VKLAI {
 public:
  static constexpr float kIdleTimeout = 300;
  static constexpr float kAttackWindup = 0.5f;       // seconds from the start of an attack to its hit
  static constexpr int kAttackVariations = 6;        // "AttackID" is drawn from 0 to 5

  // ---- VKLAI ----
  void Spawn(AISpawnArgs args) override;
  void Hit(HitInfo info) override;
  void Die() override;

  // The idle-timeout death: the base death without the hub event and without the death sound. Only a
  // living zombie dies; a second call does nothing.
  void DieSilently();

  // Animation, navigation and the body collider on (and avoidance), or off for a ragdoll or a corpse.
  void Init();
  void DeInit();
  void LaunchRagdoll(eng::vec3 force);
  void LaunchExplosionRagdoll(eng::vec3 point, float force, float third);

  // Uniform over the profiles whose rounds include this one; the first of the list when none does; null
  // with an empty list.
  VKLZombieAISpeedProfile* PickSpeedProfile(std::int32_t round) const;
  // A target that is no longer valid: a barricade hands the zombie back to the player and is told it was
  // dropped; a dead player stays the target.
  void ValidateTarget();
  void TryAttack();

  // ---- state, for the round director, the HUD and tests ----
  float AttackRate() const { return attackRate; }
  float AttackRange() const { return attackRange; }
  float Damage() const { return damage; }
  float IdleTimeout() const { return idleTimeout; }
  double ActiveFromTime() const { return activeFromTime; }
  double NextAttackTime() const { return nextAttackTime; }
  const VKLZombieAISpeedProfile* SpeedProfile() const { return speedProfile; }
  const std::vector<eng::AssetRef<VKLZombieAISpeedProfile>>& PossibleSpeedProfiles() const {
    return possibleSpeedProfiles;
  }
  const AIAudioProfile* AudioProfile() const { return audioProfile.get(); }
  VKLRagdoll* Ragdoll() const;
  eng::Collider* MainCollider() const { return mainCollider.get(); }
  // The health a spawn falls back to: the template's own starting health.
  float TemplateHealth() const { return templateHealth_; }
  std::int32_t AttacksLanded() const { return attacksLanded_; }

  void awake() override;
  void onDisable() override;
  void validate(eng::LoadReport& r) override;

  static void describe(eng::Fields<VKLZombieAI>& f);

 protected:
  void UpdateAI() override;
  void InitAI() override;
  bool CanResumeMovement() const override;

 private:
  eng::Task AttackRoutine(std::uint32_t life);
  void RetargetPlayerIfBarricade();
  // A corpse is no obstacle: its navigation agent leaves the crowd until the next spawn.
  void LeaveCrowd();
  void TargetPlayer();
  bool RagdollActive() const;
  void SetRagdoll(bool on);
  void PlayIdleSound(double now);
  void PlayNearbySound(double now);
  void RefillIdleTimer();

  float attackRate = 1;
  float attackRange = 0.5f;
  float damage = 50;
  double nextAttackTime = 0;   // game time before which no attack starts
  eng::Ref<VKLRagdoll> ragdoll;
  eng::Ref<eng::Collider> mainCollider;
  std::vector<eng::AssetRef<VKLZombieAISpeedProfile>> possibleSpeedProfiles;
  VKLZombieAISpeedProfile* speedProfile = nullptr;
  eng::AssetRef<const AIAudioProfile> audioProfile;
  float spawnDelay = 2.4f;
  float idleTimeout = kIdleTimeout;
  double idleCountedTo_ = 0;   // game time up to which idleTimeout has been counted down
  double activeFromTime = 0;
  double nextIdleSoundTime = 0;
  double nextNearbySoundTime = 0;

  float templateHealth_ = 100;
  eng::CancelToken attackToken_;
  std::int32_t attacksLanded_ = 0;
};

}  // namespace holdout
