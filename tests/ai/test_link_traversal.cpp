// Off-mesh link crossings: the jump's arc, where a crossing ends, the teleport, a link straight up, and a
// crossing that death or de-init interrupts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "ai/link_traversal.hpp"
#include "ai/zombie_ai.hpp"
#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"
#include "engine/nav/nav.hpp"
#include "zombie_world.hpp"

namespace holdout::testing {
namespace {

constexpr float kDt = 1.f / 20.f;   // coarse frames: a jump's last step then ends well short of s = 1

float facingYaw(const eng::Transform& t) {
  const eng::vec3 f = t.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

float yawGap(float a, float b) {
  const float d = std::fmod(std::abs(a - b), 360.f);
  return std::min(d, 360.f - d);
}

TEST(LinkTraversalArc, HeightsAlongTheJump) {
  // From (0, 0, 0) down to (4, -2, 0) with an apex of 2 m above the straight line.
  struct Case {
    float s, x, y;
  };
  const Case cases[] = {{0.f, 0, 0}, {0.25f, 1, 1.f}, {0.5f, 2, 1.f}, {0.75f, 3, 0.f}, {1.f, 4, -2.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    const eng::vec3 p = VKLAILinkTraverser::ParabolaPoint({0, 0, 0}, {4, -2, 0}, 2.f, c.s);
    EXPECT_NEAR(p.x, c.x, 1e-5f);
    EXPECT_NEAR(p.y, c.y, 1e-5f);
    EXPECT_NEAR(p.z, 0.f, 1e-5f);
  }
  // At s = 0.5 the point is the midpoint raised by exactly the height, whatever the ends.
  const eng::vec3 mid = VKLAILinkTraverser::ParabolaPoint({1, 2, 3}, {5, 2, -1}, 1.5f, 0.5f);
  EXPECT_NEAR(glm::length(mid - eng::vec3(3, 3.5f, 1)), 0.f, 1e-5f);
}

class LinkTraversal : public ZombieWorld {
 protected:
  // A body with a traverser and nothing else (no zombie, no agent): the routine runs as the agent would.
  VKLAILinkTraverser& bareTraverser(eng::vec3 at, float yaw) {
    eng::GameObject& g = eng::createObject("Body");
    g.transform().setPosition(at);
    g.transform().setRotation(eng::angleAxisDeg(yaw, {0, 1, 0}));
    return g.addComponent<VKLAILinkTraverser>();
  }
  eng::GameObject& linkObject(TraversalType type) {
    eng::GameObject& g = eng::createObject("Link");
    g.addComponent<VKLAILinkTraversalConfig>().traversalType = type;
    return g;
  }
  // Runs the crossing to its end at 20 fps; calls `each` after every frame; returns the frames it took.
  int cross(VKLAILinkTraverser& t, eng::LinkCrossing c, const std::function<void(int)>& each = {}) {
    eng::TaskHandle h = eng::runTask(t.TraverseLink(c), t.gameObject());
    int frames = 0;
    while (!h.done() && frames < 400) {
      world.step(kDt);
      ++frames;
      if (each) each(frames);
    }
    EXPECT_TRUE(h.done());
    return frames;
  }
};

TEST_F(LinkTraversal, ArcEndsExactlyOnTheEndPointAndFacesItOrKeepsItsFacing) {
  struct Case {
    const char* name;
    eng::vec3 end;
    float startYaw, endYaw;
    float seconds;   // 0.5 s of turning (none when there is no way to face), 0.5 s of pause, 2 s of flight, 1 s of landing
  };
  // A link straight up (but for rounding) has no way to face: the body keeps its facing.
  const Case cases[] = {
      {"gap", {4, 0, 0}, 0.f, 90.f, 4.f},
      {"drop", {0, -2, -3}, 90.f, 180.f, 4.f},
      {"straight up", {1e-5f, 3, 0}, 0.f, 0.f, 3.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VKLAILinkTraverser& t = bareTraverser({0, 0, 0}, c.startYaw);
    float highest = -1e9f;
    const int frames = cross(t, {{0, 0, 0}, c.end, {}}, [&](int) { highest = std::max(highest, t.transform().position().y); });
    EXPECT_EQ(t.GetTraversalType(), TraversalType::Parabola);   // no configuration on the link
    EXPECT_EQ(t.transform().position(), c.end);
    EXPECT_LT(yawGap(facingYaw(t.transform()), c.endYaw), 0.5f);
    EXPECT_GT(highest, std::max(0.f, c.end.y) + 0.5f);   // it did jump
    EXPECT_NEAR(frames * kDt, c.seconds, 0.2f);
    eng::destroy(t.gameObject());
  }
}

TEST_F(LinkTraversal, TeleportMovesInOneFrameAfterTheDelay) {
  VKLAILinkTraverser& t = bareTraverser({1, 0, 1}, 30.f);
  eng::GameObject& link = linkObject(TraversalType::Teleport);
  int movedAt = -1;
  const int frames = cross(t, {{1, 0, 1}, {1, 2, 6}, eng::Ref<eng::GameObject>(&link)}, [&](int frame) {
    const eng::vec3 p = t.transform().position();
    if (movedAt < 0 && p != eng::vec3(1, 0, 1)) {
      movedAt = frame;
      EXPECT_EQ(p, eng::vec3(1, 2, 6));   // no step in between
    }
  });
  EXPECT_EQ(t.GetTraversalType(), TraversalType::Teleport);
  EXPECT_NEAR(movedAt * kDt, t.traverseDelay, kDt + 1e-4f);
  EXPECT_EQ(t.transform().position(), eng::vec3(1, 2, 6));
  EXPECT_NEAR(facingYaw(t.transform()), 30.f, 0.01f);   // a teleport does not turn
  EXPECT_NEAR(frames * kDt, t.traverseDelay + VKLAILinkTraverser::kLandSeconds, 0.15f);
}

// The arena's wall (x in -4..4 at z = 6) with a link through it: the zombie jumps it to reach the player.
class ZombieLinkTraversal : public LinkTraversal {
 protected:
  void SetUp() override {
    LinkTraversal::SetUp();
    ASSERT_NE(loadArena({0, 0.05f, 12}), nullptr);
    eng::GameObject& a = eng::createObject("Link Start");
    a.transform().setPosition({0, 0, 5});
    eng::GameObject& b = eng::createObject("Link End");
    b.transform().setPosition({0, 0, 7});
    eng::GameObject& l = eng::createObject("Link");
    l.setActive(false);   // the ends are set before the link wakes, as a scene file would
    link = &l.addComponent<eng::NavLink>();
    link->start = eng::Ref<eng::Transform>(&a.transform());
    link->end = eng::Ref<eng::Transform>(&b.transform());
    l.setActive(true);
    world.step(kDt);
  }
  VKLZombieAI& jumper() {
    VKLZombieAI& z = spawnZombie({0, 0, 2});
    // A zombie back from the pool already has its traverser.
    if (!z.gameObject().getComponent<VKLAILinkTraverser>()) z.gameObject().addComponent<VKLAILinkTraverser>();
    if (eng::Animator* a = z.GetAnimator()) {
      a->trace().clear();
      a->setTracing(true);
    }
    return z;
  }
  eng::NavLink* link = nullptr;
};

TEST_F(ZombieLinkTraversal, ZombieCrossesTheLinkByItsConfigurationLandsOnItsEndAndCarriesOn) {
  struct Case {
    TraversalType type;
    int jumps;   // a teleport plays only "Land"
  };
  for (const Case c : {Case{TraversalType::Parabola, 1}, Case{TraversalType::Teleport, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    eng::GameObject& l = link->gameObject();
    auto* config = l.getComponent<VKLAILinkTraversalConfig>();
    if (!config) config = &l.addComponent<VKLAILinkTraversalConfig>();
    config->traversalType = c.type;
    VKLZombieAI& z = jumper();
    eng::NavAgent* nav = z.AStarAI();
    ASSERT_NE(nav, nullptr);
    bool crossed = false, checkedLanding = false;
    for (int i = 0; i < 400 && !(crossed && z.transform().position().z > 9); ++i) {
      const bool wasCrossing = nav->isCrossingLink();
      world.step(kDt);
      if (nav->isCrossingLink()) crossed = true;
      if (wasCrossing && !nav->isCrossingLink() && !checkedLanding) {
        checkedLanding = true;
        // On the floor at the end (the crowd may already have taken its first step from it).
        const eng::vec3 p = z.transform().position();
        EXPECT_NEAR(glm::length(eng::vec2(p.x, p.z - 7)), 0.f, 0.3f);
        const std::optional<eng::vec3> onMesh = eng::NavMesh::active()->nearestPoint(p);
        ASSERT_TRUE(onMesh.has_value());
        EXPECT_NEAR(p.y, onMesh->y, 0.05f);
        EXPECT_TRUE(nav->isOnNavMesh());
      }
    }
    EXPECT_TRUE(crossed);
    EXPECT_TRUE(checkedLanding);
    EXPECT_GT(z.transform().position().z, 9.f) << "the zombie did not carry on along its path";
    ASSERT_NE(z.GetAnimator(), nullptr);
    const eng::AnimatorTrace& trace = z.GetAnimator()->trace();
    EXPECT_EQ(trace.count(eng::AnimatorTrace::Kind::SetTrigger, "Jump"), c.jumps);
    EXPECT_EQ(trace.count(eng::AnimatorTrace::Kind::SetTrigger, "Land"), 1);
    eng::pool::despawn(z.gameObject());
    world.step(kDt);
  }
}

TEST_F(ZombieLinkTraversal, InterruptedCrossingLeavesTheBodyWhereItIsAndHeld) {
  struct Case {
    const char* name;
    std::function<void(VKLZombieAI&)> interrupt;
  };
  const Case cases[] = {{"de-init", [](VKLZombieAI& z) { z.DeInit(); }},
                        {"disabled", [](VKLZombieAI& z) { z.setEnabled(false); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VKLZombieAI& z = jumper();
    eng::NavAgent* nav = z.AStarAI();
    ASSERT_NE(nav, nullptr);
    // Mid-arc: up in the air over the wall.
    bool midArc = false;
    for (int i = 0; i < 400 && !midArc; ++i) {
      world.step(kDt);
      midArc = nav->isCrossingLink() && z.transform().position().y > 1.f;
    }
    ASSERT_TRUE(midArc);
    c.interrupt(z);
    world.step(kDt);
    const eng::vec3 stoppedAt = z.transform().position();
    world.stepFrames(60, kDt);
    EXPECT_FALSE(nav->isCrossingLink());
    EXPECT_FALSE(nav->canMove());
    EXPECT_EQ(z.transform().position(), stoppedAt);
    eng::pool::despawn(z.gameObject());
    world.step(kDt);
  }
}

}  // namespace
}  // namespace holdout::testing
