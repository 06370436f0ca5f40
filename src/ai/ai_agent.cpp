#include "ai/ai_agent.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/time.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/pool/pool.hpp"
#include "player/player_manager.hpp"

namespace holdout {

std::optional<eng::quat> YawFacing(eng::vec3 direction, eng::quat current) {
  constexpr float kMinHorizontalLength = 1e-4f;
  const eng::vec3 flat(direction.x, 0, direction.z);
  if (!(glm::length(flat) >= kMinHorizontalLength)) return std::nullopt;
  return eng::lookRotation(flat, {0, 1, 0}, current);
}

// ---- targets ----

void VKLAI::ClearTarget() { currentTarget.reset(); }

void VKLAI::SetTarget(IAITarget* target) { currentTarget = target; }

bool VKLAI::IsTargetValid() const {
  IAITarget* t = currentTarget.get();
  return t != nullptr && t->IsValid();
}

float VKLAI::GetDistanceFromTarget() const {
  IAITarget* t = currentTarget.get();
  if (!t) return std::numeric_limits<float>::infinity();
  return glm::distance(GetPosition(), t->GetPosition());
}

bool VKLAI::IsTargetInRange(float range) const { return range >= GetDistanceFromTarget(); }

bool VKLAI::CheckAngle(float degrees) const {
  IAITarget* t = currentTarget.get();
  if (!t) return false;
  eng::vec3 forward = transform().forward();
  eng::vec3 toTarget = t->GetPosition() - GetPosition();
  float lengths = glm::length(forward) * glm::length(toTarget);
  float angle = 0;
  if (lengths >= 1e-15f) {
    float c = std::clamp(glm::dot(forward, toTarget) / lengths, -1.f, 1.f);
    angle = glm::degrees(std::acos(c));
  }
  return angle <= degrees;
}

eng::vec3 VKLAI::GetPosition() const { return transform().position(); }

bool VKLAI::IsSceneObjectActive() const { return gameObject().activeInHierarchy(); }

// ---- life ----

void VKLAI::Spawn(AISpawnArgs args) {
  // A new life: whatever the last one left running (a despawn timer, an action phase) is not ours any more.
  CancelDespawn();
  CancelActions();
  ++lifeGeneration_;
  hasDied = false;
  groupID = ((args.spawnIndex % groupCount) + groupCount) % groupCount;
}

void VKLAI::Hit(HitInfo info) {
  // A damage that is not a number is no hit: it would turn health into NaN, which reads as dead.
  if (hasDied || std::isnan(info.damage)) return;
  health -= info.damage;
  if (IsDead()) Die();
}

bool VKLAI::MarkDead() {
  if (hasDied) return false;
  // Marked first, so that anything the death calls (event lists, hub listeners, a hit from a binding)
  // finds this life over and cannot start a second death.
  hasDied = true;
  OnDeathEvent.invoke();
  health = 0;
  CancelActions();
  CancelDespawn();
  despawnToken_ = eng::CancelToken();
  despawnPending_ = true;
  eng::runTask(DespawnAfter(lifeGeneration_, eng::pool::spawnGeneration(gameObject()), kDespawnDelay), gameObject(),
               despawnToken_);
  return true;
}

void VKLAI::Die() { MarkDead(); }

eng::Task VKLAI::DespawnAfter(std::uint32_t life, std::uint32_t poolGeneration, float delaySeconds) {
  co_await eng::delay(delaySeconds);
  despawnPending_ = false;
  // A timer of an earlier life, or one that outlived a re-spawn by the pool, leaves this life alone.
  if (life != lifeGeneration_ || poolGeneration != eng::pool::spawnGeneration(gameObject())) co_return;
  eng::pool::despawn(gameObject());
}

void VKLAI::CancelDespawn() {
  if (!despawnPending_) return;
  despawnToken_.cancel();
  despawnPending_ = false;
}

// ---- tick loop ----

eng::Task VKLAI::RunAILoop(int offsetFrames) {
  aiLoopRunning = true;
  // One frame first, so no tick runs inside the enable itself (before the spawner has configured the agent);
  // the group offset follows.
  co_await eng::frames(1 + offsetFrames);
  while (aiLoopRunning) {
    ++tickCount_;
    lastTickFrame_ = eng::time::frameCount();
    UpdateAI();
    co_await eng::frames(kTickFrames);
  }
}

void VKLAI::onEnable() {
  aiLoopCancellation = eng::CancelToken();
  hasLoopCancellation_ = true;
  eng::runTask(RunAILoop(std::clamp(groupID, 0, groupCount - 1)), gameObject(), aiLoopCancellation);
}

void VKLAI::onDisable() {
  if (hasLoopCancellation_) {
    aiLoopCancellation.cancel();
    hasLoopCancellation_ = false;
  }
  // A disabled agent is out of play: its despawn timer and action phases end with this life.
  CancelDespawn();
  CancelActions();
}

void VKLAI::start() {
  if (VKLPlayerManager* pm = VKLPlayerManager::Instance()) {
    if (VKLPlayer* player = pm->GetPlayer()) SetTarget(player);
  }
  InitAI();
}

void VKLAI::InitAI() {
  RefreshAStarAI();
  if (!astarAI) eng::log::error("{0}: no navigation agent component found on this object", gameObject().name());
}

void VKLAI::RefreshAStarAI() { astarAI = gameObject().getComponent<eng::NavAgent>(); }

// ---- animation ----

void VKLAI::PlayOnLayer(int layer, const std::string& stateName, bool rootMotion, float crossFadeSeconds,
                        float additionalDuration) {
  if (eng::Animator* a = animator.get()) a->crossFadeInFixedTime(stateName, crossFadeSeconds, layer);
  if (!rootMotion || actionPlaying) return;
  actionPlaying = true;
  EnableRootMotionTask(stateName, additionalDuration);
}

void VKLAI::PlayAnimation(const std::string& stateName, bool rootMotion, float crossFadeSeconds, float) {
  // The default layer (the first that has the state); the extra duration is not used by this form.
  if (eng::Animator* a = animator.get()) a->crossFadeInFixedTime(stateName, crossFadeSeconds, eng::Animator::kAnyLayer);
  if (!rootMotion || actionPlaying) return;
  actionPlaying = true;
  EnableRootMotionTask(stateName, 0.f);
}

void VKLAI::PlayUpperAnimation(const std::string& stateName, bool rootMotion, float crossFadeSeconds,
                               float additionalDuration) {
  PlayOnLayer(1, stateName, rootMotion, crossFadeSeconds, additionalDuration);
}

void VKLAI::PlayLowerAnimation(const std::string& stateName, bool rootMotion, float crossFadeSeconds,
                               float additionalDuration) {
  PlayOnLayer(0, stateName, rootMotion, crossFadeSeconds, additionalDuration);
}

void VKLAI::PlayVaultAnimation(eng::vec3 vaultDirection) {
  if (eng::Animator* a = animator.get()) {
    a->crossFadeInFixedTime("Vault", 0.1f, 0);
    a->crossFadeInFixedTime("Vault", 0.1f, 1);
  }
  if (actionPlaying) return;
  actionPlaying = true;
  EnableVaultRootMotionTask(vaultDirection);
}

eng::TaskHandle VKLAI::EnableRootMotionTask(std::string stateName, float additionalDuration) {
  actionToken_ = eng::CancelToken();
  actionPlaying = true;
  return eng::runTask(RootMotionPhase(std::move(stateName), additionalDuration), gameObject(), actionToken_);
}

eng::TaskHandle VKLAI::EnableVaultRootMotionTask(eng::vec3 vaultDirection) {
  actionToken_ = eng::CancelToken();
  actionPlaying = true;
  return eng::runTask(VaultPhase(vaultDirection), gameObject(), actionToken_);
}

void VKLAI::CancelActions() {
  actionToken_.cancel();
  actionToken_ = eng::CancelToken();
  actionPlaying = false;
}

void VKLAI::EndAction(bool resumeMovement) {
  if (resumeMovement && CanResumeMovement()) {
    RefreshAStarAI();
    if (eng::NavAgent* nav = astarAI.get()) {
      // The body has moved under the agent (a vault, a root-motion phase): plan afresh from where it
      // stands, so a path made before the move (through a window link it has just vaulted) is not
      // followed back. The next AI tick gives the destination again.
      if (!nav->warp(transform().position(), true)) nav->resyncFromTransform();
      nav->setCanMove(true);
    }
  }
  actionPlaying = false;
}

eng::Task VKLAI::RootMotionPhase(std::string stateName, float additionalDuration) {
  eng::Transform& t = transform();
  const eng::quat startRotation = t.rotation();
  eng::Animator* anim = animator.get();
  float clipLength = -1;
  if (anim) {
    for (const eng::ClipInfo& c : anim->clips()) {
      if (c.name == stateName) {
        clipLength = c.length;
        break;
      }
    }
  }
  if (clipLength < 0) {
    // Nothing to measure the phase by: say so, and give the body straight back.
    eng::log::warning("Animation clip {0} not found", stateName);
    EndAction(true);
    co_return;
  }
  RefreshAStarAI();
  if (eng::NavAgent* nav = astarAI.get()) nav->setCanMove(false);

  const float duration = clipLength + std::max(0.f, additionalDuration);
  float elapsed = 0;
  while (elapsed < duration) {
    anim = animator.get();
    if (anim) {
      t.setPosition(t.position() + anim->deltaPosition());
      t.setRotation(glm::slerp(startRotation, anim->rootRotation(), std::clamp(elapsed / duration, 0.f, 1.f)));
    }
    co_await eng::nextFrame();
    elapsed += eng::time::dt();
  }
  if ((anim = animator.get())) t.setRotation(anim->rootRotation());
  co_await eng::delay(duration);
  EndAction(true);
}

eng::Task VKLAI::VaultPhase(eng::vec3 vaultDirection) {
  eng::Transform& t = transform();
  const eng::quat startRotation = eng::lookRotation(vaultDirection, {0, 1, 0}, t.rotation());
  RefreshAStarAI();
  if (eng::NavAgent* nav = astarAI.get()) nav->setCanMove(false);
  const float distance = vaultDistMult * kVaultDistance;
  float elapsed = 0;
  while (elapsed < kVaultSeconds) {
    t.setPosition(t.position() + vaultDirection * eng::time::dt() * distance);
    if (eng::Animator* anim = animator.get())
      t.setRotation(glm::slerp(startRotation, anim->rootRotation(), std::clamp(elapsed / kVaultSeconds, 0.f, 1.f)));
    elapsed += eng::time::dt();
    co_await eng::nextFrame();
  }
  if (eng::Animator* anim = animator.get()) t.setRotation(anim->rootRotation());
  EndAction(true);
}

}  // namespace holdout
