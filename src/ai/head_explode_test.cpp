/*
 * Hides the burst model at start and swaps it in on a hit, skipping references that are empty.
 * Nothing here restores the bones, so a later hit replays the particles on a head already shrunk.
 */
#include "ai/head_explode_test.hpp"

#include "engine/core/fields.hpp"

namespace holdout {

void AIHeadExplodeTest::describe(eng::Fields<AIHeadExplodeTest>& f) {
  f.field("headExplodeObject", &AIHeadExplodeTest::headExplodeObject);
  f.field("headBones", &AIHeadExplodeTest::headBones);
  f.field("headExplodeParticles", &AIHeadExplodeTest::headExplodeParticles);
}

void AIHeadExplodeTest::start() {
  if (eng::GameObject* g = headExplodeObject.get()) g->setActive(false);
}

void AIHeadExplodeTest::Hit(HitInfo) { ExplodeHead(); }

void AIHeadExplodeTest::ExplodeHead() {
  if (eng::GameObject* g = headExplodeObject.get()) g->setActive(true);
  for (const auto& p : headExplodeParticles)
    if (eng::ParticleSystem* ps = p.get()) ps->play();
  // Scale zero collapses the mesh skinned to these bones into a point.
  for (const auto& b : headBones)
    if (eng::Transform* t = b.get()) t->setLocalScale(eng::vec3(0.f));
}

}  // namespace holdout
