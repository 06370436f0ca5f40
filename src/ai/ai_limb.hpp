#pragma once
// A hit zone of a zombie: one per collider bone (head, torso, arms, legs). It scales the damage by its own
// multiplier, hands it to the agent that owns it, reports the limb to the event hub, spills blood and, when
// the hit leaves the agent dead, can blow the head off. Blood and head bursts follow the "gore" setting.
#include <vector>

#include "ai/ai_agent.hpp"
#include "core/gameplay_events.hpp"
#include "core/hittable.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/event_list.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class Template;
}

namespace holdout {

class VKLAILimb : public eng::Component, public IHittable {
 public:
  static constexpr float kEffectLifetime = 6;   // seconds before the pool takes a blood effect back

  LimbType limbType = LimbType::Head;
  eng::Ref<VKLAI> mainAI;                        // the agent that takes the damage
  float damageMultiplier = 1;
  bool hasHeadExplode = false;                   // bursts when a hit on it kills the agent
  eng::EventList OnMainAIKilled;                 // after any hit on this zone that finds the agent dead
  eng::EventList OnEnabled;
  std::vector<eng::TemplateRef> hitEffects;      // blood; one at random per hit
  eng::Ref<eng::GameObject> explodedHead;        // the gore model shown when the head bursts

  // Limb event, then the scaled damage to the agent, then blood, then the death work.
  void Hit(HitInfo info) override;
  // Blood for a record: at the ray hit facing into the surface, or at the record's origin facing up.
  void SpawnHitEffect(const HitInfo& info);
  void SpawnEffect(const eng::RaycastHit& hit);
  const eng::Template* GetRandomHitEffect() const;   // null when the list is empty
  void ShrinkScale();
  void RestScale();
  void SetMainAI(VKLAI* ai);

  // The player's "gore" setting, read at each use; created on when it does not exist yet.
  static bool GoreEnabled();

  void onEnable() override;
  void validate(eng::LoadReport& report) override;

  static void describe(eng::Fields<VKLAILimb>& f);
};

}  // namespace holdout
