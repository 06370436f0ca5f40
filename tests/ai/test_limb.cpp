// Hit zones: the scaled damage and the limb report, gore, the head burst, blood placement, and the zone as
// the zombie template authors it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ai_agent.hpp"
#include "ai/ai_limb.hpp"
#include "ai/head_explode_test.hpp"
#include "ai/ragdoll.hpp"
#include "ai/zombie_ai.hpp"
#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/services.hpp"
#include "engine/pool/pool.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

namespace holdout {
namespace {

// The real agent, keeping every record it is handed.
struct RecordingAI : VKLAI {
  // Filled before the real agent handles the hit, in call order, so a test can compare what the
  // zone forwarded with what the agent then did.
  std::vector<HitInfo> hits;
  void Hit(HitInfo info) override {
    hits.push_back(info);
    VKLAI::Hit(info);
  }
};

// Marks the instances of the test's blood template.
struct BloodMark : eng::Component {};

// One raised limb event together with the agent's state at that moment, which shows whether the
// report came before or after the damage.
struct LimbReport {
  LimbHitInfo info;
  float agentHealth = 0;   // the agent's health while the event was raised
};
// The handler is a free function, so what it collects lives outside the fixture. SetUp empties the
// list, and tests that count reports within a loop clear it again.
std::vector<LimbReport> g_limbReports;
// Agent whose health OnLimb samples. The fixture's zombie() points it at its newest agent; tests
// that load a scene or the shipped template leave it null, and their reports carry a health of -1.
RecordingAI* g_watched = nullptr;
void OnLimb(LimbHitInfo info) { g_limbReports.push_back({info, g_watched ? g_watched->Health() : -1.f}); }

class LimbTest : public ::testing::Test {
 protected:
  // The test's own components are registered before the blood template that names one of them is
  // built. The settings collection is new for each test, so no "gore" entry exists until a test or
  // a hit creates it.
  void SetUp() override {
    VKLGameplayEvents::ClearAll();
    eng::registerEngine(world.registry());
    registerGame(world.registry());
    world.registry().component<RecordingAI>("test.RecordingAI");
    world.registry().component<BloodMark>("test.BloodMark");
    eng::setGlobalSettings(&settings);
    g_limbReports.clear();
    VKLGameplayEvents::OnZombieLimbDamaged.subscribe(&OnLimb);
    blood = eng::Template::fromEntry(
        nlohmann::json::parse(R"({"id": "b", "name": "Blood", "components": [{"type": "test.BloodMark"}]})"));
  }
  // Fixture members are destroyed in reverse order, so the settings go before the world. Dropping
  // the global pointer here keeps it from outliving the collection it points to.
  void TearDown() override {
    g_watched = nullptr;
    eng::setGlobalSettings(nullptr);
    VKLGameplayEvents::ClearAll();
  }

  // A zombie at (0, 0, 5) with one zone on a child bone and a hidden gore model.
  VKLAILimb& zombie(float health, float multiplier, bool headExplode) {
    eng::GameObject& root = eng::createObject("Zombie");
    root.transform().setPosition({0, 0, 5});
    // ai, gore and g_watched follow the newest zombie. Earlier ones stay in the world, so a loop
    // must finish its checks on one before it builds the next.
    ai = &root.addComponent<RecordingAI>();
    ai->SetHealth(health);
    g_watched = ai;
    eng::GameObject& bone = eng::createObject("Head");
    bone.transform().setParent(&root.transform());
    bone.transform().setLocalPosition({0, 1.7f, 0});
    gore = &eng::createObject("Exploded Head");
    gore->setActive(false);
    VKLAILimb& limb = bone.addComponent<VKLAILimb>();
    limb.SetMainAI(ai);
    limb.damageMultiplier = multiplier;
    limb.hasHeadExplode = headExplode;
    limb.explodedHead = gore;
    limb.hitEffects.push_back(eng::TemplateRef(blood.get()));
    // One counter serves every zombie of a test, so loops set it back to 0 for each case.
    limb.OnMainAIKilled.addListener({}, [this] { ++killedRuns; });
    return limb;
  }
  // The collider stays null, which makes this an area hit until a test fills in raycastHit. The
  // origin is not zero, so a forwarded copy of it would show.
  static HitInfo hit(float damage, bool showImpact, bool report) {
    HitInfo h;
    h.damage = damage;
    h.showImpact = showImpact;
    h.reportLimbHit = report;
    h.origin = {3, 1, 2};
    return h;
  }
  // Counts on the marker component, so only instances of the test's own template are found.
  // Callers must not rely on the order of the result.
  std::vector<BloodMark*> liveBlood() {
    std::vector<BloodMark*> all;
    eng::findAll(all);
    return all;
  }

  // Declared first and so destroyed last, after the settings and the template.
  eng::testing::TestWorld world;
  eng::SettingsCollection settings;
  // The zones refer to this template through a plain pointer, so it has to stay alive for as long
  // as they can be hit.
  std::unique_ptr<eng::Template> blood;
  RecordingAI* ai = nullptr;
  eng::GameObject* gore = nullptr;
  int killedRuns = 0;
};

TEST_F(LimbTest, TheAgentGetsOnlyTheScaledDamageAndTheLimbIsReportedFirst) {
  struct Case {
    float health;
    bool report;
    bool dead;
  };
  // Each hit is 40 x 2.5 = 100 damage: 250 health falls to 150, and 100 falls to exactly 0, which
  // is a kill.
  for (const Case c : {Case{250, true, false}, Case{250, false, false}, Case{100, true, true}}) {
    SCOPED_TRACE(c.health);
    g_limbReports.clear();
    killedRuns = 0;
    VKLAILimb& limb = zombie(c.health, 2.5f, false);
    limb.limbType = LimbType::Head;
    HitInfo in = hit(40, true, c.report);
    // A collider and a point turn this into a ray hit. The null collider checked below then proves
    // that the zone hands its agent a record without the ray data.
    eng::Collider& col = limb.gameObject().addComponent<eng::BoxCollider>();
    in.raycastHit.collider = &col;
    in.raycastHit.point = {0, 1.7f, 4.9f};
    limb.Hit(in);

    EXPECT_FLOAT_EQ(ai->Health(), c.dead ? 0.f : c.health - 100);
    // Each case has a new agent with an empty list, so a single entry means the zone forwarded the
    // hit exactly once.
    ASSERT_EQ(ai->hits.size(), 1u);
    const HitInfo& fwd = ai->hits[0];
    EXPECT_FLOAT_EQ(fwd.damage, 100);
    EXPECT_FALSE(fwd.showImpact);
    EXPECT_FALSE(fwd.reportLimbHit);
    EXPECT_EQ(fwd.raycastHit.collider, nullptr);
    EXPECT_EQ(fwd.origin, eng::vec3(0.f));
    EXPECT_EQ(ai->IsDead(), c.dead);
    EXPECT_EQ(killedRuns, c.dead ? 1 : 0);
    ASSERT_EQ(g_limbReports.size(), c.report ? 1u : 0u);
    if (c.report) {
      EXPECT_EQ(g_limbReports[0].info.limbType, LimbType::Head);
      // The bone's own position, not the hit point; raised while the agent still had its health.
      EXPECT_EQ(g_limbReports[0].info.position, eng::vec3(0, 1.7f, 5));
      // Had the agent been hit first, the first case would read 150 here instead of 250.
      EXPECT_FLOAT_EQ(g_limbReports[0].agentHealth, c.health);
    }
  }
}

TEST_F(LimbTest, GoreDecidesBloodAndTheHeadBurstButTheKilledEventAlwaysRuns) {
  for (const bool goreOn : {false, true}) {
    SCOPED_TRACE(goreOn);
    // The default passed here counts only while the setting is missing. The second turn finds the
    // stored false, so the value is set explicitly each time.
    settings.getOrCreateBool("gore", true).set(goreOn);
    killedRuns = 0;
    VKLAILimb& head = zombie(100, 1, true);
    // 100 health less 60 leaves 40, so the second hit of 60 kills.
    head.Hit(hit(60, true, false));   // alive: blood only
    EXPECT_EQ(liveBlood().size(), goreOn ? 1u : 0u);
    EXPECT_FALSE(gore->activeSelf());
    head.Hit(hit(60, true, false));   // the kill
    EXPECT_EQ(gore->activeSelf(), goreOn);
    // The head is hidden by scaling its bone to zero, while the separate gore model is switched on
    // in its place.
    EXPECT_EQ(head.transform().localScale(), goreOn ? eng::vec3(0.f) : eng::vec3(1.f));
    EXPECT_EQ(killedRuns, 1);
    // A hit on the corpse still reports the limb and runs the killed event again.
    g_limbReports.clear();
    // The count goes from 1 to 2 because the zone looks at whether its agent is dead after a hit,
    // not whether this hit killed it. Listeners of the killed event must therefore bear being run
    // more than once.
    head.Hit(hit(10, false, true));
    EXPECT_EQ(g_limbReports.size(), 1u);
    EXPECT_EQ(killedRuns, 2);
    // No time passes between the hits above, so one wait outlasts whatever blood they left.
    world.stepSeconds(6.1f);   // the blood's lifetime
    EXPECT_TRUE(liveBlood().empty());
  }
}

TEST_F(LimbTest, AKillingHitOnAZoneWithoutHeadBurstLeavesItsScale) {
  VKLAILimb& torso = zombie(50, 1, false);
  // Damage equal to the remaining health is enough to kill.
  torso.Hit(hit(50, false, false));
  EXPECT_TRUE(ai->IsDead());
  EXPECT_EQ(killedRuns, 1);
  EXPECT_EQ(torso.transform().localScale(), eng::vec3(1.f));
  EXPECT_FALSE(gore->activeSelf());
  // Called directly, without a hit: whatever the first call does to the scale, the second must
  // bring it back to one.
  torso.ShrinkScale();
  torso.RestScale();
  EXPECT_EQ(torso.transform().localScale(), eng::vec3(1.f));
}

TEST_F(LimbTest, GoreIsCreatedOnWhenTheSettingDoesNotExistYet) {
  VKLAILimb& head = zombie(10, 1, true);
  ASSERT_FALSE(settings.exists("gore"));
  head.Hit(hit(10, true, false));
  ASSERT_TRUE(settings.exists("gore"));
  // The default given here is false, so a true result can only come from the value the hit stored.
  EXPECT_TRUE(settings.getOrCreateBool("gore", false).get());
  EXPECT_TRUE(gore->activeSelf());
  EXPECT_EQ(liveBlood().size(), 1u);
}

TEST_F(LimbTest, BloodGoesIntoTheSurfaceForARayAndUpFromTheOriginForAnArea) {
  VKLAILimb& limb = zombie(1000, 1, false);
  limb.Hit(hit(1, true, false));   // area: no collider
  std::vector<BloodMark*> b = liveBlood();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0]->transform().position(), eng::vec3(3, 1, 2));
  // The direction comes out of a rotation, so it is compared by distance with a small tolerance
  // instead of exactly.
  EXPECT_NEAR(glm::distance(b[0]->transform().forward(), eng::vec3(0, 1, 0)), 0.f, 1e-5f);

  HitInfo ray = hit(1, true, false);
  eng::Collider& col = limb.gameObject().addComponent<eng::BoxCollider>();
  ray.raycastHit.collider = &col;
  ray.raycastHit.point = {0.2f, 1.6f, 4.6f};
  // The normal points along -Z, out of the surface, so the blood must face the opposite way, +Z.
  ray.raycastHit.normal = {0, 0, -1};
  // Calls the placement step alone, so no damage or limb report is involved.
  limb.SpawnHitEffect(ray);
  b = liveBlood();
  ASSERT_EQ(b.size(), 2u);
  // The first blood is still alive and the search order is not relied on, so the new one is told
  // apart by its position.
  BloodMark* fresh = b[0]->transform().position() == eng::vec3(3, 1, 2) ? b[1] : b[0];
  EXPECT_EQ(fresh->transform().position(), eng::vec3(0.2f, 1.6f, 4.6f));
  EXPECT_NEAR(glm::distance(fresh->transform().forward(), eng::vec3(0, 0, 1)), 0.f, 1e-5f);

  limb.hitEffects.clear();   // no blood templates: nothing, and no crash
  limb.Hit(ray);
  // No time has passed, so the two earlier instances remain and a third would show in the count.
  EXPECT_EQ(liveBlood().size(), 2u);
}

TEST_F(LimbTest, AZoneWithoutAgentIsReportedAtLoadAndDoesNothing) {
  // The head zone is complete and the stray one has neither agent nor blood. Damage of 40 x 2.5
  // matches the agent's 100 health, so one hit is a kill.
  const nlohmann::json doc = nlohmann::json::parse(R"({"format": 1, "name": "Limbs", "objects": [
    {"id": "z", "name": "Zombie", "components": [{"type": "test.RecordingAI", "fields": {"health": 100}}],
     "children": [
       {"id": "head", "name": "Head", "transform": {"position": [0, 1.7, 0]},
        "components": [{"type": "VKLAILimb", "fields": {
          "limbType": "Head", "mainAI": {"object": "z"}, "damageMultiplier": 2.5, "hasHeadExplode": true,
          "OnEnabled": [{"target": "head", "component": "VKLAILimb", "op": "RestScale"}],
          "OnMainAIKilled": [], "hitEffects": [{"template": "templates/effects/blood"}],
          "explodedHead": {"object": "gore"}}}]},
       {"id": "gore", "template": "templates/effects/gore_head", "active": false}]},
    {"id": "stray", "name": "Stray Zone", "components": [{"type": "VKLAILimb", "fields": {"limbType": "LeftLeg"}}]}
  ]})");
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromJson(doc, "Limbs", report), nullptr);
  int strayWarnings = 0;
  for (const eng::LoadProblem& p : report.problems()) {
    // Any problem on another object fails the test, which also proves that the complete head zone
    // loads without a complaint.
    EXPECT_EQ(p.object, "stray") << p.line();
    if (p.object == "stray") ++strayWarnings;
  }
  EXPECT_EQ(strayWarnings, 2);   // no agent, no blood

  std::vector<VKLAILimb*> limbs;
  eng::findAll(limbs);
  ASSERT_EQ(limbs.size(), 2u);
  VKLAILimb* head = limbs[0]->limbType == LimbType::Head ? limbs[0] : limbs[1];
  VKLAILimb* stray = head == limbs[0] ? limbs[1] : limbs[0];
  // The hit asks for a report and still none is raised: without an agent the zone stops before the
  // event.
  stray->Hit(hit(40, true, true));
  EXPECT_TRUE(g_limbReports.empty());

  // The authored zone: scaled damage to its agent, head burst, and restored by its enable list.
  head->Hit(hit(40, false, true));
  EXPECT_EQ(g_limbReports.size(), 1u);
  EXPECT_TRUE(head->mainAI->IsDead());
  EXPECT_EQ(head->transform().localScale(), eng::vec3(0.f));
  ASSERT_NE(head->explodedHead.get(), nullptr);
  EXPECT_TRUE(head->explodedHead->activeSelf());
  // Enabling the zone again runs its authored OnEnabled list, whose RestScale brings the bone back
  // from zero to one.
  head->setEnabled(false);
  head->setEnabled(true);
  EXPECT_EQ(head->transform().localScale(), eng::vec3(1.f));
}

TEST_F(LimbTest, TheShippedZombieBurstsItsHeadAndComesBackFromThePoolWhole) {
  const eng::Template* t = eng::assets().load<eng::Template>("templates/zombie");
  ASSERT_NE(t, nullptr);
  eng::GameObject& g = eng::pool::spawn(*t, {0, 0, 0}, eng::quat(1, 0, 0, 0));
  auto* zombie = g.getComponent<VKLZombieAI>();
  ASSERT_NE(zombie, nullptr);
  zombie->Spawn({0, 100, 0});
  std::vector<VKLAILimb*> limbs;
  eng::findAll(limbs);
  // One zombie is in the world, so this is the number of zones on the shipped template.
  EXPECT_EQ(limbs.size(), 6u);
  VKLAILimb* head = nullptr;
  for (VKLAILimb* l : limbs)
    if (l->limbType == LimbType::Head && l->mainAI.get() == zombie) head = l;
  ASSERT_NE(head, nullptr);
  ASSERT_NE(head->explodedHead.get(), nullptr);
  EXPECT_FALSE(head->explodedHead->activeSelf());
  head->Hit(hit(40, true, true));   // 40 x the head's multiplier is a kill
  EXPECT_TRUE(zombie->IsDead());
  EXPECT_TRUE(head->explodedHead->activeSelf());
  EXPECT_EQ(head->transform().localScale(), eng::vec3(0.f));
  ASSERT_NE(zombie->Ragdoll(), nullptr);
  EXPECT_TRUE(zombie->Ragdoll()->IsRagdollActive());

  world.stepSeconds(5.2f);   // the corpse goes back to the pool
  EXPECT_FALSE(g.activeSelf());
  eng::GameObject& again = eng::pool::spawn(*t, {0, 0, 0}, eng::quat(1, 0, 0, 0));
  // The pool must hand back the same object, because the checks below go on using the head and
  // zombie pointers taken from its first life.
  ASSERT_EQ(&again, &g);
  zombie->Spawn({0, 100, 1});
  // Everything the death changed has to be undone on reuse: the bone's scale, the gore model and
  // the ragdoll.
  EXPECT_EQ(head->transform().localScale(), eng::vec3(1.f));
  EXPECT_FALSE(head->explodedHead->activeSelf());
  EXPECT_FALSE(zombie->Ragdoll()->IsRagdollActive());
}

TEST_F(LimbTest, TheHeadBurstTargetHidesItsModelAtStartAndBurstsOnAnyHit) {
  eng::GameObject& root = eng::createObject("Burst Target");
  eng::GameObject& model = eng::createObject("Burst Model");
  eng::GameObject& bone = eng::createObject("Head Bone");
  eng::ParticleSystem& ps = eng::createObject("Burst Particles").addComponent<eng::ParticleSystem>();
  // Stopped first, so that playing later can only be the work of the hit.
  ps.stop();
  AIHeadExplodeTest& target = root.addComponent<AIHeadExplodeTest>();
  target.headExplodeObject = &model;
  target.headBones.push_back(&bone.transform());
  target.headExplodeParticles.push_back(&ps);
  // The model is hidden when the component starts, in this first step, so its references are
  // filled in before it.
  world.step();
  EXPECT_FALSE(model.activeSelf());
  settings.getOrCreateBool("gore", true).set(false);   // not consulted
  // An empty record is enough: neither damage nor an agent is needed for the burst.
  target.Hit(HitInfo{});
  EXPECT_TRUE(model.activeSelf());
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(bone.transform().localScale(), eng::vec3(0.f));
}

}  // namespace
}  // namespace holdout
