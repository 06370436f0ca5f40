// Zombies in the shipped level, met the way a player meets them: the round brings them to the hall and
// the rifle, aimed at one, pays for the hits and the kill.
#include <gtest/gtest.h>

#include "../game/outpost_world.hpp"
#include "ai/ragdoll.hpp"
#include "ai/zombie_ai.hpp"
#include "engine/physics/physics.hpp"
#include "player/player_inventory.hpp"
#include "weapons/player_gun.hpp"

using namespace holdout;

namespace {

using ZombieLevel = holdout::testing::OutpostWorld;

eng::vec3 chestOf(VKLZombieAI* z) { return z->transform().position() + eng::vec3(0, 1.2f, 0); }

bool partOf(eng::GameObject* o, VKLZombieAI* z) {
  for (eng::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (t == &z->transform()) return true;
  return false;
}

// A living zombie the camera can see: a ray to its chest meets its own body first.
VKLZombieAI* inSight(eng::Transform& cam) {
  std::vector<VKLZombieAI*> all;
  eng::findAll(all);
  for (VKLZombieAI* z : all) {
    if (z->IsDead()) continue;
    eng::vec3 d = chestOf(z) - cam.position();
    auto hit = eng::physics::raycast(cam.position(), glm::normalize(d), 30.f);
    if (hit && partOf(hit->gameObject(), z)) return z;
  }
  return nullptr;
}

TEST_F(ZombieLevel, TheRifleAimedAtAZombiePaysForHitsAndTheKill) {
  VKLPlayer* player = loadAtHall();
  ASSERT_NE(player, nullptr);
  // The test is about the gun meeting the zombie, so the player outlasts the attacks.
  player->GetPlayerVitals()->Health().maxValue = 1e6f;
  player->GetPlayerVitals()->Health().currentValue = 1e6f;
  VKLPlayerInventory* inventory = player->GetInventory();
  const int pointsBefore = inventory->Points();

  eng::Transform* cam = player->GetFPCam();
  ASSERT_NE(cam, nullptr);
  VKLZombieAI* zombie = nullptr;
  for (int i = 0; i < 60 * 60 && !zombie; ++i) {
    world.step();
    zombie = inSight(*cam);
  }
  ASSERT_NE(zombie, nullptr) << "round 1 should bring a zombie into the hall within a minute";
  press("<Mouse>/leftButton");
  bool killed = false;
  for (int i = 0; i < 60 * 8 && !killed; ++i) {
    aimAt(*player, chestOf(zombie));   // keep the sights on the chest as it walks
    world.step();
    killed = zombie->IsDead();
  }
  release("<Mouse>/leftButton");
  EXPECT_TRUE(killed) << "eight seconds of aimed rifle fire should kill a round-1 zombie";
  EXPECT_GT(inventory->Points(), pointsBefore + 50) << "hits pay 10 and the kill 50";

  // The body falls as a ragdoll and the pool takes the zombie back five seconds after its death.
  auto* ragdoll = zombie->gameObject().getComponent<VKLRagdoll>();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_TRUE(ragdoll->IsRagdollActive());
  eng::GameObject& body = zombie->gameObject();
  world.stepSeconds(5.5f);
  EXPECT_FALSE(body.activeSelf()) << "the dead zombie should be back in the pool";
}

}  // namespace
