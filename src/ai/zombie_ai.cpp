#include "ai/zombie_ai.hpp"

#include <algorithm>
#include <cmath>

#include "ai/ragdoll.hpp"
#include "core/gameplay_events.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/nav_agent.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"

namespace holdout {

void VKLZombieAI::describe(eng::Fields<VKLZombieAI>& f) {
  VKLAI::describe(f);
  f.field("attackRate", &VKLZombieAI::attackRate).min(kAttackWindup);
  f.field("attackRange", &VKLZombieAI::attackRange).min(0);
  f.field("damage", &VKLZombieAI::damage).min(0);
  f.field("ragdoll", &VKLZombieAI::ragdoll);
  f.field("mainCollider", &VKLZombieAI::mainCollider);
  f.field("possibleSpeedProfiles", &VKLZombieAI::possibleSpeedProfiles);
  f.field("audioProfile", &VKLZombieAI::audioProfile);
  f.field("spawnDelay", &VKLZombieAI::spawnDelay).min(0);
  f.field("idleTimeout", &VKLZombieAI::idleTimeout).min(0);
}

namespace {
const int kAttackIdHash = eng::Animator::hash("AttackID");
}  // namespace

VKLRagdoll* VKLZombieAI::Ragdoll() const { return ragdoll.get(); }

bool VKLZombieAI::RagdollActive() const {
  VKLRagdoll* r = ragdoll.get();
  return r && r->IsRagdollActive();
}

void VKLZombieAI::SetRagdoll(bool on) {
  VKLRagdoll* r = ragdoll.get();
  if (!r) return;
  if (on) r->EnableRagdoll();
  else r->DisableRagdoll();
}

bool VKLZombieAI::CanResumeMovement() const { return !IsDead() && !RagdollActive(); }

void VKLZombieAI::awake() {
  // The template's own health: what a spawn without a usable health falls back to in every life.
  templateHealth_ = (health > 0.f && std::isfinite(health)) ? health : 100.f;
}

void VKLZombieAI::validate(eng::LoadReport& r) {
  if (!ragdoll) r.warning("ragdoll", "no ragdoll: the zombie dies and is knocked down without one");
  if (!mainCollider) r.warning("mainCollider", "no body collider");
  if (!audioProfile) r.warning("audioProfile", "no audio profile: the zombie is silent");
  if (possibleSpeedProfiles.empty())
    r.warning("possibleSpeedProfiles", "no speed profiles: spawns keep the controller and speed as they are");
}

// ---- start and spawn ----

void VKLZombieAI::InitAI() {
  VKLAI::InitAI();
  if (!ragdoll) ragdoll = gameObject().getComponent<VKLRagdoll>();
  // A zombie killed in the frame it was spawned starts as a corpse: it must not get up and walk.
  if (!hasDied) {
    SetRagdoll(false);
    Init();
  }
  activeFromTime = eng::time::now() + spawnDelay;
  RefillIdleTimer();
}

void VKLZombieAI::Spawn(AISpawnArgs args) {
  VKLAI::Spawn(args);
  attackToken_.cancel();
  if (!ragdoll) ragdoll = gameObject().getComponent<VKLRagdoll>();
  Init();
  SetRagdoll(false);

  speedProfile = PickSpeedProfile(args.round);
  if (speedProfile) {
    if (eng::Animator* a = animator.get()) {
      if (const eng::AnimatorController* c = speedProfile->Animator()) a->setController(c);
    }
    if (eng::NavAgent* nav = astarAI.get()) nav->setMaxSpeed(speedProfile->Speed());
  }

  // The last life ended at 0 health: without a usable spawn health the zombie starts from the template's.
  health = (args.health > 0.f && std::isfinite(args.health)) ? args.health : templateHealth_;
  activeFromTime = eng::time::now() + spawnDelay;
  RefillIdleTimer();
  // A pooled zombie may still chase the barricade of its last life.
  TargetPlayer();
}

VKLZombieAISpeedProfile* VKLZombieAI::PickSpeedProfile(std::int32_t round) const {
  VKLZombieAISpeedProfile* candidate = nullptr;
  for (const auto& ref : possibleSpeedProfiles) {
    if (ref.get()) {
      candidate = ref.get();
      break;
    }
  }
  int suitable = 0;
  for (const auto& ref : possibleSpeedProfiles) {
    VKLZombieAISpeedProfile* p = ref.get();
    if (!p || !p->Suits(round)) continue;
    ++suitable;
    // Reservoir pick: the n-th suitable profile replaces the candidate with chance 1/n.
    if (eng::random().range(0, suitable) == 0) candidate = p;
  }
  return candidate;
}

// ---- body switches ----

void VKLZombieAI::Init() {
  RefreshAStarAI();
  if (eng::Animator* a = animator.get()) a->setEnabled(true);
  if (eng::NavAgent* nav = astarAI.get()) {
    nav->setEnabled(true);
    nav->setCanMove(true);
    nav->setAvoidance(true);   // local avoidance is the navigation agent's own
  }
  if (eng::Collider* c = mainCollider.get()) c->setEnabled(true);
}

void VKLZombieAI::DeInit() {
  RefreshAStarAI();
  // A root-motion or vault phase must not hand a ragdoll or a corpse back to navigation.
  CancelActions();
  if (eng::Animator* a = animator.get()) a->setEnabled(false);
  if (eng::NavAgent* nav = astarAI.get()) nav->setCanMove(false);
  if (eng::Collider* c = mainCollider.get()) c->setEnabled(false);
}

void VKLZombieAI::LaunchRagdoll(eng::vec3) {
  SetRagdoll(true);
  DeInit();
}

void VKLZombieAI::LaunchExplosionRagdoll(eng::vec3 point, float force, float third) {
  DeInit();
  VKLRagdoll* r = ragdoll.get();
  if (!r) return;
  r->EnableRagdoll();
  r->ResetVelocity();
  r->Launch(point, force, third);
}

// ---- hits and death ----

void VKLZombieAI::Hit(HitInfo info) {
  VKLAI::Hit(info);
  if (!IsDead()) VKLGameplayEvents::ZombieDamaged();
}

void VKLZombieAI::Die() {
  if (!MarkDead()) return;
  VKLGameplayEvents::ZombieDied(ZombieDeathInfo{eng::Ref<VKLZombieAI>(this), transform().position()});
  if (eng::AudioSource* src = audioSource.get()) {
    if (const AIAudioProfile* p = audioProfile.get()) p->PlayDeath(*src);
  }
  DeInit();
  SetRagdoll(true);
  LeaveCrowd();
}

void VKLZombieAI::DieSilently() {
  if (!MarkDead()) return;
  DeInit();
  SetRagdoll(true);
  LeaveCrowd();
}

void VKLZombieAI::LeaveCrowd() {
  // A held navigation agent stays in the crowd where the root stood, and the living would steer around
  // that invisible spot until the body goes back to the pool: in a doorway it stops them for seconds.
  // The next Spawn enables the agent again (Init).
  RefreshAStarAI();
  if (eng::NavAgent* nav = astarAI.get()) nav->setEnabled(false);
}

void VKLZombieAI::onDisable() {
  VKLAI::onDisable();
  attackToken_.cancel();
}

// ---- targets ----

void VKLZombieAI::TargetPlayer() {
  VKLPlayerManager* pm = VKLPlayerManager::Instance();
  VKLPlayer* player = pm ? pm->GetPlayer() : nullptr;
  if (player) SetTarget(player);
}

void VKLZombieAI::RetargetPlayerIfBarricade() {
  // Only the player and barricades are targets: anything that is not the player is a barricade.
  if (dynamic_cast<VKLPlayer*>(currentTarget.get()) == nullptr) TargetPlayer();
}

void VKLZombieAI::ValidateTarget() {
  IAITarget* target = currentTarget.get();
  if (!target || target->IsValid()) return;
  RetargetPlayerIfBarricade();
  target->OnUntargeted();
}

// ---- the tick ----

void VKLZombieAI::PlayIdleSound(double now) {
  eng::AudioSource* src = audioSource.get();
  const AIAudioProfile* p = audioProfile.get();
  if (!src || !p) return;
  const eng::AudioClip* clip = p->idleClip.Play(*src);
  nextIdleSoundTime = now + (clip ? clip->length() : 0.f) + p->idleClip.PlayRate();
}

void VKLZombieAI::PlayNearbySound(double now) {
  eng::AudioSource* src = audioSource.get();
  const AIAudioProfile* p = audioProfile.get();
  if (!src || !p) return;
  const eng::AudioClip* clip = p->nearbyClip.Play(*src);
  nextNearbySoundTime = now + (clip ? clip->length() : 0.f) + p->nearbyClip.PlayRate();
}

void VKLZombieAI::UpdateAI() {
  if (!currentTarget) {
    TargetPlayer();
    eng::log::warning("Target is null!");
    return;
  }
  const double now = eng::time::now();
  if (now < activeFromTime) return;

  // Counted in game seconds since the last tick (or since the zombie woke), whatever the frame rate: a
  // zombie that can never reach its target leaves the round after the timeout, not five times it.
  idleTimeout -= static_cast<float>(now - std::max(idleCountedTo_, activeFromTime));
  idleCountedTo_ = now;
  if (idleTimeout <= 0.f && !hasDied) DieSilently();

  if (now > nextIdleSoundTime && !IsDead()) PlayIdleSound(now);

  eng::NavAgent* nav = astarAI.get();
  if (nav && nav->canMove() && !IsDead()) {
    ValidateTarget();
    if (IAITarget* t = currentTarget.get()) nav->setDestination(t->GetPosition());
  }

  // Knocked down but alive: stand up where the body came to rest.
  VKLRagdoll* r = ragdoll.get();
  if (r && r->IsRagdollActive() && !IsDead() && nav && !nav->canMove() && r->IsStable()) {
    r->ResetVelocity();
    r->DisableRagdoll();
    Init();
    const eng::vec3 rest = r->GetCenterOfMass();
    transform().setPosition(rest);
    if (!nav->warp(rest)) nav->resyncFromTransform();
  }

  if (!IsTargetInRange(attackRange) || IsDead()) return;
  ValidateTarget();
  const bool valid = IsTargetValid();
  if (now > nextNearbySoundTime && !IsDead() && valid) PlayNearbySound(now);
  if (now > nextAttackTime && valid) TryAttack();
}

void VKLZombieAI::TryAttack() {
  const double now = eng::time::now();
  if (now < nextAttackTime) return;
  nextAttackTime = now + attackRate;
  attackToken_ = eng::CancelToken();
  eng::runTask(AttackRoutine(SpawnGeneration()), gameObject(), attackToken_);
}

void VKLZombieAI::RefillIdleTimer() {
  idleTimeout = kIdleTimeout;
  idleCountedTo_ = eng::time::now();
}

eng::Task VKLZombieAI::AttackRoutine(std::uint32_t life) {
  RefillIdleTimer();
  PlayUpperAnimation("Attack", false, 0.1f, 0.f);
  if (eng::AudioSource* src = audioSource.get()) {
    if (const AIAudioProfile* p = audioProfile.get()) p->PlayAttack(*src);
  }
  if (eng::Animator* a = animator.get())
    a->setFloat(kAttackIdHash, static_cast<float>(eng::random().range(0, kAttackVariations)));
  co_await eng::delay(kAttackWindup);
  if (life != SpawnGeneration()) co_return;
  if (IsTargetInRange(attackRange) && !IsDead()) {
    if (IAITarget* t = currentTarget.get()) {
      t->Damage(AIDamageInfo{damage});
      ++attacksLanded_;
      ValidateTarget();
    }
  }
}

}  // namespace holdout
