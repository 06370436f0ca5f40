// The ragdoll: switching bodies between animation and simulation, coming to rest, and launches.
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ragdoll.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

namespace holdout {
namespace {

// Builds a ragdoll of two bodies by hand. They start kinematic, as they are under animation, and
// without gravity, so their velocities come from what a test does to them.
class RagdollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::registerEngine(world.registry());
    registerGame(world.registry());
    eng::GameObject& root = eng::createObject("Zombie");
    root.transform().setPosition({0, 1, 0});
    ragdoll = &root.addComponent<VKLRagdoll>();
    for (int i = 0; i < 2; ++i) {
      eng::GameObject& part = eng::createObject(i == 0 ? "Pelvis" : "Head");
      part.transform().setParent(&root.transform());
      // The pelvis sits on the root, at height 1 in the world, and the head 0.8 above it.
      part.transform().setLocalPosition({0, static_cast<float>(i) * 0.8f, 0});
      eng::BoxCollider& box = part.addComponent<eng::BoxCollider>();
      box.setSize({0.3f, 0.3f, 0.3f});
      eng::Rigidbody& body = part.addComponent<eng::Rigidbody>();
      body.setMass(2);
      body.setUseGravity(false);
      body.setKinematic(true);
      bodies.push_back(&body);
      colliders.push_back(&box);
      ragdoll->ragdollController.rigidbodies.emplace_back(&body);
      ragdoll->ragdollController.colliders.emplace_back(&box);
    }
    // The pelvis is the body that Launch pushes and whose position GetCenterOfMass returns.
    ragdoll->ragdollController.centerOfMass = bodies[0];
  }

  eng::testing::TestWorld world;
  // The world owns the objects; this pointer and the lists below only refer to them.
  VKLRagdoll* ragdoll = nullptr;
  std::vector<eng::Rigidbody*> bodies;
  std::vector<eng::BoxCollider*> colliders;
};

TEST_F(RagdollTest, EnablingSimulatesAndSwitchesCollidersOnAndDisablingKeepsThem) {
  // One collider starts off, so the check after enabling proves that the ragdoll switches it on
  // and does not merely find it on.
  colliders[1]->setEnabled(false);
  EXPECT_FALSE(ragdoll->IsRagdollActive());
  ragdoll->EnableRagdoll();
  EXPECT_TRUE(ragdoll->IsRagdollActive());
  for (eng::Rigidbody* b : bodies) EXPECT_FALSE(b->isKinematic());
  for (eng::BoxCollider* c : colliders) EXPECT_TRUE(c->enabled());
  ragdoll->DisableRagdoll();
  EXPECT_FALSE(ragdoll->IsRagdollActive());
  for (eng::Rigidbody* b : bodies) EXPECT_TRUE(b->isKinematic());
  // Disabling is not the mirror of enabling: the bodies return to kinematic but the colliders stay
  // on, including the one that was off at the start.
  for (eng::BoxCollider* c : colliders) EXPECT_TRUE(c->enabled());
}

TEST_F(RagdollTest, StableUpToExactlyATenthOfAMetreASecond) {
  ragdoll->EnableRagdoll();
  struct Case {
    float speed;
    bool stable;
  };
  // The limit itself counts as stable: 0.1 passes and 0.1001 fails.
  for (const Case c : {Case{0, true}, Case{0.1f, true}, Case{0.1001f, false}, Case{3, false}}) {
    SCOPED_TRACE(c.speed);
    bodies[0]->setLinearVelocity({0, 0, 0});
    // Only the head moves while the centre body rests, so one moving part is enough to make the
    // whole ragdoll unstable. No step runs in between, so the speeds are read as they were set.
    bodies[1]->setLinearVelocity({0, -c.speed, 0});
    EXPECT_EQ(ragdoll->IsStable(), c.stable);
  }
  bodies[1]->setAngularVelocity({0, 4, 0});
  ragdoll->ResetVelocity();
  EXPECT_EQ(bodies[1]->linearVelocity(), eng::vec3(0.f));
  EXPECT_EQ(bodies[1]->angularVelocity(), eng::vec3(0.f));
  // A controller without bodies counts as stable, so waiting for it to come to rest ends at once.
  EXPECT_TRUE(RagdollController{}.IsStable());   // nothing to move
}

TEST_F(RagdollTest, LaunchPushesAwayFromThePointAndUpByHalfAgainTheForce) {
  // For the second case the root at (0, 1, 0) lies along +X from the point, so the push gives 4 /
  // 2 = 2 sideways and 1.5 x 4 / 2 = 3 up. The distance of 3 m does not weaken it.
  struct Case {
    eng::vec3 point;
    eng::vec3 velocity;   // of the 2 kg centre body after a launch of force 4
  };
  // From the root itself there is no direction: only the upward 1.5 x 4 / 2.
  for (const Case c : {Case{{0, 1, 0}, {0, 3, 0}}, Case{{-3, 1, 0}, {2, 3, 0}}}) {
    ragdoll->EnableRagdoll();
    // Clears the speed left by the previous case, which would otherwise add to this launch.
    ragdoll->ResetVelocity();
    ragdoll->Launch(c.point, 4, 99);
    EXPECT_NEAR(glm::distance(bodies[0]->linearVelocity(), c.velocity), 0.f, 1e-4f);
    // The launch acts on the centre body alone; the head gets no speed of its own.
    EXPECT_EQ(bodies[1]->linearVelocity(), eng::vec3(0.f));
  }
  world.stepFrames(30);
  // Without gravity nothing pulls the pelvis back, so it is still moving and has risen from its
  // starting height of 1.
  EXPECT_FALSE(ragdoll->IsStable());
  EXPECT_EQ(ragdoll->GetCenterOfMass(), bodies[0]->transform().position());
  EXPECT_GT(ragdoll->GetCenterOfMass().y, 1.5f);
}

TEST_F(RagdollTest, TheControllerLoadsFromTheTemplateFieldNames) {
  // One child serves as body, collider and centre. The component refers to it by id before the
  // child appears in the document, so references must be resolved after the objects exist.
  const nlohmann::json doc = nlohmann::json::parse(R"({"format": 1, "name": "Ragdoll", "objects": [
    {"id": "z", "name": "Zombie", "components": [{"type": "VKLRagdoll", "fields": {"ragdollController": {
        "rigidbodies": [{"object": "pelvis"}], "colliders": [{"object": "pelvis"}],
        "centerOfMass": {"object": "pelvis"}}}}],
     "children": [{"id": "pelvis", "name": "Pelvis", "transform": {"position": [0, 1, 0]}, "components": [
       {"type": "eng.BoxCollider", "fields": {}}, {"type": "eng.Rigidbody", "fields": {"isKinematic": true}}]}]}]})");
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromJson(doc, "Ragdoll", report), nullptr);
  EXPECT_FALSE(report.hasErrors());
  std::vector<VKLRagdoll*> found;
  eng::findAll(found);
  // The fixture's own ragdoll is in the world too, and the search order is not relied on, so the
  // loaded one is whichever is not the fixture's.
  VKLRagdoll* loaded = found[0] == ragdoll ? found[1] : found[0];
  ASSERT_EQ(loaded->ragdollController.rigidbodies.size(), 1u);
  ASSERT_NE(loaded->ragdollController.CenterOfMass(), nullptr);
  ASSERT_EQ(loaded->ragdollController.colliders.size(), 1u);
  EXPECT_NE(loaded->ragdollController.colliders[0].get(), nullptr);
  // The root has no transform of its own in the document, so the child's local position is also
  // its world position.
  EXPECT_EQ(loaded->GetCenterOfMass(), eng::vec3(0, 1, 0));
}

}  // namespace
}  // namespace holdout
