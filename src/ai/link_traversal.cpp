#include "ai/link_traversal.hpp"

#include <algorithm>

#include "ai/zombie_ai.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace holdout {

namespace {

// What ends a crossing early: the action phases of the zombie's life it started in. A later life (the
// pool spawned the object again) owns the agent, so only the life the crossing began in is held.
struct CrossingGuard {
  VKLZombieAI* zombie = nullptr;
  eng::CancelToken actions;
  std::uint32_t life = 0;

  explicit CrossingGuard(VKLZombieAI* z) : zombie(z) {
    if (!z) return;
    actions = z->ActionToken();
    life = z->SpawnGeneration();
  }
  bool interrupted() const { return zombie && (actions.cancelled() || zombie->HasDied()); }
  // A corpse or a disabled zombie must not walk off from wherever the crossing stopped.
  void hold(eng::GameObject& g) const {
    if (!zombie || zombie->SpawnGeneration() != life) return;
    if (eng::NavAgent* nav = g.getComponent<eng::NavAgent>()) nav->setCanMove(false);
  }
};

}  // namespace

eng::vec3 VKLAILinkTraverser::ParabolaPoint(eng::vec3 start, eng::vec3 end, float height, float s) {
  const float along = std::clamp(s, 0.f, 1.f);
  return start + (end - start) * along + eng::vec3(0, 1, 0) * (height * 4.f * (s - s * s));
}

void VKLAILinkTraverser::SetTrigger(const char* name) {
  if (VKLZombieAI* z = zombieAI.get()) {
    if (eng::Animator* a = z->GetAnimator()) a->setTrigger(name);
  }
}

eng::Task VKLAILinkTraverser::TraverseLink(eng::LinkCrossing crossing) {
  traversalType = TraversalType::Parabola;
  if (eng::GameObject* link = crossing.link.get()) {
    if (const auto* config = link->getComponent<VKLAILinkTraversalConfig>()) traversalType = config->GetTraversalType();
  }
  const CrossingGuard guard(zombieAI.get());
  eng::Transform& t = transform();
  if (guard.interrupted()) {
    guard.hold(gameObject());
    co_return;
  }

  if (traversalType == TraversalType::Teleport) {
    co_await eng::delay(traverseDelay);
    if (guard.interrupted()) {
      guard.hold(gameObject());
      co_return;
    }
    t.setPosition(crossing.end);
  } else {
    SetTrigger("Jump");
    // Face the end point, yaw only. An end straight above or below has no direction to face: keep the
    // current facing rather than snapping to a default one.
    if (const std::optional<eng::quat> facing = YawFacing(crossing.end - t.position(), t.rotation())) {
      const eng::quat goal = *facing;
      float turn = 0;
      while (turn < 1) {
        turn = traverseDelay > 0 ? turn + eng::time::dt() / traverseDelay : 1.f;
        t.setRotation(glm::slerp(t.rotation(), goal, std::min(turn, 1.f)));
        co_await eng::nextFrame();
        if (guard.interrupted()) {
          guard.hold(gameObject());
          co_return;
        }
      }
    }
    co_await eng::delay(traverseDelay);
    if (guard.interrupted()) {
      guard.hold(gameObject());
      co_return;
    }
    float s = 0;
    while (s < 1) {
      t.setPosition(ParabolaPoint(crossing.start, crossing.end, parabolaHeight, s));
      s += parabolaTraverseTime > 0 ? eng::time::dt() / parabolaTraverseTime : 1.f;
      co_await eng::nextFrame();
      if (guard.interrupted()) {
        guard.hold(gameObject());
        co_return;
      }
    }
    // The last step stops short of s = 1, still in the air: land on the end point itself, so the agent
    // re-enters the mesh there.
    t.setPosition(crossing.end);
  }
  SetTrigger("Land");
  co_await eng::delay(kLandSeconds);
  if (guard.interrupted()) guard.hold(gameObject());
}

void VKLAILinkTraverser::start() {
  if (!zombieAI) zombieAI = gameObject().getComponent<VKLZombieAI>();
}

void VKLAILinkTraverser::onEnable() {
  if (eng::NavAgent* nav = gameObject().getComponent<eng::NavAgent>())
    nav->setLinkHandler([this](eng::LinkCrossing c) { return TraverseLink(c); });
}

void VKLAILinkTraverser::onDisable() {
  if (eng::NavAgent* nav = gameObject().getComponent<eng::NavAgent>()) nav->clearLinkHandler();
}

void VKLAILinkTraversalConfig::describe(eng::Fields<VKLAILinkTraversalConfig>& f) {
  f.field("traversalType", &VKLAILinkTraversalConfig::traversalType);
}

void VKLAILinkTraverser::describe(eng::Fields<VKLAILinkTraverser>& f) {
  f.field("parabolaTraverseTime", &VKLAILinkTraverser::parabolaTraverseTime).min(0);
  f.field("parabolaHeight", &VKLAILinkTraverser::parabolaHeight);
  f.field("traverseDelay", &VKLAILinkTraverser::traverseDelay).min(0);
  f.field("zombieAI", &VKLAILinkTraverser::zombieAI);
  f.field("traversalType", &VKLAILinkTraverser::traversalType);
}

void registerLinkTraversal(eng::Registry& reg) {
  reg.enumType<TraversalType>({{"Teleport", TraversalType::Teleport}, {"Parabola", TraversalType::Parabola}});
  reg.component<VKLAILinkTraversalConfig>("VKLAILinkTraversalConfig");
  reg.component<VKLAILinkTraverser>("VKLAILinkTraverser");
}

}  // namespace holdout
