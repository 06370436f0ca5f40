#include "ai/ai_trigger.hpp"

#include "ai/ai_agent.hpp"
#include "core/ai_target.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav_agent.hpp"

namespace holdout {

IAITarget* VKLAITrigger::NewTarget() const {
  const eng::Component* c = newTarget.get();
  return c ? c->gameObject().getComponent<IAITarget>() : nullptr;
}

bool VKLAITrigger::FaceTowards(eng::Transform& agent, eng::vec3 direction) {
  // A direction straight up or down has no yaw: the agent keeps its own facing.
  const std::optional<eng::quat> goal = YawFacing(direction, agent.rotation());
  if (!goal) return false;
  agent.setRotation(*goal);
  return true;
}

VKLAI* VKLAITrigger::AgentOf(eng::Collider& c) {
  for (eng::Transform* t = &c.transform(); t; t = t->parent())
    if (VKLAI* a = t->gameObject().getComponent<VKLAI>()) return a;
  return nullptr;
}

void VKLAITrigger::onTriggerEnter(eng::Collider& other) {
  if (!enabled()) return;
  VKLAI* agent = AgentOf(other);
  // The player is no agent, and a corpse's ragdoll parts script nothing.
  if (!agent || agent->IsDead()) return;
  std::erase_if(inside_, [](const Inside& e) { return !e.agent || e.agent->SpawnGeneration() != e.life; });
  for (Inside& e : inside_) {
    if (e.agent.get() == agent) {
      ++e.colliders;
      return;
    }
  }
  inside_.push_back({eng::Ref<VKLAI>(agent), agent->SpawnGeneration(), 1});
  Run(*agent);
}

void VKLAITrigger::onTriggerExit(eng::Collider& other) {
  VKLAI* agent = AgentOf(other);
  if (!agent) return;
  for (auto it = inside_.begin(); it != inside_.end(); ++it) {
    if (it->agent.get() != agent) continue;
    if (--it->colliders <= 0) inside_.erase(it);
    return;
  }
}

void VKLAITrigger::Run(VKLAI& agent) {
  // The marker's forward axis is both the facing and the vault direction, so a zombie turned here
  // vaults straight ahead.
  const eng::Transform* marker = faceTarget.get();
  if (faceDirection && marker) FaceTowards(agent.transform(), marker->forward());
  if (playAnimation && !agent.ActionPlaying()) {
    agent.PlayUpperAnimation(animationName, enableRootMotion, kCrossFadeSeconds, additionalTime);
    agent.PlayLowerAnimation(animationName, enableRootMotion, kCrossFadeSeconds, additionalTime);
  }
  if (setTarget) {
    IAITarget* target = NewTarget();
    if (!target || !target->IsValid()) return;
    agent.SetTarget(target);
  }
  // An agent already crossing the window's link is on its way through: a vault on top would move the
  // body under the crossing.
  const eng::NavAgent* nav = agent.AStarAI();
  if (playVaultAnimation && marker && !(nav && nav->isCrossingLink())) agent.PlayVaultAnimation(marker->forward());
}

void VKLAITrigger::validate(eng::LoadReport& r) {
  if (setTarget && !NewTarget())
    r.error("newTarget", newTarget ? "its object carries no AI target: the trigger never retargets or vaults"
                                   : "not set: the trigger never retargets or vaults");
  if ((faceDirection || playVaultAnimation) && !faceTarget)
    r.error("faceTarget", "not set: the trigger neither turns nor vaults agents");
}

void VKLAITrigger::describe(eng::Fields<VKLAITrigger>& f) {
  f.field("playAnimation", &VKLAITrigger::playAnimation);
  f.field("animationName", &VKLAITrigger::animationName);
  f.field("enableRootMotion", &VKLAITrigger::enableRootMotion);
  f.field("additionalTime", &VKLAITrigger::additionalTime).min(0);
  f.field("setTarget", &VKLAITrigger::setTarget);
  f.field("faceDirection", &VKLAITrigger::faceDirection);
  f.field("playVaultAnimation", &VKLAITrigger::playVaultAnimation);
  f.field("newTarget", &VKLAITrigger::newTarget);
  f.field("faceTarget", &VKLAITrigger::faceTarget);
}

void registerAITriggers(eng::Registry& reg) { reg.component<VKLAITrigger>("VKLAITrigger"); }

}  // namespace holdout
