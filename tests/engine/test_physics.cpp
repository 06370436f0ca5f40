/*
 * Exercises the physics layer through its public calls, with most tests building a small scene in
 * a fresh test world and checking the result against distances worked out by hand. Queries such as
 * raycast and overlapSphere are made directly and see transform changes without a frame, whereas
 * falling bodies, joints and trigger or collision callbacks need the world to be stepped. The
 * fixture installs physics before an object is made and supplies the box, ball and floor builders.
 * A recorder component turns callbacks into strings so that their exact order can be compared.
 * Later tests cover scene loading, mesh assets, the fixed-step event, teardown and the mapping
 * from Bullet objects to colliders.
 */
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/bullet_access.hpp"
#include "engine/physics/physics.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/testing/test_world.hpp"

namespace {

using namespace eng;

// Records trigger and collision callbacks as "kind other-name".
struct Recorder : Component, ITriggerReceiver, ICollisionReceiver {
  // Holds enter, exit and hit events in the order they arrive. Stays are only counted, since their
  // number depends on how many steps an overlap lasts and would spoil exact comparisons.
  std::vector<std::string> events;
  std::vector<Collision> contacts;
  void onTriggerEnter(Collider& o) override { events.push_back("enter " + o.gameObject().name()); }
  void onTriggerStay(Collider&) override { ++stays; }
  void onTriggerExit(Collider& o) override { events.push_back("exit " + o.gameObject().name()); }
  void onCollisionEnter(const Collision& c) override {
    events.push_back("hit " + c.collider->gameObject().name());
    // Kept as a copy, so a test can look at the normal and the relative velocity after the
    // callback has returned.
    contacts.push_back(c);
  }
  int stays = 0;
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() { installPhysics(world.engine()); }

  // size is the full edge length, not the half extent: an edge of 1 at z = 2 reaches from 1.5 to
  // 2.5. The distances expected in the tests build on this.
  GameObject& box(const char* name, vec3 pos, vec3 size, Layer layer = 0) {
    GameObject& g = createObject(name);
    g.setLayer(layer);
    g.transform().setPosition(pos);
    g.addComponent<BoxCollider>().setSize(size);
    return g;
  }
  GameObject& ball(const char* name, vec3 pos, float radius) {
    GameObject& g = createObject(name);
    g.transform().setPosition(pos);
    g.addComponent<SphereCollider>().setRadius(radius);
    return g;
  }
  // One unit thick and centred at -0.5, so its top lies at y = 0 and a resting body's height is
  // its own half height.
  GameObject& floor() { return box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }

  eng::testing::TestWorld world;
};

TEST_F(PhysicsTest, LayerSettingsComeFromTheAssetFile) {
  EXPECT_EQ(layers::index("Zombie"), 7);
  EXPECT_EQ(layers::index("Ground"), 10);
  // Each name adds the bit of its layer index, so Player is layer 5 and Ragdoll layer 6.
  EXPECT_EQ(layerMask({"Player", "Ragdoll"}), (1u << 5) | (1u << 6));
  EXPECT_EQ(kDefaultRaycastMask & layerMask({"Player", "IgnoreRaycast", "Ragdoll"}), 0u);
  EXPECT_NE(kDefaultRaycastMask & layerMask({"Default", "Zombie", "Ground"}), 0u);
  EXPECT_FALSE(physics::layersCollide(kPlayerLayer, kRagdollLayer));
  EXPECT_TRUE(physics::layersCollide(kPlayerLayer, layers::index("Zombie")));
  // An unknown name adds no bit, so the mask matches nothing instead of matching too much, and the
  // name is logged.
  EXPECT_EQ(layerMask({"NoSuchLayer"}), 0u);
  EXPECT_TRUE(world.log().contains("NoSuchLayer"));
}

TEST_F(PhysicsTest, BadLayerFilesKeepTheReservedLayers) {
  // Position in the list is the layer index. "Hero" sits at 5 and the number 3 at 6, the two
  // reserved slots, and the second "A" is at 7.
  auto doc = nlohmann::json::parse(R"({"layers": ["Default", "A", "B", "C", "D", "Hero", 3, "A"],
                                       "ignoreCollisions": [["Default", "Nope"], ["A", "Default"], "x"]})");
  // Bad entries are skipped one by one and the load still succeeds; only a document of the wrong
  // shape, like the array below, is refused as a whole.
  EXPECT_TRUE(physics::loadLayerSettings(doc, "test.json"));
  EXPECT_EQ(layers::index("Player"), kPlayerLayer);   // "Hero" replaced
  EXPECT_EQ(layers::index("Ragdoll"), kRagdollLayer); // 3 is no name
  EXPECT_EQ(layers::index("A"), 1);                   // the second "A" loses it
  // The pair was written as "A", "Default" and is asked for here as 0, 1, so the order within a
  // pair does not matter.
  EXPECT_FALSE(physics::layersCollide(0, 1));
  EXPECT_TRUE(physics::layersCollide(0, 0));
  EXPECT_FALSE(physics::loadLayerSettings(nlohmann::json::parse("[1, 2]"), "test.json"));
  EXPECT_EQ(layers::index("Player"), kPlayerLayer);
  EXPECT_GE(world.log().count(log::Level::Warning), 4u);
}

TEST_F(PhysicsTest, RayFromInsideTheCapsuleHitsTheWallInFront) {
  GameObject& player = createObject("Player");
  player.setLayer(kPlayerLayer);
  auto& cap = player.addComponent<CapsuleCollider>();
  // Radius 0.4 and height 1.8 around y = 0.9 reach from the feet at 0 up to 1.8, which puts the
  // eye at the very centre of the capsule.
  cap.set(0.4f, 1.8f, {0, 0.9f, 0});
  box("Wall", {0, 1, 3}, {4, 2, 0.2f});
  const vec3 eye = player.transform().position() + vec3(0, 0.9f, 0);

  for (LayerMask mask : {kDefaultRaycastMask, kAllLayers}) {
    auto hit = physics::raycast(eye, {0, 0, 1}, INFINITY, {mask});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), "Wall");
    // The wall is 0.2 thick and centred at z = 3, so its near face is at 2.9.
    EXPECT_NEAR(hit->distance, 2.9f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.f, 1e-4f);
    std::vector<RaycastHit> all;
    physics::raycastAll(eye, {0, 0, 1}, 10, all, {mask});
    // One hit even with all layers in the mask: a ray that starts inside the capsule does not
    // report it on the way out either.
    ASSERT_EQ(all.size(), 1u);
  }
  // From behind the player, only ignoreRoot keeps the capsule out of an all-layer ray.
  auto behind = physics::raycast(eye - vec3(0, 0, 2), {0, 0, 1}, 10, {kAllLayers});
  ASSERT_TRUE(behind);
  EXPECT_EQ(behind->collider, &cap);
  // The second filter value leaves triggers out, and the third names the object whose colliders
  // are to be passed over.
  behind = physics::raycast(eye - vec3(0, 0, 2), {0, 0, 1}, 10, {kAllLayers, false, &player});
  ASSERT_TRUE(behind);
  EXPECT_EQ(behind->gameObject()->name(), "Wall");
  // Casts from inside skip the capsule too.
  auto cast = physics::sphereCast(eye, 0.05f, {0, 0, 1}, 10, {kAllLayers});
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast->gameObject()->name(), "Wall");
  // The distance is how far the sphere's centre travels: 2.9 to the wall less the radius 0.05.
  EXPECT_NEAR(cast->distance, 2.85f, 1e-2f);
  // Bullet's own sweep reports a box it starts in at distance 0; ours skips it like a ray does.
  box("Crate", eye, {1, 1, 1});
  cast = physics::sphereCast(eye, 0.05f, {0, 0, 1}, 10, {kAllLayers});
  ASSERT_TRUE(cast);
  EXPECT_EQ(cast->gameObject()->name(), "Wall");
}

TEST_F(PhysicsTest, RaycastAllIsSortedAndFiltersApply) {
  box("Far", {0, 0, 6}, {1, 1, 1});
  box("Near", {0, 0, 2}, {1, 1, 1});
  box("Zombie", {0, 0, 4}, {1, 1, 1}, layers::index("Zombie"));
  GameObject& trig = box("Trigger", {0, 0, 3}, {1, 1, 0.2f});
  trig.getComponent<BoxCollider>()->setTrigger(true);

  std::vector<RaycastHit> hits;
  // The direction has length 2 on purpose. Distances still come out in world units, 1.5 for the
  // near box and not 0.75, so the direction is normalised first.
  ASSERT_EQ(physics::raycastAll({0, 0, 0}, {0, 0, 2}, 100, hits), 3);
  EXPECT_EQ(hits[0].gameObject()->name(), "Near");
  EXPECT_EQ(hits[1].gameObject()->name(), "Zombie");
  EXPECT_EQ(hits[2].gameObject()->name(), "Far");
  EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hits[2].point.z, 5.5f, 1e-3f);

  QueryFilter withTriggers;
  withTriggers.hitTriggers = true;
  // The trigger's near face is at 2.9, between the near box at 1.5 and the zombie at 3.5, so it
  // sorts into second place.
  ASSERT_EQ(physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100, hits, withTriggers), 4);
  EXPECT_EQ(hits[1].gameObject()->name(), "Trigger");

  QueryFilter notZombies{kDefaultRaycastMask & ~layerMask({"Zombie"})};
  ASSERT_EQ(physics::raycastAll({0, 0, 0}, {0, 0, 1}, 100, hits, notZombies), 2);
  EXPECT_EQ(hits[1].gameObject()->name(), "Far");
  // The nearest face is at 1.5, just past the ray's end at 1.4.
  EXPECT_EQ(physics::raycastAll({0, 0, 0}, {0, 0, 1}, 1.4f, hits), 0);

  auto closest = physics::raycast({0, 0, 0}, {0, 0, 1}, 100);
  ASSERT_TRUE(closest);
  EXPECT_EQ(closest->gameObject()->name(), "Near");
  QueryFilter skipNear;
  skipNear.ignore = closest->collider;
  EXPECT_EQ(physics::raycast({0, 0, 0}, {0, 0, 1}, 100, skipNear)->gameObject()->name(), "Zombie");

  // Bad queries answer nothing, with one warning each.
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 0}, 10));
  EXPECT_FALSE(physics::raycast({NAN, 0, 0}, {0, 0, 1}, 10));
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, -1));
  // The three refused queries above log two warnings between them.
  EXPECT_EQ(world.log().count(log::Level::Warning), 2u);
}

TEST_F(PhysicsTest, RaycastAgainstOneColliderFindsTheExitFace) {
  GameObject& wall = box("Wall", {0, 0, 2}, {2, 2, 0.5f});
  box("Behind", {0, 0, 3}, {1, 1, 0.2f});
  auto& c = *wall.getComponent<BoxCollider>();
  // Back from 1 unit past the entry point: the far face is the exit.
  auto exit = physics::raycastAgainst(c, {0, 0, 2.75f}, {0, 0, -1}, 1);
  ASSERT_TRUE(exit);
  EXPECT_NEAR(exit->point.z, 2.25f, 1e-3f);
  EXPECT_NEAR(exit->normal.z, 1.f, 1e-4f);
  // Too thick for the depth: the back-cast starts inside and finds nothing.
  EXPECT_FALSE(physics::raycastAgainst(c, {0, 0, 2.1f}, {0, 0, -1}, 0.3f));
  // Continuing from the exit, ignoring the wall, reaches the next collider.
  QueryFilter next;
  next.ignore = &c;
  // Starts a millimetre beyond the exit face. The next box begins at 2.9, about 0.65 away and so
  // within the reach of 1.
  auto after = physics::raycast(exit->point + vec3(0, 0, 1e-3f), {0, 0, 1}, 1, next);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->gameObject()->name(), "Behind");
}

TEST_F(PhysicsTest, OverlapSphereReturnsExactlyTheCollidersInside) {
  std::vector<GameObject*> inside;
  // Filled in creation order, which the loop below compares with the result element by element, so
  // objects added here must keep to that order.
  inside.push_back(&ball("In A", {1, 0, 0}, 0.5f));
  inside.push_back(&box("In B", {0, 0, 1.8f}, {1, 1, 1}));
  GameObject& trig = ball("In Trigger", {0, 1.5f, 0}, 0.2f);
  trig.getComponent<SphereCollider>()->setTrigger(true);
  inside.push_back(&trig);
  // The centre is about 2.69 away and the ball's radius is 0.5, so its nearest point is about 2.19
  // from the origin, just outside the radius of 2.
  ball("Out Diagonal", {1.9f, 1.9f, 0}, 0.5f);     // bounding boxes overlap, shapes do not
  box("Out Far", {0, 0, -3}, {1, 1, 1});
  GameObject& disabled = ball("Disabled", {0, -1, 0}, 0.5f);
  disabled.getComponent<SphereCollider>()->setEnabled(false);

  std::vector<Collider*> found;
  // Triggers count in an overlap by default, unlike in a raycast. The call further down with false
  // as the second filter value leaves the trigger out and finds two.
  ASSERT_EQ(physics::overlapSphere({0, 0, 0}, 2.f, found), 3);
  for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(&found[i]->gameObject(), inside[i]);
  // Sorted by object id, whatever the creation order of the query's candidates.
  for (std::size_t i = 1; i < found.size(); ++i)
    EXPECT_LT(found[i - 1]->gameObject().id(), found[i]->gameObject().id());
  ASSERT_EQ(physics::overlapSphere({0, 0, 0}, 2.f, found, {kAllLayers, false}), 2);
  // A negative radius finds nothing.
  EXPECT_EQ(physics::overlapSphere({0, 0, 0}, -1.f, found), 0);
}

TEST_F(PhysicsTest, TriggerReportsEnterAndExitOnceEachOnBothObjects) {
  GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2});
  zone.getComponent<BoxCollider>()->setTrigger(true);
  auto& zoneRec = zone.addComponent<Recorder>();
  GameObject& mover = ball("Mover", {-3, 0, 0}, 0.25f);
  // Kinematic, so the body follows the positions the loop writes and no force moves it.
  mover.addComponent<Rigidbody>().setKinematic(true);
  auto& moverRec = mover.addComponent<Recorder>();

  // Through the zone along x, 0.1 per step.
  std::vector<float> enterX;
  for (int i = 0; i < 60; ++i) {
    mover.transform().setPosition({-3.f + 0.1f * static_cast<float>(i), 0, 0});
    world.step();
    // Notes the position once, on the first step after which the zone has seen an event.
    if (zoneRec.events.size() == 1 && enterX.empty()) enterX.push_back(mover.transform().position().x);
  }
  EXPECT_EQ(zoneRec.events, (std::vector<std::string>{"enter Mover", "exit Mover"}));
  EXPECT_EQ(moverRec.events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
  // The real shapes, not the bounding boxes: enter happens when the sphere touches the face at -1.
  ASSERT_EQ(enterX.size(), 1u);
  // The face is at -1 and the radius is 0.25, so contact begins with the centre at -1.25. The
  // tolerance is one step of 0.1 plus a little for rounding.
  EXPECT_NEAR(enterX[0], -1.25f, 0.101f);
  // The overlap lasts from about -1.25 to 1.25, some 25 steps of 0.1, so the bound of 10 is
  // deliberately loose.
  EXPECT_GT(zoneRec.stays, 10);
}

TEST_F(PhysicsTest, DisabledColliderIsNotHitAndReentersWhenEnabled) {
  GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2});
  zone.getComponent<BoxCollider>()->setTrigger(true);
  auto& rec = zone.addComponent<Recorder>();
  GameObject& thing = box("Thing", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  thing.addComponent<Rigidbody>().setKinematic(true);
  auto& col = *thing.getComponent<BoxCollider>();
  world.step();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"enter Thing"}));

  col.setEnabled(false);
  world.step();
  // The zone is still there, but as a trigger it is invisible to a default ray, so an empty answer
  // proves that the disabled box is gone.
  EXPECT_FALSE(physics::raycast({0, 0, -5}, {0, 0, 1}, 10));
  std::vector<Collider*> found;
  EXPECT_EQ(physics::overlapSphere({0, 0, 0}, 0.1f, found, {kAllLayers, false}), 0);
  EXPECT_EQ(rec.events.size(), 1u) << "a disabled collider raises nothing, not even an exit";

  col.setEnabled(true);
  world.step();
  auto hit = physics::raycast({0, 0, -5}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &col);
  // Two enters with no exit between them: code that pairs enters with exits must allow for a
  // collider that was switched off while inside.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"enter Thing", "enter Thing"}));

  thing.setActive(false);
  world.step();
  EXPECT_FALSE(physics::raycast({0, 0, -5}, {0, 0, 1}, 10));
  // Deactivating the whole object is as silent as disabling the collider, so the count stays at
  // two.
  EXPECT_EQ(rec.events.size(), 2u);
}

TEST_F(PhysicsTest, QueriesSeeMovedTransformsAtOnce) {
  GameObject& b = box("Box", {0, 0, 5}, {1, 1, 1});
  ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
  // No frame is stepped between the move and the next ray, so the query itself has to pick up the
  // change.
  b.transform().setPosition({3, 0, 5});
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
  auto hit = physics::raycast({3, 0, 0}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  b.transform().setLocalScale({1, 1, 4});
  hit = physics::raycast({3, 0, 0}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit);
  // Scaled by 4 along z, the box is 4 deep around z = 5 and its near face moves from 4.5 to 3.
  EXPECT_NEAR(hit->distance, 3.f, 1e-3f);
}

TEST_F(PhysicsTest, ShapesScaledToNothingLeaveTheWorldWithOneLine) {
  GameObject& bone = box("Head", {0, 0, 5}, {1, 1, 1});
  bone.transform().setLocalScale(vec3(0.f));
  EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
  world.stepFrames(3);
  // One line although a query and three frames all met the same degenerate shape, so a bone scaled
  // to zero does not flood the log.
  EXPECT_EQ(world.log().countContaining("below 1e-4"), 1u);
  EXPECT_FALSE(bone.getComponent<BoxCollider>()->inWorld());
  // The collider is only out of the world, not lost: a usable scale brings it back without adding
  // it again.
  bone.transform().setLocalScale(vec3(1.f));
  EXPECT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, 10));
}

TEST_F(PhysicsTest, MeshHitsReportTheTriangleAndItsSubmesh) {
  // Two quads side by side: x in [0, 2] is submesh 0, x in [2, 4] submesh 1.
  TriangleMesh m;
  m.vertices = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {4, 0, 0}, {4, 0, 2}};
  // Wound so that the normals point up, towards the rays below. Triangles 0 and 1 form the first
  // quad, 2 and 3 the second.
  m.indices = {0, 2, 1, 0, 3, 2, 1, 2, 5, 1, 5, 4};
  // Starts count entries in indices, not triangles: the second submesh begins at entry 6, which is
  // triangle 2.
  m.submeshStarts = {0, 6};
  GameObject& g = createObject("Level");
  auto& mc = g.addComponent<MeshCollider>();
  mc.setMesh(m);
  // The second pass shows that scaling the object moves the hit point but leaves triangle numbers
  // and the unit normal alone.
  for (float scale : {1.f, 2.f}) {
    g.transform().setLocalScale(vec3(scale));
    auto hit = physics::raycast({3.f * scale, 5, 0.5f * scale}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &mc);
    EXPECT_TRUE(hit->triangleIndex == 2 || hit->triangleIndex == 3) << hit->triangleIndex;
    EXPECT_EQ(mc.submeshOf(hit->triangleIndex), 1);
    EXPECT_NEAR(hit->normal.y, 1.f, 1e-4f);
    hit = physics::raycast({1.f * scale, 5, 0.5f * scale}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(mc.submeshOf(hit->triangleIndex), 0);
  }
  // The mesh has four triangles, 0 to 3, so 4 is past the end and belongs to no submesh.
  EXPECT_EQ(mc.submeshOf(4), -1);

  // Bad triangles are refused with a line; the collider then collides with nothing.
  TriangleMesh bad;
  bad.vertices = {{0, 0, 0}};
  bad.indices = {0, 1, 2};
  // Replaces the good mesh. The indices 1 and 2 have no vertex behind them, and the old triangles
  // must not stay behind to be hit.
  mc.setMesh(bad);
  EXPECT_FALSE(physics::raycast({1, 5, 0.5f}, {0, -1, 0}, 10));
  EXPECT_TRUE(world.log().contains("outside the 1 vertices"));
}

TEST_F(PhysicsTest, BodiesFallLandAndReportTheContact) {
  floor();
  GameObject& crate = box("Crate", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
  auto& rb = crate.addComponent<Rigidbody>();
  rb.setMass(2);
  auto& rec = crate.addComponent<Recorder>();
  world.stepSeconds(3.f);
  // Half of the 0.5 edge above the floor's top at y = 0.
  EXPECT_NEAR(crate.transform().position().y, 0.25f, 0.02f);
  EXPECT_LT(glm::length(rb.linearVelocity()), 0.05f);
  // The crate rests on the floor for a long time, yet the contact is reported only when it begins.
  ASSERT_EQ(rec.events, (std::vector<std::string>{"hit Floor"}));
  EXPECT_GT(rec.contacts[0].normal.y, 0.99f);              // from the floor towards the crate
  EXPECT_LT(rec.contacts[0].relativeVelocity.y, -3.f);     // it was falling onto it

  world.stepSeconds(2.5f);
  EXPECT_TRUE(rb.isSleeping());
  rb.wake();
  EXPECT_FALSE(rb.isSleeping());

  // Clears what motion is left, so the velocity checked next comes from the impulse alone: 10
  // divided by the mass of 2 gives 5, readable before a step has run.
  rb.resetMotion();
  rb.addImpulse({0, 10, 0});
  EXPECT_NEAR(rb.linearVelocity().y, 5.f, 1e-4f);          // impulse / mass
  world.step();
  EXPECT_GT(crate.transform().position().y, 0.3f);

  // Kinematic: stays where its transform says; dynamic again: falls from there.
  rb.setKinematic(true);
  crate.transform().setPosition({5, 2, 0});
  world.stepSeconds(0.5f);
  EXPECT_NEAR(crate.transform().position().y, 2.f, 1e-5f);
  // Exactly zero, not merely small: placing a kinematic body through its transform leaves no
  // velocity behind.
  EXPECT_EQ(glm::length(rb.linearVelocity()), 0.f);
  rb.setKinematic(false);
  world.stepSeconds(0.5f);
  EXPECT_LT(crate.transform().position().y, 1.f);
}

TEST_F(PhysicsTest, RagdollOfSixBoxesFallsAndSettles) {
  floor();
  struct Part {
    const char* name;
    vec3 pos, size;
    int parent;
    vec3 anchor;   // in the part's local space
  };
  // parent is an index into this same table, with -1 for the root. A parent has to stand before
  // its children, because bodies[p.parent] is read while the list is still being filled.
  const Part parts[] = {
      {"Pelvis", {0, 2.0f, 0}, {0.4f, 0.3f, 0.25f}, -1, {}},
      {"Chest", {0, 2.45f, 0}, {0.45f, 0.5f, 0.25f}, 0, {0, -0.25f, 0}},
      {"Head", {0, 2.9f, 0}, {0.22f, 0.25f, 0.22f}, 1, {0, -0.15f, 0}},
      {"ArmL", {-0.5f, 2.55f, 0}, {0.5f, 0.12f, 0.12f}, 1, {0.27f, 0, 0}},
      {"LegL", {-0.12f, 1.5f, 0}, {0.14f, 0.7f, 0.14f}, 0, {0, 0.37f, 0}},
      {"LegR", {0.12f, 1.5f, 0}, {0.14f, 0.7f, 0.14f}, 0, {0, 0.37f, 0}},
  };
  std::vector<Rigidbody*> bodies;
  GameObject& root = createObject("Zombie");
  for (const Part& p : parts) {
    GameObject& g = box(p.name, p.pos, p.size, kRagdollLayer);
    // All parts hang directly below the root, not below each other, so only the joints hold them
    // together once they fall.
    g.transform().setParent(&root.transform());
    auto& rb = g.addComponent<Rigidbody>();
    rb.setMass(5);
    rb.setKinematic(true);   // animated until it dies
    bodies.push_back(&rb);
    if (p.parent >= 0) {
      // Legs get a hinge that bends one way, from -90 to 20 degrees; chest, head and arm get a
      // cone that lets them swing and twist.
      if (p.parent == 0 && std::string(p.name).starts_with("Leg")) {
        auto& hinge = g.addComponent<HingeJoint>();
        hinge.setConnectedBody(bodies[static_cast<std::size_t>(p.parent)]);
        hinge.setAnchor(p.anchor);
        hinge.setLimits(true, -90, 20);
      } else {
        auto& j = g.addComponent<ConeTwistJoint>();
        j.setConnectedBody(bodies[static_cast<std::size_t>(p.parent)]);
        j.setAnchor(p.anchor);
        j.setAxis({0, 1, 0});
        j.setLimits(40, 40, 20);
      }
    }
  }
  // Joints join bodies in the world; a push makes the fall untidy.
  world.step();
  // Remembers where each anchor lies in its parent's space before the fall, so that a joint pulled
  // apart shows up as a distance later. The root's entry stays unused.
  std::vector<vec3> restInParent(bodies.size());
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (parts[i].parent < 0) continue;
    const Transform& parent = bodies[static_cast<std::size_t>(parts[i].parent)]->transform();
    restInParent[i] = parent.inverseTransformPoint(bodies[i]->transform().transformPoint(parts[i].anchor));
  }
  // Released only after the anchors were measured, and all together, so no part falls while its
  // neighbour is still held in place.
  for (Rigidbody* rb : bodies) rb->setKinematic(false);
  bodies[1]->addImpulse({4, 0, 2});
  world.stepSeconds(8.f);

  for (std::size_t i = 0; i < bodies.size(); ++i) {
    Rigidbody& rb = *bodies[i];
    const vec3 p = rb.transform().position();
    EXPECT_LT(glm::length(rb.linearVelocity()), 0.1f) << parts[i].name;
    EXPECT_GT(p.y, 0.f) << parts[i].name;
    // The parts start between 1.5 and 2.9 high, so a joint still hanging from something would
    // leave one of them above this limit.
    EXPECT_LT(p.y, 0.6f) << parts[i].name << " did not come down";
    if (parts[i].parent >= 0) {
      // Still joined: the anchor on this part meets the point it was at on the parent.
      const Transform& parent = bodies[static_cast<std::size_t>(parts[i].parent)]->transform();
      const vec3 anchorW = rb.transform().transformPoint(parts[i].anchor);
      EXPECT_LT(glm::length(parent.transformPoint(restInParent[i]) - anchorW), 0.03f) << parts[i].name;
    }
  }
  // Entries 1 and 2 are the chest and the head, both joined by a cone.
  for (auto* j : {bodies[1]->getComponent<ConeTwistJoint>(), bodies[2]->getComponent<ConeTwistJoint>()})
    EXPECT_TRUE(j && j->isBuilt());
}

TEST_F(PhysicsTest, JointsWithoutAConnectedBodyHoldToTheWorld) {
  GameObject& lamp = box("Lamp", {0, 3, 0}, {0.2f, 0.2f, 0.2f});
  lamp.addComponent<Rigidbody>();
  lamp.addComponent<FixedJoint>();
  GameObject& sign = box("Sign", {2, 3, 0}, {0.2f, 1.f, 0.2f});
  sign.addComponent<Rigidbody>();
  auto& hinge = sign.addComponent<HingeJoint>();
  // The sign is 1 tall and centred at y = 3, so this anchor is its top edge, at (2, 3.5, 0) in the
  // world.
  hinge.setAnchor({0, 0.5f, 0});
  // Turning about z lets the sideways push along x swing the sign in the x-y plane.
  hinge.setAxis({0, 0, 1});
  sign.getComponent<Rigidbody>()->addImpulse({1, 0, 0});
  world.stepSeconds(3.f);
  EXPECT_NEAR(lamp.transform().position().y, 3.f, 0.01f);
  // The sign swings about its top, which stays put.
  EXPECT_NEAR(glm::length(sign.transform().transformPoint({0, 0.5f, 0}) - vec3(2, 3.5f, 0)), 0.f, 0.02f);
  EXPECT_LT(sign.transform().position().y, 3.05f);
}

TEST_F(PhysicsTest, StaticTrianglesForTheNavigationBake) {
  box("Ground", {0, -0.5f, 0}, {10, 1, 10});
  box("Player Box", {3, 0.5f, 0}, {1, 1, 1}, kPlayerLayer);
  GameObject& crate = box("Crate", {-3, 0.5f, 0}, {1, 1, 1});
  crate.addComponent<Rigidbody>();
  GameObject& trig = box("Zone", {0, 1, 0}, {1, 1, 1});
  trig.getComponent<BoxCollider>()->setTrigger(true);
  GameObject& pillar = createObject("Pillar");
  pillar.addComponent<CapsuleCollider>().set(0.5f, 3, {0, 1.5f, 0});

  std::vector<vec3> verts;
  std::vector<int> idx;
  // Only the ground and the pillar should remain: the mask drops the player box, the crate has a
  // Rigidbody, and the zone is a trigger.
  physics::collectStaticTriangles(world.engine().activeScene(), ~layerMask({"Player"}), verts, idx);
  ASSERT_EQ(idx.size() % 3, 0u);
  // A box gives 12 triangles, 36 indices, so more than that means the capsule was turned into
  // triangles as well.
  ASSERT_GT(idx.size(), 12u * 3);
  // Every triangle faces away from the centre of its own shape.
  int up = 0;
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    const vec3 a = verts[static_cast<std::size_t>(idx[t])], b = verts[static_cast<std::size_t>(idx[t + 1])],
               c = verts[static_cast<std::size_t>(idx[t + 2])];
    const vec3 n = glm::cross(b - a, c - a);
    const vec3 mid = (a + b + c) / 3.f;
    // The first 36 indices are the ground box. The rest is the pillar, whose inner axis runs from
    // y = 0.5 to 2.5 (1.5 plus or minus half the height less the radius), so the nearest point on
    // that axis serves as its centre.
    const vec3 centre = t < 36 ? vec3(0, -0.5f, 0) : vec3(0, glm::clamp(mid.y, 0.5f, 2.5f), 0);
    // The cross product follows the winding, so a flipped triangle gives a negative value here.
    EXPECT_GT(glm::dot(n, mid - centre), 0.f) << "triangle " << t / 3;
    if (t < 36 && n.y > 0) ++up;
  }
  EXPECT_EQ(up, 2);   // the ground's top face
  for (vec3 v : verts) EXPECT_LT(v.x, 5.01f);   // nothing of the player box at x = 3..3.5 beyond the ground
}

TEST_F(PhysicsTest, DebugCollidersDescribeEveryShape) {
  box("Box", {1, 2, 3}, {2, 4, 6});
  GameObject& c = createObject("Capsule");
  c.addComponent<CapsuleCollider>().set(0.5f, 3, {0, 1.5f, 0});
  c.transform().setLocalScale({2, 1, 2});
  auto list = physics::debugColliders();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, ColliderKind::Box);
  // The box was made with full sizes 2, 4 and 6, and the description reports halves.
  EXPECT_EQ(list[0].halfExtents, vec3(1, 2, 3));
  EXPECT_EQ(list[0].position, vec3(1, 2, 3));
  EXPECT_EQ(list[1].kind, ColliderKind::Capsule);
  // The sideways scale of 2 doubles the radius from 0.5 to 1, while the scale of 1 along y leaves
  // the height at 3.
  EXPECT_FLOAT_EQ(list[1].radius, 1.f);
  EXPECT_FLOAT_EQ(list[1].height, 3.f);
  EXPECT_NEAR(list[1].position.y, 1.5f, 1e-5f);
  EXPECT_EQ(list[1].state, BodyState::Static);
}

TEST_F(PhysicsTest, ScenesAuthorCollidersBodiesAndJoints) {
  // Must come before loading, since the scene names its components by type strings such as
  // "eng.BoxCollider".
  registerPhysics(world.registry());
  auto doc = nlohmann::json::parse(R"({"format": 1, "name": "Physics Scene", "objects": [
    {"id": "floor", "name": "Floor", "layer": "Ground", "components": [
      {"type": "eng.MeshCollider", "fields": {"vertices": [[-5, 0, -5], [5, 0, -5], [5, 0, 5], [-5, 0, 5]],
                                              "indices": [0, 2, 1, 0, 3, 2], "submeshes": [0]}}]},
    {"id": "pelvis", "name": "Pelvis", "transform": {"position": [0, 2, 0]}, "components": [
      {"type": "eng.BoxCollider", "fields": {"size": [0.4, 0.3, 0.3]}},
      {"type": "eng.Rigidbody", "fields": {"mass": 5, "drag": 0.1}}]},
    {"id": "chest", "name": "Chest", "transform": {"position": [0, 2.5, 0]}, "components": [
      {"type": "eng.CapsuleCollider", "fields": {"radius": 0.15, "height": 0.6}},
      {"type": "eng.Rigidbody", "fields": {"mass": 5}},
      {"type": "eng.ConeTwistJoint", "fields": {"connectedBody": {"object": "pelvis"}, "anchor": [0, -0.25, 0],
                                                "axis": [0, 1, 0], "swingSpan1": 30}}]},
    {"id": "zone", "name": "Zone", "components": [
      {"type": "eng.SphereCollider", "fields": {"radius": -1, "isTrigger": true}},
      {"type": "eng.MeshCollider", "fields": {"vertices": [[0, 0, 0]], "indices": [0, 0, 7]}}]}]})");
  LoadReport report("physics_scene.json");
  ASSERT_TRUE(scenes::loadFromJson(doc, "Physics Scene", report));
  // The radius of -1 adds no error: it is brought up to 0, as checked below. One bad component
  // does not stop the rest of the scene from loading.
  EXPECT_EQ(report.errorCount(), 1u) << "the mesh with an index past its vertices";
  GameObject* chest = findObject("Chest");
  ASSERT_TRUE(chest);
  auto* joint = chest->getComponent<ConeTwistJoint>();
  ASSERT_TRUE(joint && joint->connectedBody());
  // The file refers to the body by the object id "pelvis", and loading turned that into a link to
  // the real component.
  EXPECT_EQ(&joint->connectedBody()->gameObject(), findObject("Pelvis"));
  EXPECT_FLOAT_EQ(joint->swingSpan1(), 30.f);
  EXPECT_FLOAT_EQ(findObject("Zone")->getComponent<SphereCollider>()->radius(), 0.f);
  EXPECT_TRUE(findObject("Zone")->getComponent<SphereCollider>()->isTrigger());
  EXPECT_FLOAT_EQ(findObject("Pelvis")->getComponent<Rigidbody>()->drag(), 0.1f);

  world.stepSeconds(3.f);
  EXPECT_TRUE(joint->isBuilt());
  EXPECT_LT(findObject("Pelvis")->transform().position().y, 0.5f);
  // The ray looks at the Ground layer only, so a fallen part lying in its path cannot be hit
  // instead.
  auto hit = physics::raycast({1, 3, 1}, {0, -1, 0}, 10, {layerMask({"Ground"})});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject(), findObject("Floor"));
  EXPECT_GE(hit->triangleIndex, 0);
}

TEST_F(PhysicsTest, MeshCollidersTakeTrianglesFromAnAsset) {
  auto a = std::make_unique<TriangleMeshAsset>();
  a->mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  a->mesh.indices = {0, 2, 1, 0, 3, 2};
  Asset* added = assets().add("tests/physics/quad", std::move(a));
  // Either result will do: the add succeeded, or an asset is already stored under this path. The
  // collider takes whatever findRaw returns.
  ASSERT_TRUE(added || assets().findRaw("tests/physics/quad"));
  GameObject& g = createObject("Quad");
  auto& mc = g.addComponent<MeshCollider>();
  mc.setMeshAsset(assets().findRaw("tests/physics/quad"));
  auto hit = physics::raycast({0.5f, 1, 0.5f}, {0, -1, 0}, 5);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &mc);
  // Set before the Rigidbody is added, so the shape is already convex when the object becomes
  // dynamic.
  mc.setConvex(true);
  g.addComponent<Rigidbody>();   // a convex mesh may be dynamic
  world.stepSeconds(0.5f);
  EXPECT_LT(g.transform().position().y, -0.5f);
  EXPECT_FALSE(world.log().contains("cannot be dynamic"));
}

// The event takes a plain function pointer, which cannot capture a local, so the count lives here.
int g_steppedCount = 0;
void countStep() { ++g_steppedCount; }

TEST_F(PhysicsTest, SteppedFollowsEveryFixedStep) {
  physics::stepped.subscribe(&countStep);
  g_steppedCount = 0;
  // 1/20 s holds three steps of 1/60 s, so the subscriber must run once per fixed step and not
  // once per frame.
  world.step(1.f / 20.f);   // three fixed steps in one frame
  // Unsubscribed before the check, so that worlds stepped by later tests no longer call countStep.
  physics::stepped.unsubscribe(&countStep);
  EXPECT_EQ(g_steppedCount, 3);
}

// Builds and drops several worlds in a row to show that nothing of one world's physics is carried
// into the next.
TEST(PhysicsLifetime, WorldsGoWithTheirEngineAndOnShutdown) {
  for (int i = 0; i < 3; ++i) {
    eng::testing::TestWorld w;
    installPhysics(w.engine());
    installPhysics(w.engine());   // a second install is harmless
    GameObject& g = createObject("Ball");
    g.addComponent<SphereCollider>();
    g.addComponent<Rigidbody>();
    w.stepFrames(5);
    EXPECT_TRUE(physics::installed());
    // Only the middle round shuts physics down by hand while its objects still exist. The
    // components survive and report that they are in no world, and the next round can install
    // again.
    if (i == 1) {
      shutdownPhysics();
      EXPECT_FALSE(physics::installed());
      EXPECT_FALSE(g.getComponent<Rigidbody>()->inWorld());
    }
  }
  // installPhysics is not called for this one, and the earlier shutdown does not affect it.
  eng::testing::TestWorld w;
  EXPECT_TRUE(physics::installed());   // every test world has its own
}

TEST_F(PhysicsTest, BulletObjectsMapBackToTheirColliders) {
  box("Wall", {0, 1, 0}, {1, 1, 1});
  GameObject& crate = box("Crate", {3, 1, 0}, {1, 1, 1});
  crate.addComponent<Rigidbody>();
  // No frame is stepped in this test, so the colliders are brought up to date by hand before
  // Bullet's own list is read.
  physics::syncTransforms();
  btDiscreteDynamicsWorld* bt = physics::bulletWorld();
  ASSERT_NE(bt, nullptr);
  std::vector<std::string> found;
  for (int i = 0; i < bt->getNumCollisionObjects(); ++i)
    if (Collider* c = physics::colliderOf(bt->getCollisionObjectArray()[i])) found.push_back(c->gameObject().name());
  // Sorted by name so that the check does not depend on the order in which Bullet keeps its
  // objects.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"Crate", "Wall"}));
  // A null object gives a null collider, so callers may pass on what Bullet hands them without
  // checking first.
  EXPECT_EQ(physics::colliderOf(nullptr), nullptr);
}

}  // namespace
