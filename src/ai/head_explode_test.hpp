#pragma once
// A stand-alone target that shows the head-burst look without an agent: any hit bursts it. It ignores the
// gore setting, since it exists to preview the effect.
#include <vector>

#include "core/hittable.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/render/particle_system.hpp"

namespace holdout {

class AIHeadExplodeTest : public eng::Component, public IHittable {
 public:
  eng::Ref<eng::GameObject> headExplodeObject;
  std::vector<eng::Ref<eng::Transform>> headBones;
  std::vector<eng::Ref<eng::ParticleSystem>> headExplodeParticles;

  void Hit(HitInfo info) override;
  // Shows the burst model, plays the particles in order and shrinks the head bones to nothing.
  void ExplodeHead();

  void start() override;

  static void describe(eng::Fields<AIHeadExplodeTest>& f);
};

}  // namespace holdout
