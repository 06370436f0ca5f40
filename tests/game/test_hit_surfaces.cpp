// Impact surfaces, blood splats where blood particles land, and the quality-keyed particle list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/json_io.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/time.hpp"
#include "engine/pool/pool.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/scene/template.hpp"
#include "game_test.hpp"
#include "gun_rig.hpp"
#include "weapons/hit_surfaces.hpp"

using namespace holdout;
using namespace holdout::fakes;

namespace {

// What every effect template here carries, so the test can find the spawned copies and tell them apart.
struct EffectMark : eng::Component {
  std::string kind;
  static void describe(eng::Fields<EffectMark>& f) { f.field("kind", &EffectMark::kind); }
};

class HitSurfaces : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    world.registry().component<EffectMark>("test.EffectMark");
  }
  // A template of one object with an EffectMark of the given kind; held by the test.
  eng::TemplateRef effect(const std::string& kind) {
    templates.push_back(eng::Template::fromEntry(
        {{"name", "Effect " + kind},
         {"components", {{{"type", "test.EffectMark"}, {"fields", {{"kind", kind}}}}}}}));
    return eng::TemplateRef(templates.back().get());
  }
  // The live spawned effects.
  static std::vector<EffectMark*> spawned() {
    std::vector<EffectMark*> out;
    eng::findAll(out);
    return out;
  }
  static eng::vec3 forwardOf(const EffectMark& m) { return m.transform().forward(); }
  static void expectNear(eng::vec3 a, eng::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
  std::vector<std::unique_ptr<eng::Template>> templates;
};

// A gun ray meets a wall: the puff sits where the ray struck, facing back out of the wall, and goes back to
// the pool after 6 s. A surface is found on the struck collider's own object only.
TEST_F(HitSurfaces, AGunRayPuffsAtTheHitFacingOutOfTheWall) {
  auto data = makeGunData();
  data->fireModes = {FireMode::SemiAuto};
  data->penetrationAmount = 0;
  GunRig rig(*data);
  auto& wall = placeTarget<VKLSurface>(5, 0.5f, "Wall");   // its near face at z 4.75, facing the gun
  wall.hitEffects = {effect("puff")};
  world.step();
  rig.gun->OnUse();
  world.step();
  auto puffs = spawned();
  ASSERT_EQ(puffs.size(), 1u);
  expectNear(puffs[0]->transform().position(), {0, 0, 4.75f});
  expectNear(forwardOf(*puffs[0]), {0, 0, -1});
  EXPECT_TRUE(eng::pool::isLive(puffs[0]->gameObject()));
  world.stepSeconds(VKLSurface::kEffectLifetime - 0.2f);
  EXPECT_EQ(spawned().size(), 1u);
  world.stepSeconds(0.4f);
  EXPECT_TRUE(spawned().empty());

  // The surface on the parent of the struck collider is not asked.
  eng::GameObject& parent = eng::createObject("Crate");
  parent.addComponent<VKLSurface>().hitEffects = {effect("crate")};
  eng::GameObject& box = eng::createObject("Crate Box");
  box.transform().setParent(&parent.transform());
  box.transform().setPosition({0, 0, 3});
  box.addComponent<eng::BoxCollider>().setSize({2, 2, 0.5f});
  world.stepSeconds(0.3f);
  rig.gun->OnUse();
  world.step();
  EXPECT_TRUE(spawned().empty());
}

// Hits handed to a surface directly: the orientation follows the normal, and the records that show nothing.
TEST_F(HitSurfaces, TheRecordDecidesWhetherAndHowAnImpactShows) {
  eng::GameObject& floorObject = eng::createObject("Floor");
  auto& collider = floorObject.addComponent<eng::BoxCollider>();
  auto& surface = floorObject.addComponent<VKLSurface>();
  surface.hitEffects = {effect("puff")};
  world.step();
  struct Case {
    const char* what;
    eng::vec3 normal;
    bool withCollider, showImpact;
    bool spawns;
  };
  for (const Case c : {Case{"floor", {0, 1, 0}, true, true, true}, Case{"wall facing +x", {1, 0, 0}, true, true, true},
                       Case{"showImpact off", {0, 1, 0}, true, false, false},
                       Case{"area hit: a point and a normal, no collider", {0, 1, 0}, false, true, false}}) {
    SCOPED_TRACE(c.what);
    HitInfo info;
    info.raycastHit.point = {1, 2, 3};
    info.raycastHit.normal = c.normal;
    info.raycastHit.collider = c.withCollider ? &collider : nullptr;
    info.showImpact = c.showImpact;
    info.damage = 1000;   // surfaces take none, whatever it is
    surface.Hit(info);
    auto puffs = spawned();
    ASSERT_EQ(puffs.size(), c.spawns ? 1u : 0u);
    if (c.spawns) {
      expectNear(puffs[0]->transform().position(), {1, 2, 3});
      expectNear(forwardOf(*puffs[0]), c.normal);
      eng::pool::despawn(puffs[0]->gameObject());
    }
  }

  // One template of several, at random: over many hits each comes up.
  surface.hitEffects = {effect("a"), effect("b"), effect("c")};
  HitInfo info;
  info.raycastHit.collider = &collider;
  info.raycastHit.normal = {0, 1, 0};
  info.showImpact = true;
  for (int i = 0; i < 60; ++i) surface.Hit(info);
  std::set<std::string> kinds;
  for (EffectMark* m : spawned()) kinds.insert(m->kind);
  EXPECT_EQ(kinds, (std::set<std::string>{"a", "b", "c"}));
  EXPECT_EQ(spawned().size(), 60u);

  // The position form turns the forward axis along the position vector itself.
  for (EffectMark* m : spawned()) eng::pool::despawn(m->gameObject());
  surface.SpawnEffect(eng::vec3(0, 0, -4));
  ASSERT_EQ(spawned().size(), 1u);
  expectNear(spawned()[0]->transform().position(), {0, 0, -4});
  expectNear(forwardOf(*spawned()[0]), {0, 0, -1});

  // No templates: nothing to show.
  eng::pool::despawn(spawned()[0]->gameObject());
  surface.hitEffects.clear();
  surface.Hit(info);
  EXPECT_TRUE(spawned().empty());
}

// Where one splat goes for a collision event: lifted off the surface, facing into it, floor or wall.
TEST_F(HitSurfaces, ABloodSplatIsPlacedByTheNormalOfWhereItLanded) {
  const float nan = std::nanf("");
  const float slopeX = std::sqrt(0.75f);
  struct Case {
    const char* what;
    eng::vec3 at, normal;
    eng::vec3 position;
    bool horizontal;
    eng::vec3 facing;   // the decal's forward axis
  };
  const Case cases[] = {
      {"floor", {1, 0, 2}, {0, 1, 0}, {1, 0.015f, 2}, true, {0, -1, 0}},
      {"wall", {0.5f, 1, 4.75f}, {0, 0, -1}, {0.5f, 1, 4.735f}, false, {0, 0, 1}},
      {"slope with normal y exactly 0.5", {3, 1, 1}, {slopeX, 0.5f, 0}, {3 + 0.015f * slopeX, 1.0075f, 1}, false,
       {-slopeX, -0.5f, 0}},
      {"zero normal: a floor", {1, 1, 1}, {0, 0, 0}, {1, 1, 1}, true, {0, -1, 0}},
      {"x exactly 0 moves to 0.1", {0, 0.5f, 2}, {0, 1, 0}, {0.1f, 0.515f, 2}, true, {0, -1, 0}},
      {"a NaN coordinate moves to 0.1", {nan, 0.5f, 2}, {0, 1, 0}, {0.1f, 0.515f, 2}, true, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::ParticleCollision event;
    event.intersection = c.at;
    event.normal = c.normal;
    const BloodSplatSpawner::Placement p = BloodSplatSpawner::Place(event);
    expectNear(p.position, c.position);
    EXPECT_EQ(p.horizontal, c.horizontal);
    expectNear(p.rotation * eng::vec3(0, 0, 1), c.facing);
  }
}

// Blood particles falling on the floor and flying into a wall: one splat per particle that landed, picked
// from the list for that surface, each for 15 s.
TEST_F(HitSurfaces, BloodParticlesLeaveFloorSplatsAndWallSplats) {
  eng::GameObject& floorObject = eng::createObject("Floor");
  floorObject.transform().setPosition({0, -0.5f, 0});
  floorObject.addComponent<eng::BoxCollider>().setSize({20, 1, 20});
  eng::GameObject& wallObject = eng::createObject("Wall");
  wallObject.transform().setPosition({3, 1.5f, 0});
  wallObject.addComponent<eng::BoxCollider>().setSize({0.5f, 3, 20});

  eng::GameObject& blood = eng::createObject("Blood");
  blood.transform().setPosition({0, 1, 0});
  auto& particles = blood.addComponent<eng::ParticleSystem>();
  particles.playOnEnable = false;
  particles.emissionRate = 0;
  particles.lifetime = 3;
  particles.simulationSpace = eng::SimulationSpace::World;
  particles.gravity = 1;
  particles.collision = true;
  particles.lifeLostOnHit = 1;
  auto& spawner = blood.addComponent<BloodSplatSpawner>();
  spawner.part = &particles;
  spawner.horizontalBloodSplats = {effect("floor")};
  spawner.verticalBloodSplats = {effect("wall")};
  world.step();

  eng::EmitParams down;
  down.position = eng::vec3(0, 1, 0);
  down.velocity = eng::vec3(0);
  particles.emit(down, 3);
  eng::EmitParams sideways;
  sideways.position = eng::vec3(2, 2, 0);
  sideways.velocity = eng::vec3(20, 0, 0);
  particles.emit(sideways, 2);
  world.stepSeconds(1);
  EXPECT_EQ(particles.particleCount(), 0);

  std::vector<std::string> kinds;
  for (EffectMark* m : spawned()) {
    kinds.push_back(m->kind);
    if (m->kind == "floor") {
      EXPECT_NEAR(m->transform().position().y, 0.015f, 1e-3f);
      expectNear(forwardOf(*m), {0, -1, 0});
    } else {
      EXPECT_NEAR(m->transform().position().x, 2.75f - 0.015f, 1e-3f);
      expectNear(forwardOf(*m), {1, 0, 0});
    }
  }
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::string>{"floor", "floor", "floor", "wall", "wall"}));
  world.stepSeconds(BloodSplatSpawner::kDecalLifetime - 1.5f);
  EXPECT_EQ(spawned().size(), 5u);
  world.stepSeconds(2);
  EXPECT_TRUE(spawned().empty());

  // A wall landing with no wall splats shows nothing; the floor ones still come.
  spawner.verticalBloodSplats.clear();
  particles.emit(sideways, 1);
  particles.emit(down, 1);
  world.stepSeconds(1);
  ASSERT_EQ(spawned().size(), 1u);
  EXPECT_EQ(spawned()[0]->kind, "floor");
}

// The particle list reads its entries by quality name or number; a bad quality is reported.
TEST_F(HitSurfaces, TheParticleListKeysTemplatesByQuality) {
  static int serial = 0;
  const std::string id = "templates/test_particle_" + std::to_string(++serial);
  auto* t = static_cast<eng::Template*>(
      eng::assets().add(id, eng::Template::fromEntry({{"name", "Sparks"}, {"components", nlohmann::json::array()}})));
  ASSERT_NE(t, nullptr);
  SpawnableParticle list;
  eng::LoadReport report;
  const nlohmann::json doc = {{"particleEntries",
                               {{{"quality", "High"}, {"particlePrefab", {{"template", id}}}},
                                {{"quality", 1}, {"particlePrefab", {{"template", id}}}},
                                {{"quality", "Ultra"}}}}};
  EXPECT_FALSE(eng::json::read(list, doc.dump(), report));
  ASSERT_EQ(list.particleEntries.size(), 3u);
  EXPECT_EQ(list.particleEntries[0].Quality(), ParticleQuality::High);
  EXPECT_EQ(list.particleEntries[0].ParticlePrefab(), t);
  EXPECT_EQ(list.particleEntries[1].Quality(), ParticleQuality::Medium);
  EXPECT_EQ(list.particleEntries[2].Quality(), ParticleQuality::Low);   // the default kept
  EXPECT_EQ(list.particleEntries[2].ParticlePrefab(), nullptr);
  EXPECT_EQ(report.errorCount(), 1u);
}

}  // namespace
