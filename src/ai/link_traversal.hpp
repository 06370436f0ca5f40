#pragma once
// Off-mesh link crossings for zombies. The navigation agent hands each link it reaches to the traverser on
// the same object, which jumps it along a parabola or teleports across it, as the link's configuration
// asks, and plays the zombie's "Jump" and "Land" triggers. The agent waits for the crossing to end and
// then carries on along its path from where the crossing left the body: on the link's end point.
#include <cstdint>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/nav/nav_agent.hpp"

namespace eng {
class Registry;
}

namespace holdout {

class VKLZombieAI;

enum class TraversalType : std::int32_t { Teleport = 0, Parabola = 1 };

// On an off-mesh link's object: how zombies cross that link.
class VKLAILinkTraversalConfig : public eng::Component {
 public:
  TraversalType GetTraversalType() const { return traversalType; }
  static void describe(eng::Fields<VKLAILinkTraversalConfig>& f);

  TraversalType traversalType = TraversalType::Parabola;
};

class VKLAILinkTraverser : public eng::Component {
 public:
  static constexpr float kLandSeconds = 1.f;

  // The jump's point at progress s: the straight line from start to end (s clamped to 0..1), raised by
  // height * 4 * (s - s²) along world up, so the apex at s = 0.5 is `height` above the line.
  static eng::vec3 ParabolaPoint(eng::vec3 start, eng::vec3 end, float height, float s);

  void SetTraversalType(TraversalType type) { traversalType = type; }
  TraversalType GetTraversalType() const { return traversalType; }
  VKLZombieAI* ZombieAI() const { return zombieAI.get(); }

  // The crossing the navigation agent runs. Ends early, leaving the body where it is and the agent held,
  // when the zombie's action phases are cancelled (death, de-init, disable) during it.
  eng::Task TraverseLink(eng::LinkCrossing crossing);

  void start() override;
  void onEnable() override;
  void onDisable() override;
  static void describe(eng::Fields<VKLAILinkTraverser>& f);

  float parabolaTraverseTime = 2;
  float parabolaHeight = 2;
  float traverseDelay = 0.5f;
  eng::Ref<VKLZombieAI> zombieAI;
  TraversalType traversalType = TraversalType::Parabola;

 private:
  void SetTrigger(const char* name);
};

// The traversal types, the link configuration and the traverser.
void registerLinkTraversal(eng::Registry& reg);

}  // namespace holdout
