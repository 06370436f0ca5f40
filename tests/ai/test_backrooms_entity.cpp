// The teleporting pursuer: its damage count and teleports, the order of teleport and death, and where a
// teleport may land.
#include <gtest/gtest.h>

#include <vector>

#include "ai/backrooms_entity_ai.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav_agent.hpp"
#include "zombie_world.hpp"

namespace holdout::testing {
namespace {

class BackroomsEntityTest : public ZombieWorld {
 protected:
  // The shipped pursuer from the pool at `at`, with the player at the origin; a few frames have run.
  BackroomsEntityAI& spawnEntity(eng::vec3 at, float health = 5000) {
    if (!hub) loadArena();
    const eng::Template* t = eng::assets().load<eng::Template>("templates/backrooms_entity");
    EXPECT_NE(t, nullptr);
    eng::GameObject& g = eng::pool::spawn(*t, at, eng::kIdentityQuat);
    BackroomsEntityAI* e = g.getComponent<BackroomsEntityAI>();
    EXPECT_NE(e, nullptr);
    e->Spawn({0, 0, 0});
    e->SetHealth(health);
    world.stepFrames(3);
    return *e;
  }

  static HitInfo hit(float damage) {
    HitInfo h;
    h.damage = damage;
    return h;
  }
};

TEST_F(BackroomsEntityTest, TemplateChasesThePlayer) {
  BackroomsEntityAI& e = spawnEntity({-8, 0.05f, -8});
  EXPECT_EQ(e.MinDamageToTeleport(), 700.f);
  EXPECT_EQ(e.TeleportRadius(), 33.f);
  EXPECT_GT(e.Health(), e.MinDamageToTeleport()) << "the shipped pursuer must live long enough to teleport";
  ASSERT_NE(e.CurrentTarget(), nullptr);
  EXPECT_EQ(e.CurrentTarget(), static_cast<IAITarget*>(hub));
  const float before = e.GetDistanceFromTarget();
  world.stepSeconds(3);
  EXPECT_LT(e.GetDistanceFromTarget(), before - 2.f);
}

TEST_F(BackroomsEntityTest, HitTable) {
  struct Row {
    float damage;
    bool teleports;
    float countAfter;
  };
  // One sequence on one entity: 300 + 300 + 100 reaches the threshold, the count restarts, 699 stays
  // short of it, and a later single hit of 700 teleports on its own.
  const std::vector<Row> rows = {
      {300, false, 300}, {300, false, 600}, {100, true, 0}, {699, false, 699}, {1, true, 0}, {700, true, 0},
  };
  BackroomsEntityAI& e = spawnEntity({0, 0.05f, -3});
  e.SetTeleportRadius(10);   // every point of the ring lies on the arena's floor
  float health = e.Health();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const eng::vec3 before = e.GetPosition();
    e.Hit(hit(rows[i].damage));
    health -= rows[i].damage;
    const eng::vec3 after = e.GetPosition();
    const float moved = glm::length(eng::vec2(after.x - before.x, after.z - before.z));
    EXPECT_EQ(moved > 1e-3f, rows[i].teleports) << "moved " << moved;
    EXPECT_FLOAT_EQ(e.DamageSinceTeleport(), rows[i].countAfter);
    EXPECT_FLOAT_EQ(e.Health(), health) << "a teleport refills no health";
    EXPECT_NEAR(after.y, before.y, 0.05f) << "a teleport keeps the height on a flat floor";
    world.stepFrames(2);
  }
  EXPECT_FALSE(e.HasDied());
}

TEST_F(BackroomsEntityTest, TeleportComesBeforeAKillingHitsDeath) {
  BackroomsEntityAI& e = spawnEntity({0, 0.05f, -3}, 100);
  e.SetTeleportRadius(10);
  const eng::vec3 start = e.GetPosition();
  int deaths = 0;
  float countAtDeath = -1;
  eng::vec3 posAtDeath = start;
  e.OnDeathEvent.addListener(eng::Ref<eng::GameObject>(&e.gameObject()), [&] {
    ++deaths;
    countAtDeath = e.DamageSinceTeleport();
    posAtDeath = e.GetPosition();
  });
  e.Hit(hit(700));
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(e.HasDied());
  EXPECT_EQ(countAtDeath, 0.f) << "the count was reset by the teleport before the death ran";
  EXPECT_GT(glm::length(posAtDeath - start), 1e-3f) << "the entity had moved when it died";
  // A corpse takes no more hits and does not teleport.
  const eng::vec3 corpse = e.GetPosition();
  e.Hit(hit(700));
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(e.GetPosition(), corpse);
}

TEST_F(BackroomsEntityTest, TeleportLandsOnTheMeshOrNowhere) {
  BackroomsEntityAI& e = spawnEntity({0, 0.05f, -3});
  eng::NavAgent* nav = e.AStarAI();
  ASSERT_NE(nav, nullptr);

  // Just past the floor's edge: projected onto the nearest mesh point.
  ASSERT_TRUE(e.TeleportTo({21, 0, 0}));
  EXPECT_LE(e.GetPosition().x, 20.f);
  EXPECT_NEAR(e.GetPosition().z, 0.f, 0.5f);
  world.stepFrames(2);
  EXPECT_TRUE(nav->isOnNavMesh());

  // Far off the mesh: no mesh point near it, and the entity stays where it is.
  const eng::vec3 here = e.GetPosition();
  EXPECT_FALSE(e.TeleportTo({200, 0, 200}));
  EXPECT_EQ(e.GetPosition(), here);

  // Random teleports that mostly fall off the arena still leave the entity on its floor.
  e.SetTeleportRadius(500);
  for (int i = 0; i < 20; ++i) {
    e.TeleportAway();
    const eng::vec3 p = e.GetPosition();
    EXPECT_LE(std::abs(p.x), 20.f);
    EXPECT_LE(std::abs(p.z), 20.f);
    EXPECT_NEAR(p.y, 0.f, 0.3f);
  }
  world.stepFrames(2);
  EXPECT_TRUE(nav->isOnNavMesh());
  EXPECT_EQ(e.CurrentTarget(), static_cast<IAITarget*>(hub));
}

// A round brings the pursuer from the pool: the life after a death starts at the template's health with
// no damage counted toward a teleport, whatever health the round's zombies get.
TEST_F(BackroomsEntityTest, ALifeFromThePoolStartsAtTheLevelsHealth) {
  if (!hub) loadArena();
  const eng::Template* t = eng::assets().load<eng::Template>("templates/backrooms_entity");
  ASSERT_NE(t, nullptr);
  eng::GameObject& g = eng::pool::spawn(*t, {-8, 0.05f, -8}, eng::kIdentityQuat);
  auto* e = g.getComponent<BackroomsEntityAI>();
  ASSERT_NE(e, nullptr);
  e->Spawn({0, 150, 0});
  const float full = e->Health();
  EXPECT_EQ(full, 2100.f);
  e->Hit(hit(400));
  e->SetHealth(1);
  e->Hit(hit(1));
  ASSERT_TRUE(e->IsDead());
  world.stepSeconds(5.5f);
  ASSERT_FALSE(g.activeSelf()) << "back in the pool";

  eng::GameObject& again = eng::pool::spawn(*t, {-8, 0.05f, -8}, eng::kIdentityQuat);
  ASSERT_EQ(&again, &g) << "the pool hands the same body back";
  e->Spawn({1, 150, 0});
  EXPECT_FALSE(e->IsDead());
  EXPECT_EQ(e->Health(), full);
  EXPECT_EQ(e->DamageSinceTeleport(), 0.f);
}

}  // namespace
}  // namespace holdout::testing
