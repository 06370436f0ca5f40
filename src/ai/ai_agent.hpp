#pragma once
// The base of every AI agent (zombies derive from it): its target, health, animator, voice and navigation
// agent; the AI tick, run every 5 frames in one of four tick groups; animation requests that may hand the
// body to the clip's root motion or to a short scripted vault; hits, death, and the return to the object
// pool five seconds after death.
//
// Life of a pooled agent: the pool activates it (onEnable starts the tick loop), the round director calls
// Spawn, hits lower its health, Die marks it dead once, and the despawn timer gives it back to the pool.
// The timer belongs to one life: it is cancelled when the agent is disabled and checked against the spawn
// generation, so it can never remove a later life of the same object.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/ai_target.hpp"
#include "core/hittable.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/nav/nav_agent.hpp"

namespace holdout {

// The rotation that faces `direction` with yaw only, from `current`'s up. None when the direction points
// (nearly) straight up or down: it has no yaw, and a look rotation of it would snap to a default facing.
std::optional<eng::quat> YawFacing(eng::vec3 direction, eng::quat current);

// What the round director hands an agent it takes from the pool.
struct AISpawnArgs {
  std::int32_t round = 0;        // the director's 0-based round counter
  float health = 0;              // starting health; not above 0 (or not finite) keeps the agent's default
  std::int32_t spawnIndex = 0;   // agents still to spawn in the round after this one
};

class VKLAI : public eng::Component {
 public:
  static constexpr int groupCount = 4;           // tick groups
  static constexpr int kTickFrames = 5;          // frames between two ticks of one agent
  static constexpr float kDespawnDelay = 5.f;    // seconds a corpse stays before it goes back to the pool
  static constexpr float kVaultSeconds = 0.5f;
  static constexpr float kVaultDistance = 2.f;

  // ---- properties ----
  int GroupID() const { return groupID; }
  void SetGroupID(int id) { groupID = id; }
  eng::AudioSource* GetAudioSource() const { return audioSource.get(); }
  IAITarget* CurrentTarget() const { return currentTarget.get(); }
  float Health() const { return health; }
  void SetHealth(float h) { health = h; }
  eng::NavAgent* AStarAI() const { return astarAI.get(); }
  eng::Animator* GetAnimator() const { return animator.get(); }
  bool HasDied() const { return hasDied; }
  bool ActionPlaying() const { return actionPlaying; }
  bool AILoopRunning() const { return aiLoopRunning; }
  float VaultDistMult() const { return vaultDistMult; }
  // Lives of this object: +1 per Spawn. A timer made in one life checks it before acting.
  std::uint32_t SpawnGeneration() const { return lifeGeneration_; }
  // Ticks run since the object was created (tests and the debug view read it).
  std::int64_t TickCount() const { return tickCount_; }
  std::int64_t LastTickFrame() const { return lastTickFrame_; }

  // ---- targets ----
  virtual void ClearTarget();
  virtual void SetTarget(IAITarget* target);   // nothing is notified
  bool IsTargetValid() const;                  // false without a target
  float GetDistanceFromTarget() const;         // +inf without a target
  bool IsTargetInRange(float range) const;
  bool CheckAngle(float degrees) const;        // false without a target
  eng::vec3 GetPosition() const;               // the agent's world position
  bool IsSceneObjectActive() const;

  // ---- life ----
  // Clears the death flag, picks the tick group from the spawn index and starts a new life; derived
  // classes set health and profile from the round.
  virtual void Spawn(AISpawnArgs args);
  // Ignored once dead; else the damage comes off health and a lethal hit calls Die.
  virtual void Hit(HitInfo info);
  virtual bool IsDead() const { return !(health > 0.f); }
  // Once per life: returns at once when the agent already died. Marks the death first, then runs the death
  // event list, zeroes health and starts the despawn timer.
  virtual void Die();

  // ---- animation ----
  // Cross-fade on the default layer; with root motion (and no action playing) the clip's root motion then
  // drives the body for the clip's length and the agent stands still as long again.
  void PlayAnimation(const std::string& stateName, bool rootMotion, float crossFadeSeconds, float additionalDuration);
  void PlayUpperAnimation(const std::string& stateName, bool rootMotion, float crossFadeSeconds, float additionalDuration);  // layer 1
  void PlayLowerAnimation(const std::string& stateName, bool rootMotion, float crossFadeSeconds, float additionalDuration);  // layer 0
  void PlayVaultAnimation(eng::vec3 vaultDirection);
  // The phases, started as tasks that carry the current action token (ended by de-init, death, disable).
  eng::TaskHandle EnableRootMotionTask(std::string stateName, float additionalDuration);
  eng::TaskHandle EnableVaultRootMotionTask(eng::vec3 vaultDirection);
  // Ends any root-motion or vault phase of this life without letting the agent move again.
  void CancelActions();
  // The token the running action phases carry; cancelled with them. Other routines that move the body (a
  // link crossing) watch it, so that death, de-init and disable end them too.
  eng::CancelToken ActionToken() const { return actionToken_; }

  // Fetches the navigation agent of this object again.
  void RefreshAStarAI();

  // ---- lifecycle ----
  void onEnable() override;
  void onDisable() override;
  void start() override;

  // Shared with the derived agents, whose describe calls it first.
  template <class S>
  static void describe(eng::Fields<S>& f) {
    f.field("astarAI", &VKLAI::astarAI);
    f.field("audioSource", &VKLAI::audioSource);
    f.field("animator", &VKLAI::animator);
    f.field("groupID", &VKLAI::groupID).min(0).max(groupCount - 1);
    f.field("health", &VKLAI::health);
    f.field("OnDeathEvent", &VKLAI::OnDeathEvent);
    f.field("vaultDistMult", &VKLAI::vaultDistMult).min(0);
  }

  eng::EventList OnDeathEvent;   // runs first on every death

 protected:
  virtual void UpdateAI() {}
  // Once, at start: fetches the navigation agent.
  virtual void InitAI();
  // Whether a root-motion or vault phase that ran to its end may hand the body back to navigation.
  virtual bool CanResumeMovement() const { return !IsDead(); }
  // The base death: marks it, runs the death event list, zeroes health, ends any action phase and starts
  // the despawn timer. False (and nothing done) when this life already died.
  bool MarkDead();

  eng::Ref<eng::NavAgent> astarAI;
  eng::Ref<eng::AudioSource> audioSource;
  eng::Ref<IAITarget> currentTarget;
  eng::Ref<eng::Animator> animator;
  int groupID = 0;
  float health = 100;
  bool actionPlaying = false;
  bool hasDied = false;
  bool aiLoopRunning = false;
  float vaultDistMult = 1;

 private:
  eng::Task RunAILoop(int offsetFrames);
  eng::Task RootMotionPhase(std::string stateName, float additionalDuration);
  eng::Task VaultPhase(eng::vec3 vaultDirection);
  eng::Task DespawnAfter(std::uint32_t life, std::uint32_t poolGeneration, float delaySeconds);
  void PlayOnLayer(int layer, const std::string& stateName, bool rootMotion, float crossFadeSeconds,
                   float additionalDuration);
  void EndAction(bool resumeMovement);
  void CancelDespawn();

  eng::CancelToken aiLoopCancellation;                // made on enable, cancelled on disable
  bool hasLoopCancellation_ = false;
  eng::CancelToken actionToken_;                      // of the running root-motion or vault phase
  eng::CancelToken despawnToken_;
  bool despawnPending_ = false;
  std::uint32_t lifeGeneration_ = 0;
  std::int64_t tickCount_ = 0;
  std::int64_t lastTickFrame_ = -1;
};

}  // namespace holdout
