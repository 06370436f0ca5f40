// The zombie: health and speed profiles by round, the hub events a hit or a kill raises (and the points they
// pay), one death per life however it comes, the pool's next life, and the attack on the player.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_limb.hpp"
#include "ai/ragdoll.hpp"
#include "ai/zombie_profiles.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/layers.hpp"
#include "engine/physics/physics.hpp"
#include "engine/pool/pool.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "player/player_inventory.hpp"
#include "player/player_vitals.hpp"
#include "weapons/hit_surfaces.hpp"
#include "zombie_world.hpp"

namespace holdout::testing {
namespace {

AIHealthInfo rule(HealthCalcConditionEnum cond, int wave, HealthCalcEnum calc, float value) {
  AIHealthInfo r;
  r.wave = wave;
  r.healthCalculationCondition = cond;
  r.healthCalculation = calc;
  r.healthValueAdded = r.healthValueSubtracted = r.healthValueMultiplied = r.healthValueDivided = value;
  return r;
}

TEST(ZombieHealthProfile, RulesCompoundRoundByRoundAndStayInRange) {
  using C = HealthCalcConditionEnum;
  using H = HealthCalcEnum;
  VKLZombieAIHealthProfile p;
  p.startHealth = 150;
  p.healthInfos = {rule(C::LessThan, 9, H::Add, 100), rule(C::GreaterThanOrEqual, 9, H::Multiply, 1.1f)};
  p.ResetHealth();
  std::vector<float> seen;
  for (int r = 0; r <= 10; ++r) {
    p.UpdateHealth(r);
    seen.push_back(p.trackedHealth);
  }
  EXPECT_EQ(seen[0], 250.f);
  EXPECT_EQ(seen[1], 350.f);
  EXPECT_EQ(seen[2], 450.f);
  EXPECT_EQ(seen[8], 1050.f);
  EXPECT_FLOAT_EQ(seen[9], 1155.f);
  EXPECT_FLOAT_EQ(seen[10], 1270.5f);

  // Each condition against round 4, and a number outside the enumeration.
  struct Case { C cond; int wave; bool holds; };
  for (Case c : {Case{C::None, 0, true}, Case{C::LessThan, 4, false}, Case{C::LessThanOrEqual, 4, true},
                 Case{C::GreaterThan, 4, false}, Case{C::GreaterThanOrEqual, 4, true}, Case{static_cast<C>(9), 0, false}})
    EXPECT_EQ(rule(c.cond, c.wave, H::Add, 1).MatchesWave(4), c.holds) << static_cast<int>(c.cond);

  // No rule for the round keeps the tracked health.
  VKLZombieAIHealthProfile none;
  none.startHealth = 150;
  none.healthInfos = {rule(C::GreaterThan, 50, H::Add, 10)};
  none.ResetHealth();
  none.UpdateHealth(3);
  EXPECT_EQ(none.trackedHealth, 150.f);

  // A division by 0 is turned off at load; results below 1 or without bound are clamped, with a line.
  VKLZombieAIHealthProfile bad;
  bad.startHealth = 10;
  bad.healthInfos = {rule(C::LessThan, 1, H::Divide, 0), rule(C::LessThan, 2, H::Subtract, 500),
                     rule(C::GreaterThanOrEqual, 2, H::Multiply, 1e30f)};
  eng::LoadReport report;
  bad.validate(report);
  EXPECT_TRUE(report.hasErrors());
  bad.UpdateHealth(0);
  EXPECT_EQ(bad.trackedHealth, 10.f);
  bad.UpdateHealth(1);   // 10 - 500
  EXPECT_EQ(bad.trackedHealth, VKLZombieAIHealthProfile::kMinTrackedHealth);
  bad.UpdateHealth(2);
  bad.UpdateHealth(3);
  EXPECT_TRUE(std::isfinite(bad.trackedHealth));
  EXPECT_EQ(bad.trackedHealth, VKLZombieAIHealthProfile::kMaxTrackedHealth);
}

// Something other than the player for a zombie to chase (a barricade, in the level).
struct Decoy : eng::Component, IAITarget {
  void OnTargeted() override {}
  void OnUntargeted() override {}
  void Damage(AIDamageInfo) override {}
  bool IsValid() override { return true; }
  eng::vec3 GetPosition() override { return transform().position(); }
};

constexpr eng::vec3 kPillarTop{12, 2.05f, -12};

class Zombie : public ZombieWorld {
 protected:
  void SetUp() override {
    ZombieWorld::SetUp();
    world.registry().component<Decoy>("test.Decoy");
    VKLGameplayEvents::OnZombieDeath.subscribe(&onDeath);
    VKLGameplayEvents::OnZombieDamaged.subscribe(&onDamaged);
    VKLGameplayEvents::OnZombieLimbDamaged.subscribe(&onLimb);
    events().clear();
  }
  static std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
  }
  static void onDeath(ZombieDeathInfo) { events().push_back("death"); }
  static void onDamaged() { events().push_back("damaged"); }
  static void onLimb(LimbHitInfo info) { events().push_back("limb " + std::to_string(static_cast<int>(info.limbType))); }

  VKLAILimb* limb(VKLZombieAI& z, LimbType type) {
    std::vector<VKLAILimb*> limbs;
    z.gameObject().getComponentsInChildren(limbs);
    for (VKLAILimb* l : limbs)
      if (l->limbType == type) return l;
    return nullptr;
  }
  int points() const { return hub->GetInventory()->Points(); }
};

TEST_F(Zombie, SpeedProfileIsChosenAmongThoseThatSuitTheRound) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({5, 0, 5});
  auto* a = eng::assets().load<VKLZombieAISpeedProfile>("data/ai/speed_shamble");
  auto* b = eng::assets().load<VKLZombieAISpeedProfile>("data/ai/speed_lurch");
  ASSERT_TRUE(a && b);
  // The shipped zombie shambles (rounds 0 to 3) and lurches (from round 2); it never runs.
  struct Case { int round; std::vector<const VKLZombieAISpeedProfile*> allowed; };
  for (const Case& k : {Case{0, {a}}, Case{2, {a, b}}, Case{5, {b}}, Case{40, {b}}, Case{-3, {a}}}) {
    std::map<const VKLZombieAISpeedProfile*, int> n;
    for (int i = 0; i < 400; ++i) ++n[z.PickSpeedProfile(k.round)];
    EXPECT_EQ(n.size(), k.allowed.size()) << "round " << k.round;
    for (const auto* p : k.allowed) EXPECT_GT(n[p], 400 / static_cast<int>(k.allowed.size()) - 70) << "round " << k.round;
  }

  // The spawn takes the profile's speed and one of its movement sets.
  for (int round : {0, 4, 12}) {
    z.Spawn({round, 150, 0});
    const VKLZombieAISpeedProfile* p = z.SpeedProfile();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Suits(round));
    EXPECT_GE(z.AStarAI()->maxSpeed(), p->minSpeed);
    EXPECT_LE(z.AStarAI()->maxSpeed(), p->maxSpeed);
    bool ownSet = false;
    for (const auto& ctrl : p->animatorOverrideControllers) ownSet |= ctrl.get() == z.GetAnimator()->runtimeController();
    EXPECT_TRUE(ownSet) << "round " << round;
  }
}

TEST_F(Zombie, HitsReportTheLimbThenDamageOrDeathAndPayTenAndFifty) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({5, 0, 5}, {0, 100, 0});
  VKLAILimb* head = limb(z, LimbType::Head);
  VKLAILimb* torso = limb(z, LimbType::Torso);
  ASSERT_TRUE(head && torso);
  const int start = points();

  torso->Hit(rayHit(30));   // 100 -> 70
  EXPECT_EQ(z.Health(), 70.f);
  EXPECT_EQ(events(), (std::vector<std::string>{"limb 1", "damaged"}));
  EXPECT_EQ(points(), start + 10);

  events().clear();
  head->Hit(rayHit(30));    // 30 x 2.5 = 75 > 70: the head shot kills
  EXPECT_TRUE(z.IsDead());
  EXPECT_EQ(events(), (std::vector<std::string>{"limb 0", "death"}));
  EXPECT_EQ(points(), start + 60);
  EXPECT_TRUE(z.Ragdoll()->IsRagdollActive());
  EXPECT_FALSE(z.MainCollider()->enabled());
  EXPECT_FALSE(z.GetAnimator()->enabled());

  // A corpse's head still reports the limb, but is neither damaged nor killed again, and pays nothing.
  events().clear();
  head->Hit(rayHit(30));
  EXPECT_EQ(events(), (std::vector<std::string>{"limb 0"}));
  EXPECT_EQ(points(), start + 60);
}

TEST_F(Zombie, DiesExactlyOnceHoweverItDies) {
  ASSERT_NE(loadArena(), nullptr);
  struct Case { const char* how; int deathEvents; };
  for (Case c : {Case{"damage", 1}, Case{"silently", 0}, Case{"idle timeout", 0}}) {
    SCOPED_TRACE(c.how);
    const std::string how = c.how;
    VKLZombieAI& z = spawnZombie({-8, 0, -8}, {0, 100, 0});
    eng::GameObject& g = z.gameObject();
    int deathLists = 0;
    const auto id = z.OnDeathEvent.addListener(eng::Ref<eng::GameObject>(&g), [&] { ++deathLists; });
    events().clear();
    const int before = points();
    if (how == "damage") {
      limb(z, LimbType::Torso)->Hit(rayHit(1000));
    } else if (how == "silently") {
      z.DieSilently();
    } else {
      // Out of reach on the pillar, the zombie never attacks (its timing has a test of its own).
      character->teleport(kPillarTop);
      for (int frames = 0; !z.IsDead() && frames < 6000; ++frames) world.step(1.f / 15);
    }
    ASSERT_TRUE(z.IsDead());
    EXPECT_TRUE(z.Ragdoll()->IsRagdollActive());
    // Whatever follows, nothing dies again.
    z.Die();
    z.DieSilently();
    limb(z, LimbType::Head)->Hit(rayHit(1000));
    world.stepSeconds(2.f);
    int deathEvents = 0;
    for (const auto& e : events()) deathEvents += e == "death";
    EXPECT_EQ(deathEvents, c.deathEvents);
    EXPECT_EQ(deathLists, 1);
    EXPECT_EQ(points() - before, 50 * c.deathEvents);
    EXPECT_TRUE(z.Ragdoll()->IsRagdollActive());
    world.stepSeconds(3.1f);
    EXPECT_FALSE(g.activeSelf()) << "back in the pool five seconds after its one death";
    z.OnDeathEvent.removeListener(id);
    character->teleport({0, 0.05f, 0});
  }
}

// A zombie that can never reach the player (who stands on the pillar) leaves the round after its five
// minutes of game time from the end of the spawn delay, at a low and at a high frame rate alike.
TEST_F(Zombie, IdleTimeoutIsFiveMinutesOfGameTimeAtAnyFrameRate) {
  ASSERT_NE(loadArena(), nullptr);
  character->teleport(kPillarTop);
  for (float fps : {15.f, 60.f}) {
    SCOPED_TRACE(fps);
    VKLZombieAI& z = spawnZombie({-8, 0, -8}, {0, 100, 0});
    const double awake = z.ActiveFromTime();
    const float dt = 1.f / fps;
    double died = -1;
    for (int frames = 0; frames < static_cast<int>(400 * fps) && died < 0; ++frames) {
      world.step(dt);
      if (z.IsDead()) died = eng::time::now();
    }
    ASSERT_GT(died, 0) << "the idle timer never ran out";
    EXPECT_EQ(z.AttacksLanded(), 0);
    // Within one tick (five frames) after the timeout.
    EXPECT_GE(died - awake, VKLZombieAI::kIdleTimeout - dt);
    EXPECT_LE(died - awake, VKLZombieAI::kIdleTimeout + VKLAI::kTickFrames * dt + dt);
    world.stepSeconds(5.5f);   // back to the pool before the next frame rate
  }
}

TEST_F(Zombie, PoolGivesTheNextLifeFreshHealthTargetAndBody) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({5, 0, 5}, {0, 300, 2});
  eng::GameObject& g = z.gameObject();
  Decoy& decoy = eng::createObject("Decoy").addComponent<Decoy>();
  z.SetTarget(&decoy);
  limb(z, LimbType::Head)->Hit(rayHit(1000));
  ASSERT_TRUE(z.IsDead());
  EXPECT_EQ(limb(z, LimbType::Head)->transform().localScale(), eng::vec3(0.f)) << "the head burst";
  world.stepSeconds(5.5f);
  ASSERT_FALSE(g.activeSelf());

  // Spawned again with no usable health: the template's own health, not the 0 its death left.
  for (float spawnHealth : {0.f, -5.f, std::numeric_limits<float>::quiet_NaN()}) {
    z.SetTarget(&decoy);
    eng::GameObject& again = eng::pool::spawn(zombieTemplate(), {-5, 0, 5}, eng::kIdentityQuat);
    ASSERT_EQ(&again, &g);
    z.Spawn({1, spawnHealth, 5});
    EXPECT_EQ(z.Health(), z.TemplateHealth());
    EXPECT_FALSE(z.IsDead());
    EXPECT_FALSE(z.HasDied());
    EXPECT_EQ(z.CurrentTarget(), hub) << "the target of the last life is dropped";
    EXPECT_EQ(z.GroupID(), 1);
    EXPECT_FALSE(z.Ragdoll()->IsRagdollActive());
    EXPECT_TRUE(z.MainCollider()->enabled());
    EXPECT_TRUE(z.GetAnimator()->enabled());
    EXPECT_TRUE(z.AStarAI()->canMove());
    VKLAILimb* head = limb(z, LimbType::Head);
    EXPECT_EQ(head->transform().localScale(), eng::vec3(1.f)) << "the head is back";
    EXPECT_FALSE(head->explodedHead.get()->activeSelf());
    eng::pool::despawn(g);
  }
  eng::pool::spawn(zombieTemplate(), {-5, 0, 5}, eng::kIdentityQuat);
  z.Spawn({1, 420, 0});
  EXPECT_EQ(z.Health(), 420.f);
}

// A rifle round through the chest: blood sprays out of the far side and leaves splats on the floor behind
// the zombie (and nowhere near the shooter), which the pool clears again after their lifetime.
TEST_F(Zombie, AShotZombieBleedsOntoTheFloorBehindIt) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({0, 0, -5}, {0, 1000, 0});
  z.AStarAI()->setCanMove(false);   // it stands still to be shot
  world.step();
  const eng::vec3 from{0, 1.2f, 0};
  eng::QueryFilter onlyZombies;
  onlyZombies.mask = eng::LayerMask{1} << eng::layers::index("Zombie");
  const auto ray = eng::physics::raycast(from, {0, 0, -1}, 20.f, onlyZombies);
  ASSERT_TRUE(ray && ray->collider) << "the ray should meet the zombie's body";
  auto* zone = ray->collider->gameObject().getComponent<VKLAILimb>();
  ASSERT_NE(zone, nullptr);
  HitInfo h = rayHit(25);
  h.raycastHit = *ray;
  h.origin = from;
  zone->Hit(h);

  auto splats = [] {
    std::vector<eng::DecalProjector*> all, blood;
    eng::findAll(all);
    for (eng::DecalProjector* d : all)
      if (d->material && d->material.get()->assetId() == "materials/blood_splat") blood.push_back(d);
    return blood;
  };
  world.stepSeconds(1.5f);
  const auto landed = splats();
  ASSERT_FALSE(landed.empty()) << "no blood reached the floor";
  for (eng::DecalProjector* d : landed) {
    const eng::vec3 at = d->transform().position();
    EXPECT_NEAR(at.y, 0.f, 0.05f) << "on the floor";
    EXPECT_LT(at.z, -5.f) << "behind the zombie, away from the shot";
    // Facing into the floor it lies on.
    EXPECT_NEAR(glm::dot(d->transform().forward(), eng::vec3(0, -1, 0)), 1.f, 1e-3f);
  }
  world.stepSeconds(BloodSplatSpawner::kDecalLifetime);
  EXPECT_TRUE(splats().empty()) << "the pool takes the splats back";
}

// A corpse lies where its root stood for five seconds; the living walk straight through that spot instead
// of queueing behind it (in a doorway it held them up for as long).
TEST_F(Zombie, ACorpseIsNoObstacleToTheLiving) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& corpse = spawnZombie({0, 0, -4});
  limb(corpse, LimbType::Torso)->Hit(rayHit(1000));
  ASSERT_TRUE(corpse.IsDead());
  const eng::vec3 where = corpse.transform().position();
  VKLZombieAI& walker = spawnZombie({0, 0, -8});
  walker.AStarAI()->setMaxSpeed(3.5f);   // past the spot well before the corpse goes back to the pool
  float closest = 1e9f;
  for (int i = 0; i < 60 * 5 && corpse.gameObject().activeSelf(); ++i) {
    world.step();
    if (walker.transform().position().z > where.z + 1) break;
    closest = std::min(closest, glm::length(walker.transform().position() - where));
  }
  EXPECT_LT(closest, 0.3f) << "the living zombie stepped around the corpse's old spot";
  EXPECT_FALSE(corpse.AStarAI()->enabled());
  // The next life walks again.
  world.stepSeconds(5.f);
  ASSERT_FALSE(corpse.gameObject().activeSelf());
  eng::pool::spawn(zombieTemplate(), {6, 0, -6}, eng::kIdentityQuat);
  corpse.Spawn({0, 100, 0});
  EXPECT_TRUE(corpse.AStarAI()->enabled());
  EXPECT_TRUE(corpse.AStarAI()->canMove());
}

TEST_F(Zombie, AttackLandsHalfASecondAfterItStartsWhileThePlayerIsInRange) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({0, 0, 4});
  const float full = vitals->Health().currentValue;
  // Through the spawn delay and up to the player; the first attack follows.
  world.stepSeconds(2.4f);
  EXPECT_EQ(vitals->Health().currentValue, full);
  for (int i = 0; i < 600 && z.AttacksLanded() == 0; ++i) world.step();
  ASSERT_EQ(z.AttacksLanded(), 1);
  EXPECT_EQ(vitals->Health().currentValue, full - z.Damage());
  EXPECT_LE(z.GetDistanceFromTarget(), z.AttackRange());

  // At most one attack per second; a player who steps out of reach during the swing is not hit.
  const double next = z.NextAttackTime();
  while (eng::time::now() < next - 0.01) world.step();
  EXPECT_EQ(z.AttacksLanded(), 1);
  for (int i = 0; i < 30 && z.NextAttackTime() == next; ++i) world.step();
  ASSERT_GT(z.NextAttackTime(), next) << "the second attack started";
  const float before = vitals->Health().currentValue;
  character->teleport({0, 0.05f, -12});
  world.stepSeconds(0.6f);
  EXPECT_EQ(vitals->Health().currentValue, before);
  EXPECT_EQ(z.AttacksLanded(), 1);
}

}  // namespace
}  // namespace holdout::testing

namespace holdout::testing {
namespace {

TEST_F(Zombie, KnockedDownDuringAnActionItStandsUpOnlyOnceItsBodyIsAtRest) {
  ASSERT_NE(loadArena(), nullptr);
  VKLZombieAI& z = spawnZombie({-6, 0, -6});
  world.stepSeconds(2.5f);   // awake and chasing
  // A root-motion action is running when a blast throws the body; the action's end must not hand the
  // ragdoll back to navigation.
  z.PlayUpperAnimation("Attack", true, 0.1f, 0);
  ASSERT_TRUE(z.ActionPlaying());
  z.LaunchExplosionRagdoll(z.GetPosition() + eng::vec3(1, 0, 0), 40, 0);
  EXPECT_TRUE(z.Ragdoll()->IsRagdollActive());
  EXPECT_FALSE(z.ActionPlaying());
  EXPECT_FALSE(z.AStarAI()->canMove());
  EXPECT_FALSE(z.IsDead());

  bool stood = false;
  int i = 0;
  for (; i < 600 && !stood; ++i) {
    world.step();
    if (z.Ragdoll()->IsRagdollActive()) {
      EXPECT_FALSE(z.AStarAI()->canMove()) << "moving while a ragdoll";
    } else {
      stood = true;
    }
  }
  ASSERT_TRUE(stood);
  EXPECT_GT(i, 84) << "the 0.7 s clip's action (held 1.4 s) ended while the body was still down";
  EXPECT_TRUE(z.AStarAI()->canMove());
  EXPECT_TRUE(z.GetAnimator()->enabled());
  EXPECT_TRUE(z.MainCollider()->enabled());
  EXPECT_LT(z.GetPosition().y, 0.3f) << "stands on the floor where the body came to rest";
  EXPECT_LT(z.GetPosition().x, -6.2f) << "thrown away from the blast";
}

}  // namespace
}  // namespace holdout::testing
