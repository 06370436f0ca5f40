// Weapon mods and their effect objects: the per-entry roll, spawning at a hit and at a position, entries
// without a template, the ball lightning's hits and arcs, the explosion's hit records, and a gun handing
// its hits on a wall to its mods.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/services.hpp"
#include "engine/pool/pool.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/scene/template.hpp"
#include "game_test.hpp"
#include "gun_rig.hpp"
#include "weapons/hit_effects.hpp"
#include "weapons/weapon_mod.hpp"

using namespace holdout;

namespace {

// A hittable that keeps every record it is handed.
struct HitRecorder : eng::Component, IHittable {
  // Records stay in order of arrival and none are merged, so a hittable struck twice in one blast
  // shows a size of 2.
  std::vector<HitInfo> hits;
  void Hit(HitInfo info) override { hits.push_back(info); }
};

// Marks the objects a mod spawned.
struct ModMarker : eng::Component {};

// Collects the markers of the whole world, including those left by earlier hits in the same test.
// A caller that wants one batch has to filter, for example by position.
std::vector<eng::GameObject*> spawnedMarkers() {
  std::vector<ModMarker*> markers;
  eng::findAll(markers);
  std::vector<eng::GameObject*> objects;
  for (ModMarker* m : markers) objects.push_back(&m->gameObject());
  return objects;
}

class WeaponMods : public holdout::testing::GameTest {
 protected:
  // The order matters: the base fixture comes first, then the engine's types, then the marker's
  // type, and last the template that refers to that type by its registered name.
  void SetUp() override {
    GameTest::SetUp();
    eng::registerEngine(world.registry());   // the effects' lines, particles and materials
    world.registry().component<ModMarker>("test.ModMarker");
    marker = eng::Template::fromEntry(
        {{"name", "Mod Marker"}, {"components", {{{"type", "test.ModMarker"}, {"fields", nlohmann::json::object()}}}}});
  }

  // Builds an entry that spawns `t`, or the shared marker when `t` is null. The despawn time of 5
  // s is what the test that waits 5.2 s relies on.
  HitEffect entry(float chance, const eng::Template* t = nullptr) {
    HitEffect e;
    e.chance = chance;
    e.hitEffectGameobject = eng::TemplateRef(t ? t : marker.get());
    e.despawnTime = 5;
    return e;
  }
  // Instances of this template that the pool has out now. The count carries over between the cases
  // of a test, so take a difference unless the test starts from none.
  static int live(const eng::Template& t) { return eng::pool::stats(t).live; }

  // A hittable on a sphere of radius 0.1 at `at`.
  HitRecorder& hittable(eng::vec3 at, const std::string& name = "Hittable") {
    eng::GameObject& g = eng::createObject(name);
    g.transform().setPosition(at);
    g.addComponent<eng::SphereCollider>().setRadius(0.1f);
    return g.addComponent<HitRecorder>();
  }

  // Fills in only the point, normal, origin and damage; the collider and the flags keep their
  // defaults.
  static HitInfo rayHit(eng::vec3 point, eng::vec3 normal) {
    HitInfo h;
    h.raycastHit.point = point;
    h.raycastHit.normal = normal;
    h.origin = point;
    h.damage = 10;
    return h;
  }

  // Entries are made from the raw pointer, so the fixture owns the template and keeps it for the
  // length of the test.
  std::unique_ptr<eng::Template> marker;
};

TEST_F(WeaponMods, EachEntryRollsItsOwnChance) {
  auto second = eng::Template::fromEntry({{"name", "Second Marker"}});   // counted by the pool alone
  struct Case {
    const char* name;
    float chanceA, chanceB;
    // The bounds are inclusive. With a chance of 0.5, 200 hits give 100 spawns on average with a
    // standard deviation of about 7, so 70 to 130 leaves more than four deviations on both sides
    // and a random failure is very unlikely.
    int minA, maxA, minB, maxB;   // spawns out of 200 hits
  };
  // "one of two" is the case that tells separate rolls from a shared one: the first entry spawns
  // on all 200 hits while the second must stay at 0.
  for (const Case c : {Case{"always", 1, 1, 200, 200, 200, 200}, Case{"never", 0, 0, 0, 0, 0, 0},
                       Case{"one of two", 1, 0, 200, 200, 0, 0}, Case{"about half", 0.5f, 0.5f, 70, 130, 70, 130}}) {
    SCOPED_TRACE(c.name);
    VKLWeaponMod mod;
    mod.hitEffects = {entry(c.chanceA), entry(c.chanceB, second.get())};
    // No time passes between the cases, so earlier spawns are still live. "about half" starts with
    // 400 markers (200 + 0 + 200) and 200 of the second template, and only the increase belongs to
    // the case.
    const int beforeA = live(*marker), beforeB = live(*second);
    for (int i = 0; i < 200; ++i) mod.OnHit(rayHit({0, 1, 0}, {0, 0, -1}));
    EXPECT_GE(live(*marker) - beforeA, c.minA);
    EXPECT_LE(live(*marker) - beforeA, c.maxA);
    EXPECT_GE(live(*second) - beforeB, c.minB);
    EXPECT_LE(live(*second) - beforeB, c.maxB);
  }
}

TEST_F(WeaponMods, AChanceOfZeroNeverFiresAndOfOneAlwaysDoesOverManyDraws) {
  HitEffect never = entry(0), always = entry(1);
  // Both ends have to hold for whatever value the generator returns, its lowest and highest
  // included, so one draw would prove little. ASSERT stops at the first wrong roll.
  for (int i = 0; i < 20000; ++i) {
    ASSERT_FALSE(never.Roll());
    ASSERT_TRUE(always.Roll());
  }
}

TEST_F(WeaponMods, AHitSpawnsFacingTheNormalAndAPositionSpawnsEveryEntryUnrotated) {
  VKLWeaponMod mod;
  mod.hitEffects = {entry(1)};
  mod.OnHit(rayHit({1, 2, 3}, {1, 0, 0}));
  std::vector<eng::GameObject*> spawned = spawnedMarkers();
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_NEAR(glm::distance(spawned[0]->transform().position(), eng::vec3(1, 2, 3)), 0.f, 1e-5f);
  EXPECT_NEAR(glm::distance(spawned[0]->transform().forward(), eng::vec3(1, 0, 0)), 0.f, 1e-5f);

  // At a position every entry spawns, whatever its chance.
  mod.hitEffects = {entry(0), entry(0.2f), entry(1)};
  mod.SpawnAt({5, 0, 5});
  int atPosition = 0;
  // The marker from the hit at (1, 2, 3) is still out, so the total would be 4. Only those at (5,
  // 0, 5) came from SpawnAt.
  for (eng::GameObject* g : spawnedMarkers())
    if (glm::distance(g->transform().position(), eng::vec3(5, 0, 5)) < 1e-5f) {
      ++atPosition;
      EXPECT_EQ(g->transform().rotation(), eng::kIdentityQuat);
    }
  EXPECT_EQ(atPosition, 3);

  // The pool takes them back after the entry's time.
  world.stepSeconds(5.2f);
  EXPECT_EQ(live(*marker), 0);
}

TEST_F(WeaponMods, AnEntryWithoutATemplateIsSkippedWithOneWarningAtLoad) {
  VKLWeaponMod mod;
  HitEffect empty = entry(1);
  empty.hitEffectGameobject = nullptr;
  // The empty entries stand on both sides of a good one to pin the reported indices: the last is
  // named as hitEffects[2], its place in the authored list, even though removing the first would
  // move it to 1.
  mod.hitEffects = {empty, entry(1), empty};
  eng::LoadReport report("data/mods/test.json");
  mod.validate(report);
  ASSERT_EQ(report.problems().size(), 2u);
  EXPECT_EQ(report.problems()[0].level, eng::log::Level::Warning);
  EXPECT_EQ(report.problems()[0].field, "hitEffects[0]");
  EXPECT_EQ(report.problems()[1].field, "hitEffects[2]");
  // validate() also drops the empty entries, so the hit and the position spawn below meet only the
  // good one: one marker each, two in all.
  ASSERT_EQ(mod.hitEffects.size(), 1u);
  mod.OnHit(rayHit({0, 0, 0}, {0, 1, 0}));
  mod.SpawnAt({0, 0, 0});
  EXPECT_EQ(live(*marker), 2);
}

TEST_F(WeaponMods, TheShippedModsLoadWithTheirEffects) {
  for (const char* id : {"data/mods/ball_lightning", "data/mods/explosion", "data/mods/gravity_burst"}) {
    SCOPED_TRACE(id);
    // The asset is requested by its base type and then cast, so a file that loads as another kind
    // of hit effect fails here as null.
    auto* mod = dynamic_cast<VKLWeaponMod*>(eng::assets().load<VKLHitEffect>(id));
    ASSERT_NE(mod, nullptr) << world.log().dump();
    EXPECT_FALSE(mod->ItemName().empty());
    EXPECT_GT(mod->Cost(), 0);
    EXPECT_NE(mod->RockMaterial(), nullptr);
    EXPECT_NE(mod->EmbersMaterial(), nullptr);
    ASSERT_EQ(mod->hitEffects.size(), 1u);
    const eng::Template* t = mod->hitEffects[0].hitEffectGameobject.get();
    ASSERT_NE(t, nullptr);
    mod->SpawnAt({0, -50, 0});   // far from everything: each effect wakes without a problem
  }
  world.step();
  EXPECT_EQ(world.log().count(eng::log::Level::Warning), 0u) << world.log().dump();
  EXPECT_EQ(world.log().count(eng::log::Level::Error), 0u) << world.log().dump();
}

// ---- ball lightning ----

class BallLightning : public WeaponMods {
 protected:
  // A ball with its arcs on a child, made in code so the test places it before it acts.
  BallLightningHitEffect& makeBall(eng::vec3 at) {
    eng::GameObject& g = eng::createObject("Ball");
    g.transform().setPosition(at);
    eng::GameObject& arcs = eng::createObject("Arcs");
    arcs.transform().setParent(&g.transform());
    auto& line = arcs.addComponent<eng::LineRenderer>();
    // Points are in the space of the arcs' object, which sits at the ball without an offset. The
    // tests can therefore expect the first point at zero wherever the ball is.
    line.useWorldSpace = false;
    auto& ball = g.addComponent<BallLightningHitEffect>();   // wakes without its line: does nothing yet
    // Set only after the component woke, so the ball has neither jumped nor struck and stays at
    // `at` until the test calls Execute.
    ball.lineRenderer = eng::Ref<eng::LineRenderer>(&line);
    return ball;
  }
};

TEST_F(BallLightning, HitsEveryHittableInReachAndArcsToTheNearestFive) {
  const eng::vec3 centre{0, 1, 0};
  std::vector<HitRecorder*> in;
  // Eight spheres with centres 0.1 to 0.8 m from the ball, in steps wide enough to give the
  // nearest five a definite order.
  for (int i = 0; i < 8; ++i) in.push_back(&hittable(centre + eng::vec3(0.1f * static_cast<float>(i + 1), 0, 0)));
  HitRecorder& far = hittable(centre + eng::vec3(0, 0, 1.5f));
  BallLightningHitEffect& ball = makeBall(centre);
  world.step();
  ball.Execute();

  for (HitRecorder* h : in) {
    ASSERT_EQ(h->hits.size(), 1u);
    const HitInfo& info = h->hits[0];
    EXPECT_FLOAT_EQ(info.damage, 50);
    EXPECT_FALSE(info.showImpact);
    EXPECT_FALSE(info.reportLimbHit);
    EXPECT_EQ(info.raycastHit.collider, nullptr);
    // The point is the ball's centre, not a spot on the target, and the origin stays zero. The
    // explosion differs: it puts the hittable's position in the origin.
    EXPECT_EQ(info.raycastHit.point, centre);
    EXPECT_EQ(info.raycastHit.normal, eng::vec3(0, 1, 0));
    EXPECT_EQ(info.origin, eng::vec3(0));
  }
  EXPECT_TRUE(far.hits.empty());

  eng::LineRenderer& line = *ball.lineRenderer.get();
  // One point for the ball and one for each of the five nearest. The spheres at 0.6, 0.7 and 0.8 m
  // are hit all the same but get no arc.
  ASSERT_EQ(line.positionCount(), 6);
  EXPECT_EQ(line.position(0), eng::vec3(0));   // the ball, in its own space
  for (int i = 1; i < 6; ++i) {
    const eng::vec3 p = line.position(i);
    EXPECT_NEAR(p.x, 0.1f * static_cast<float>(i), 1e-5f);   // nearest first
    // Jitter moves an arc's end only up or down, so x and z can be held to the target's own
    // position.
    EXPECT_LE(std::abs(p.y), BallLightningHitEffect::kArcJitter + 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
  }
}

TEST_F(BallLightning, WithNothingInReachDrawsOnePoint) {
  BallLightningHitEffect& ball = makeBall({0, 1, 0});
  world.step();
  ball.Execute();
  // The remaining point is the ball's own; a line needs a second one to show a segment.
  EXPECT_EQ(ball.lineRenderer.get()->positionCount(), 1);
}

TEST_F(BallLightning, FromThePoolItJumpsStrikesAndFades) {
  // The radius is much larger than the jump on purpose. With up to 2 m on each axis the ball moves
  // at most about 3.5 m, so the target at its starting point is within the 10 m reach wherever it
  // lands.
  auto t = eng::Template::fromEntry(nlohmann::json::parse(R"({
      "id": "ball", "name": "Pooled Ball",
      "components": [ { "type": "BallLightningHitEffect", "fields": {
          "radius": 10, "deviation": 2, "lineRenderer": { "object": "arcs" } } } ],
      "children": [ { "id": "arcs", "name": "Arcs",
          "components": [ { "type": "eng.LineRenderer", "fields": { "useWorldSpace": false } } ] } ] })"));
  HitRecorder& target = hittable({0, 1, 0});
  world.step();
  // The jump and the strike are over when this call returns, so the checks below need no step. The
  // 1.5 s lifetime outlasts the last width check, made at 0.4 + 0.7 = 1.1 s.
  eng::GameObject& g = eng::pool::spawnTimed(*t, {0, 1, 0}, eng::kIdentityQuat, 1.5f);
  const eng::vec3 moved = g.transform().position() - eng::vec3(0, 1, 0);
  EXPECT_LE(std::abs(moved.x), 2.f);
  EXPECT_GE(moved.y, 0.5f);
  EXPECT_LE(moved.y, 2.f);
  EXPECT_LE(std::abs(moved.z), 2.f);
  EXPECT_EQ(target.hits.size(), 1u);
  auto* line = g.getComponentInChildren<eng::LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_FLOAT_EQ(line->widthMultiplier, BallLightningHitEffect::kLineWidth);
  world.stepSeconds(0.4f);
  EXPECT_FLOAT_EQ(line->widthMultiplier, BallLightningHitEffect::kLineWidth);   // holds for the delay
  world.stepSeconds(0.7f);
  EXPECT_FLOAT_EQ(line->widthMultiplier, 0.f);
}

TEST_F(BallLightning, WithoutItsLineItIsReportedOnceAndDoesNothing) {
  auto t = eng::Template::fromEntry(nlohmann::json::parse(R"({
      "name": "Lineless Ball", "components": [ { "type": "BallLightningHitEffect", "fields": {} } ] })"));
  // The target sits exactly where the balls spawn, so an empty record means that they did not act,
  // not that they missed.
  HitRecorder& target = hittable({0, 1, 0});
  world.step();
  eng::pool::spawnTimed(*t, {0, 1, 0}, eng::kIdentityQuat, 1);
  eng::pool::spawnTimed(*t, {0, 1, 0}, eng::kIdentityQuat, 1);
  EXPECT_EQ(world.log().countContaining("lineRenderer"), 1u) << world.log().dump();
  EXPECT_TRUE(target.hits.empty());
}

// ---- explosion ----

TEST_F(WeaponMods, AnExplosionHitsEachColliderInReachWithItsOwnRecord) {
  HitRecorder& a = hittable({0.5f, 0, 0}, "A");
  HitRecorder& b = hittable({0, 0, -0.6f}, "B");
  // Two colliders on one hittable, as a zombie's hit zones would be: it is met, and hit, once per collider.
  b.gameObject().addComponent<eng::BoxCollider>().setSize({0.2f, 0.2f, 0.2f});
  HitRecorder& out = hittable({0, 0, 3}, "Out");
  world.step();

  eng::GameObject& g = eng::createObject("Explosion");
  // The object is still at the world's origin when the component wakes, so the blast is centred
  // there: A is 0.5 m away, B 0.6 m and Out 3 m.
  auto& blast = g.addComponent<ExplosionHitEffect>();   // acts on waking
  ASSERT_EQ(a.hits.size(), 1u);
  EXPECT_TRUE(world.log().contains("SPAW VFX: False"));
  const HitInfo& info = a.hits[0];
  EXPECT_FLOAT_EQ(info.damage, 1500);
  EXPECT_EQ(info.origin, eng::vec3(0.5f, 0, 0));   // the hittable's own position
  EXPECT_EQ(info.raycastHit.collider, nullptr);
  EXPECT_FALSE(info.showImpact);
  EXPECT_FALSE(info.reportLimbHit);
  EXPECT_EQ(b.hits.size(), 2u);
  EXPECT_TRUE(out.hits.empty());

  // With effects allowed, about half of the struck hittables show them.
  blast.shouldSpawnVFX = true;
  world.log().clear();
  int shown = 0;
  for (int i = 0; i < 100; ++i) {
    // Emptied for each blast, so that hits[0] is this blast's record and a size of 1 still means
    // one hit per collider.
    a.hits.clear();
    blast.Execute();
    ASSERT_EQ(a.hits.size(), 1u);
    shown += a.hits[0].showImpact;
  }
  EXPECT_TRUE(world.log().contains("SPAW VFX: True"));
  // 100 even rolls give 50 on average with a standard deviation of 5, so both limits lie five
  // deviations away.
  EXPECT_GT(shown, 25);
  EXPECT_LT(shown, 75);
}

// ---- a gun's hits ----

TEST_F(WeaponMods, AGunHandsItsHitsOnAWallToItsMods) {
  auto data = fakes::makeGunData();
  data->fireModes = {FireMode::SemiAuto};
  fakes::GunRig rig(*data);
  eng::GameObject& wall = eng::createObject("Wall");
  wall.transform().setPosition({0, 0, 5});
  // The box is centred at z = 5 and 0.5 deep, which puts the face towards the gun at 5 - 0.25 =
  // 4.75 with its normal along -z.
  wall.addComponent<eng::BoxCollider>().setSize({2, 2, 0.5f});
  VKLWeaponMod mod;
  // A chance of 1 takes the roll out of the test: one shot that reaches the wall must leave
  // exactly one marker.
  mod.hitEffects = {entry(1)};
  rig.gun->AddMod(&mod);
  EXPECT_TRUE(rig.gun->HasMod(&mod));
  world.step();
  rig.gun->OnUse();
  world.stepSeconds(0.2f);
  std::vector<eng::GameObject*> spawned = spawnedMarkers();
  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_NEAR(spawned[0]->transform().position().z, 4.75f, 1e-3f);   // on the wall's near face
  EXPECT_NEAR(glm::distance(spawned[0]->transform().forward(), eng::vec3(0, 0, -1)), 0.f, 1e-4f);
}

}  // namespace
