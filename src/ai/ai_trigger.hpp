#pragma once
// A trigger volume along the zombies' routes that scripts what an agent does on entering it: turn to a
// marked direction, play an animation (optionally driven by its root motion), take a new target (a window
// barricade) and vault through an opening along the marker's forward axis.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"

namespace eng {
class Registry;
}

namespace holdout {

class IAITarget;
class VKLAI;

class VKLAITrigger : public eng::Component, public eng::ITriggerReceiver {
 public:
  static constexpr float kCrossFadeSeconds = 0.1f;

  bool playAnimation = false;
  std::string animationName;
  bool enableRootMotion = false;
  float additionalTime = 0;
  bool setTarget = false;
  bool faceDirection = false;
  bool playVaultAnimation = false;
  eng::Ref<eng::Component> newTarget;   // its object carries the target to assign
  eng::Ref<eng::Transform> faceTarget;  // its forward axis is the facing and the vault direction

  // The target on `newTarget`'s object; none when unset or when that object carries no target.
  IAITarget* NewTarget() const;
  // Turns `agent` to the yaw of `direction` (pitch and roll 0). False, and no turn, when the direction has
  // no horizontal part.
  static bool FaceTowards(eng::Transform& agent, eng::vec3 direction);

  // An agent enters with its first collider (its body's parts each report their own) and leaves with its
  // last; the trigger acts once per entry.
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
  void onEnable() override { inside_.clear(); }
  void onDisable() override { inside_.clear(); }
  // Reports a retarget with no target to assign and a facing or vault with no marker.
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<VKLAITrigger>& f);

 private:
  void Run(VKLAI& agent);
  // The agent a collider belongs to: on its own object or on one above it.
  static VKLAI* AgentOf(eng::Collider& c);

  // Agents inside, in the life they entered in, with how many of their colliders are. A body taken by
  // the pool while inside reports no exit; its next life enters afresh.
  struct Inside {
    eng::Ref<VKLAI> agent;
    std::uint32_t life = 0;
    int colliders = 0;
  };
  std::vector<Inside> inside_;
};

void registerAITriggers(eng::Registry& reg);

}  // namespace holdout
