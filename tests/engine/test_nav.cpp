// Navigation on real Recast/Detour, over levels built from boxes: paths, avoidance, links, blockers,
// warps, holding, the bake cache and the scene bake.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// runUntil turns its time limit into a step count with this, so a limit of 12 s comes to about 720
// frames.
constexpr float kDt = 1.f / 60.f;

// A triangle soup made of axis-aligned boxes, the way the physics hands over static colliders.
struct Soup {
  // Each three indices make one triangle. All boxes of a level share these two arrays, so the
  // indices run over the whole soup and not per box.
  std::vector<vec3> verts;
  std::vector<int> indices;
  // Appends one box and returns the soup, so that calls chain. lo has to be the smaller corner on
  // each axis: swapping the two on one axis mirrors the box and turns its triangles inside out.
  Soup& box(vec3 lo, vec3 hi) {
    const int base = static_cast<int>(verts.size());
    // The bits of i choose the corner: bit 0 picks x, bit 1 y, bit 2 z. Corner 5 is binary 101,
    // which gives (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i) verts.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    // Two triangles per side, numbered by the corner bits above. The order within a triangle
    // matters: the top side, {2, 6, 3} and {3, 6, 7}, has its normal pointing up, and Recast
    // judges walkable slope from that normal. Reversed, the floor would not count as floor.
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    // Shifts the corner numbers past the vertices already present; the second box of a level
    // starts at base 8.
    for (auto& f : faces)
      for (int k : f) indices.push_back(base + k);
    return *this;
  }
  // A square slab with its top at y = 0, so test positions with y = 0 lie on the surface. half is
  // half the side: 10 gives a floor of 20 by 20 m.
  Soup& floor(float half) { return box({-half, -0.2f, -half}, {half, 0.f, half}); }
};

// Leaves height out, because the mesh surface may lie a little above or below the y = 0 of the
// goals.
float flatDistance(vec3 a, vec3 b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

// A game-side crossing: slides the body from one end of the link to the other over `frames` frames.
struct Jumper : Component {
  int calls = 0;
  // Has to be at least 1 for the body to move. The default of 30 takes half a second at kDt.
  int framesToCross = 30;
  bool finished = false;
  // Kept so that a test can check which link was crossed and in which direction after the task has
  // ended.
  LinkCrossing last;
  // The crossing is taken by value because the coroutine goes on using it after each suspension,
  // when the caller's argument may be gone.
  Task cross(LinkCrossing c) {
    ++calls;
    last = c;
    // Counting from 1 makes the first frame move the body already and the last one land on c.end.
    // A 5 m link in 30 frames moves about 0.167 m per frame.
    for (int i = 1; i <= framesToCross; ++i) {
      transform().setPosition(c.start + (c.end - c.start) * (static_cast<float>(i) / static_cast<float>(framesToCross)));
      co_await nextFrame();
    }
    // Reached only after the last frame's suspension, so a crossing that is cancelled on the way
    // leaves this false.
    finished = true;
  }
};

// Fixture that installs navigation on a fresh world before each test and shuts it down afterwards.
// The world is a member, so it is still alive while TearDown runs. The helpers place objects;
// runUntil drives the frames.
class Nav : public ::testing::Test {
 protected:
  void SetUp() override { installNavigation(world.engine()); }
  void TearDown() override { shutdownNavigation(); }

  // The position is set before the component is added, so the agent never wakes at the origin and
  // then has to be moved.
  NavAgent& agentAt(vec3 pos, const char* name = "Agent") {
    GameObject& g = createObject(name);
    g.transform().setPosition(pos);
    return g.addComponent<NavAgent>();
  }
  GameObject& point(vec3 pos) {
    GameObject& g = createObject("Point");
    g.transform().setPosition(pos);
    return g;
  }
  // Makes a link between two new point objects. Destroying the link's object leaves those two in
  // the world until the test ends, which does no harm as they carry only a transform.
  NavLink& linkBetween(vec3 a, vec3 b) {
    GameObject& g = createObject("Link");
    // Fill the fields before the component wakes, as a scene file would.
    g.setActive(false);
    NavLink& l = g.addComponent<NavLink>();
    l.start = Ref<Transform>(&point(a).transform());
    l.end = Ref<Transform>(&point(b).transform());
    g.setActive(true);
    return l;
  }
  // Steps frames until `done` holds or `seconds` pass; calls `each` after every frame.
  bool runUntil(const std::function<bool()>& done, float seconds, const std::function<void()>& each = {}) {
    // Rounds down, so a limit shorter than one frame steps nothing and returns false.
    const int n = static_cast<int>(seconds / kDt);
    for (int i = 0; i < n; ++i) {
      // The step comes first, then each, then done. The callback therefore also sees the frame of
      // arrival, and a condition that holds beforehand still costs one frame.
      world.step(kDt);
      if (each) each();
      if (done()) return true;
    }
    return false;
  }

  // One world serves the whole test. Tests that loop over cases destroy their objects at the end
  // of each pass so that the next one does not meet them.
  eng::testing::TestWorld world;
};

// Two platforms with a 3 m gap between them along x; links jump it.
Soup gapLevel() {
  Soup s;
  // The bake draws the walkable edge back from x = -1.5 by the agent radius. The tests put link
  // ends at x = -2.5 and 2.5, a metre inside the edges, so that they still lie on the mesh.
  s.box({-10, -0.2f, -4}, {-1.5f, 0, 4});
  s.box({1.5f, -0.2f, -4}, {10, 0, 4});
  return s;
}

// Two rooms split by a thin wall along x = 0, with a 2 m window at z in [-1, 1].
Soup windowLevel() {
  Soup s;
  s.floor(10);
  // The wall pieces leave z from -1 to 1 open. With an agent radius of 0.4 m taken off each side,
  // about 1.2 m of that remains walkable.
  s.box({-0.2f, 0, -10}, {0.2f, 2, -1});
  s.box({-0.2f, 0, 1}, {0.2f, 2, 10});
  return s;
}

TEST_F(Nav, AgentPathsAroundAnObstacle) {
  Soup s;
  s.floor(10).box({-5, 0, -0.3f}, {5, 2, 0.3f});
  NavMesh* mesh = NavMesh::build(s.verts, s.indices);
  ASSERT_NE(mesh, nullptr);
  // A successful build both returns the mesh and makes it the active one.
  EXPECT_EQ(NavMesh::active(), mesh);
  EXPECT_GT(mesh->polygonCount(), 0);
  // The wall has no floor: the nearest point to its middle is beside it, at floor height.
  const auto inWall = mesh->nearestPoint({0, 1, 0});
  ASSERT_TRUE(inWall);
  // Half the wall's thickness plus the agent radius of 0.4 m, less 0.01 m of tolerance.
  EXPECT_GE(std::abs(inWall->z), 0.3f + 0.39f);
  EXPECT_NEAR(inWall->y, 0.f, 0.15f);

  NavAgent& a = agentAt({0, 0, -5});
  const vec3 goal{0, 0, 5};
  ASSERT_TRUE(a.setDestination(goal));
  EXPECT_TRUE(a.hasPath());
  world.stepFrames(3, kDt);
  // Round the bare wall end at x = 5 the route is about 6.9 + 0.6 + 6.9 = 14.4 m, so 12 leaves
  // room for the frames already walked.
  EXPECT_GT(a.remainingDistance(), 12.f);   // the straight line is 10 m; around the wall is longer
  bool enteredWall = false;
  const bool arrived = runUntil([&] { return flatDistance(a.transform().position(), goal) < 0.3f; }, 12.f, [&] {
    const vec3 p = a.transform().position();
    // Sticky: one frame inside the wall's footprint is enough to fail the test. It looks at the
    // agent's centre, not at its full width.
    enteredWall = enteredWall || (std::abs(p.x) < 5.f && std::abs(p.z) < 0.3f);
  });
  EXPECT_TRUE(arrived) << "stopped at " << a.transform().position().x << ", " << a.transform().position().z;
  EXPECT_FALSE(enteredWall);
  EXPECT_LT(a.remainingDistance(), 0.35f);
}

// Runs the same head-on meeting twice. The pass without avoidance is the control: it shows that
// the two really would collide on these paths, so the distance kept in the other pass comes from
// avoidance.
TEST_F(Nav, AgentsHeadingAtEachOtherAvoidEachOtherOnlyWithAvoidance) {
  Soup s;
  s.floor(10);
  ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
  for (bool avoidance : {true, false}) {
    SCOPED_TRACE(avoidance ? "avoidance on" : "avoidance off");
    NavAgent& a = agentAt({-6, 0, 0}, "A");
    NavAgent& b = agentAt({6, 0, 0}, "B");
    a.setAvoidance(avoidance);
    b.setAvoidance(avoidance);
    ASSERT_TRUE(a.setDestination({6, 0, 0}));
    ASSERT_TRUE(b.setDestination({-6, 0, 0}));
    // Larger than any distance possible on the 20 m floor, so the first frame replaces it.
    float closest = 100;
    runUntil([&] { return flatDistance(a.transform().position(), {6, 0, 0}) < 0.5f &&
                          flatDistance(b.transform().position(), {-6, 0, 0}) < 0.5f; },
             15.f, [&] { closest = std::min(closest, flatDistance(a.transform().position(), b.transform().position())); });
    EXPECT_LT(flatDistance(a.transform().position(), {6, 0, 0}), 0.5f);
    EXPECT_LT(flatDistance(b.transform().position(), {-6, 0, 0}), 0.5f);
    if (avoidance) {
      // With both radii at 0.4 m this asks for 0.7 m between the centres: touching distance less
      // 0.1 m of tolerance.
      EXPECT_GE(closest, a.radius + b.radius - 0.1f);
    } else {
      // The distance is sampled once a frame. At 3.5 m/s each they close about 0.12 m per frame,
      // so a sample well under 0.3 m is sure to turn up when they meet.
      EXPECT_LT(closest, 0.3f);   // they walk straight through each other
    }
    destroy(a.gameObject());
    destroy(b.gameObject());
    world.step(kDt);
  }
}

TEST_F(Nav, AgentCrossesALinkThroughTheHandlerOrInAStraightLine) {
  const Soup s = gapLevel();
  for (bool withHandler : {true, false}) {
    SCOPED_TRACE(withHandler ? "handler" : "no handler");
    // The link exists before the build here, so the bake finds it. It counts as one link although
    // it can be crossed both ways.
    NavLink& link = linkBetween({-2.5f, 0, 0}, {2.5f, 0, 0});
    ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
    EXPECT_EQ(NavMesh::active()->offMeshLinkCount(), 1);
    EXPECT_TRUE(link.isOpen());
    NavAgent& a = agentAt({-8, 0, 0});
    Jumper& j = a.gameObject().addComponent<Jumper>();
    // The lambda keeps a reference to the Jumper, which sits on the agent's own object. Without a
    // handler the Jumper is still there, and its call count must stay at 0.
    if (withHandler) a.setLinkHandler([&j](LinkCrossing c) { return j.cross(c); });
    ASSERT_TRUE(a.setDestination({8, 0, 0}));

    // expected is where the body should be on the next frame if the handler alone moves it. A zero
    // vector is taken as no prediction yet.
    bool sawCrossing = false, crowdMovedDuringCrossing = false;
    vec3 expected{0.f};
    const bool arrived = runUntil([&] { return flatDistance(a.transform().position(), {8, 0, 0}) < 0.3f; }, 15.f, [&] {
      if (!a.isCrossingLink()) return;
      sawCrossing = true;
      if (withHandler && j.calls == 1 && !j.finished) {
        // Mid-crossing the handler alone moves the body.
        const vec3 p = a.transform().position();
        crowdMovedDuringCrossing = crowdMovedDuringCrossing || (expected != vec3(0.f) && glm::length(p - expected) > 1e-4f);
        // The same step the Jumper takes, 5 m / 30. If the crowd walked the body as well, it could
        // add up to 3.5 / 60 = 0.058 m in a frame, far above the 1e-4 tolerance.
        const vec3 step = (j.last.end - j.last.start) / static_cast<float>(j.framesToCross);
        expected = p + step;
        EXPECT_EQ(a.velocity(), vec3(0.f));
      }
    });
    EXPECT_TRUE(arrived) << "stopped at x = " << a.transform().position().x;
    EXPECT_TRUE(sawCrossing);
    if (withHandler) {
      EXPECT_EQ(j.calls, 1);
      EXPECT_TRUE(j.finished);
      EXPECT_FALSE(crowdMovedDuringCrossing);
      EXPECT_EQ(j.last.link.get(), &link.gameObject());
      // The tight tolerance demands the placed points themselves as the ends, not points shifted
      // on the mesh.
      EXPECT_NEAR(glm::length(j.last.start - vec3(-2.5f, 0, 0)), 0.f, 1e-4f);
      EXPECT_NEAR(glm::length(j.last.end - vec3(2.5f, 0, 0)), 0.f, 1e-4f);
    } else {
      EXPECT_EQ(j.calls, 0);
    }
    destroy(a.gameObject());
    destroy(link.gameObject());
    world.step(kDt);
  }
}

// The agent starts on the far side, so the handler must receive the ends swapped: start at the
// link's end point and end at its start point. The second half makes the link one-way and expects
// the same trip to fail.
TEST_F(Nav, AgentCrossesALinkBackwardsWhenBidirectional) {
  const Soup s = gapLevel();
  NavLink& link = linkBetween({-2.5f, 0, 0}, {2.5f, 0, 0});
  ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
  NavAgent& a = agentAt({8, 0, 0});
  Jumper& j = a.gameObject().addComponent<Jumper>();
  a.setLinkHandler([&j](LinkCrossing c) { return j.cross(c); });
  ASSERT_TRUE(a.setDestination({-8, 0, 0}));
  EXPECT_TRUE(runUntil([&] { return flatDistance(a.transform().position(), {-8, 0, 0}) < 0.3f; }, 15.f));
  EXPECT_EQ(j.calls, 1);
  EXPECT_NEAR(j.last.start.x, 2.5f, 1e-4f);
  EXPECT_NEAR(j.last.end.x, -2.5f, 1e-4f);

  // One way only: the way back is gone.
  link.bidirectional = false;
  // The flag changes on a live link, so the link is switched off and on and the mesh built again
  // before the next path is asked for.
  link.setEnabled(false);
  link.setEnabled(true);
  destroy(a.gameObject());
  // Created before the rebuild, so this agent also has to be carried over from the old mesh to the
  // new one.
  NavAgent& b = agentAt({8, 0, 0}, "B");
  ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
  ASSERT_TRUE(b.setDestination({-8, 0, 0}));
  world.stepSeconds(6.f);
  // Still on the far platform, whose edge is at x = 1.5. An unreachable goal is not refused:
  // setDestination returns true and the path is marked as partial.
  EXPECT_GT(b.transform().position().x, 1.5f);
  EXPECT_TRUE(b.pathPartial());
}

TEST_F(Nav, CancellingACrossingPutsTheAgentBackAtItsTransform) {
  const Soup s = gapLevel();
  linkBetween({-2.5f, 0, 0}, {2.5f, 0, 0});
  ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
  NavAgent& a = agentAt({-6, 0, 0});
  Jumper& j = a.gameObject().addComponent<Jumper>();
  // Ten seconds for 5 m, about 0.008 m per frame. After the ten frames below the body has moved
  // less than 0.1 m along the link and is still above the near platform, where the agent can
  // rejoin the mesh.
  j.framesToCross = 600;
  a.setLinkHandler([&j](LinkCrossing c) { return j.cross(c); });
  ASSERT_TRUE(a.setDestination({8, 0, 0}));
  ASSERT_TRUE(runUntil([&] { return j.calls == 1; }, 10.f));
  world.stepFrames(10, kDt);
  // Disabling the agent mid-crossing ends the task at its next suspension.
  a.setEnabled(false);
  world.stepFrames(5, kDt);
  EXPECT_FALSE(j.finished);
  EXPECT_FALSE(a.isCrossingLink());
  const vec3 stoppedAt = a.transform().position();
  world.stepFrames(30, kDt);
  // Compared exactly: neither the cancelled task nor the crowd may move the body at all.
  EXPECT_EQ(a.transform().position(), stoppedAt);
  // Back in the crowd at its transform (still on the near platform), it walks again when told to.
  a.setEnabled(true);
  // The second trip goes without the handler, so a call count still at 1 at the end shows that the
  // old crossing was not started again.
  a.clearLinkHandler();
  ASSERT_TRUE(a.setDestination({8, 0, 0}));
  EXPECT_TRUE(runUntil([&] { return flatDistance(a.transform().position(), {8, 0, 0}) < 0.3f; }, 15.f));
  EXPECT_EQ(j.calls, 1);
}

TEST_F(Nav, SwitchedOffLinkMakesTheAgentRerouteOrStop) {
  const Soup s = gapLevel();
  struct Case {
    const char* name;
    bool secondLink;
    bool deactivateObject;   // else setEnabled(false) on the component
  };
  // The two cases also cover both ways to close a link: disabling the component and deactivating
  // its object.
  for (const Case& c : {Case{"reroutes through the other link", true, false}, Case{"stops at the edge", false, true}}) {
    SCOPED_TRACE(c.name);
    NavLink& south = linkBetween({-2.5f, 0, -2}, {2.5f, 0, -2});
    // The agent starts and ends at z = -2, in line with the south link, so the north one at z =
    // 2.5 is a detour it takes only when the south link is shut.
    NavLink* north = c.secondLink ? &linkBetween({-2.5f, 0, 2.5f}, {2.5f, 0, 2.5f}) : nullptr;
    ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
    NavAgent& a = agentAt({-8, 0, -2});
    Jumper& j = a.gameObject().addComponent<Jumper>();
    a.setLinkHandler([&j](LinkCrossing x) { return j.cross(x); });
    ASSERT_TRUE(a.setDestination({8, 0, -2}));
    // At 3.5 m/s the agent covers at most 3.5 m, from x = -8 to -4.5, and the link starts at -2.5.
    // The link is thus closed while the agent is on its way but has not begun to cross.
    world.stepSeconds(1.f);
    ASSERT_EQ(j.calls, 0);
    if (c.deactivateObject) south.gameObject().setActive(false);
    else south.setEnabled(false);
    EXPECT_FALSE(south.isOpen());

    const bool arrived = runUntil([&] { return flatDistance(a.transform().position(), {8, 0, -2}) < 0.3f; }, 15.f);
    if (c.secondLink) {
      EXPECT_TRUE(arrived);
      EXPECT_EQ(j.calls, 1);
      EXPECT_EQ(j.last.link.get(), &north->gameObject());
    } else {
      EXPECT_FALSE(arrived);
      EXPECT_EQ(j.calls, 0);
      const vec3 p = a.transform().position();
      EXPECT_LT(p.x, -1.5f);
      EXPECT_GT(p.x, -4.f);   // it went as far as it could
      EXPECT_TRUE(a.pathPartial());
      EXPECT_LT(glm::length(a.velocity()), 0.05f);
      // Switched on again, the link takes it across.
      south.gameObject().setActive(true);
      EXPECT_TRUE(runUntil([&] { return flatDistance(a.transform().position(), {8, 0, -2}) < 0.3f; }, 15.f));
      EXPECT_EQ(j.calls, 1);
    }
    destroy(a.gameObject());
    destroy(south.gameObject());
    if (north) destroy(north->gameObject());
    world.step(kDt);
  }
}

// Covers a blocker that is there during the bake and one that is added to a finished mesh. Both
// must close the window and open it again, but only the first can have the polygons cut to its
// outline.
TEST_F(Nav, BlockerClosesAWindowWhileLive) {
  const Soup s = windowLevel();
  for (bool carved : {true, false}) {
    SCOPED_TRACE(carved ? "baked with the blocker" : "blocker added after the bake");
    auto makeBlocker = [&]() -> NavBlocker& {
      GameObject& g = createObject("Barricade");
      g.transform().setPosition({0, 1, 0});
      g.setActive(false);
      NavBlocker& b = g.addComponent<NavBlocker>();
      // Centred on (0, 1, 0), this covers z from -1.2 to 1.2, which is the 2 m window and 0.2 m of
      // wall on each side.
      b.size = {1, 2, 2.4f};
      g.setActive(true);
      return b;
    };
    NavBlocker* blocker = carved ? &makeBlocker() : nullptr;
    ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
    // The order relative to the build is the whole difference between the two cases.
    if (!blocker) blocker = &makeBlocker();
    NavAgent& a = agentAt({-5, 0, 0});
    ASSERT_TRUE(a.setDestination({5, 0, 0}));
    // Enough time for 28 m at 3.5 m/s, while the goal is 10 m away, so an agent still on the near
    // side was stopped and not merely slow.
    world.stepSeconds(8.f);
    EXPECT_LT(a.transform().position().x, -0.2f) << "got through the window";
    EXPECT_GT(blocker->closedPolygonCount(), 0);
    EXPECT_TRUE(a.pathPartial());

    int closed = 0;
    bool tight = true;
    for (const nav::DebugPolygon& p : nav::debugPolygons()) {
      if (p.open || p.offMeshLink) continue;
      ++closed;
      // The box reaches 0.5 m in x and 1.2 m in z from its centre. The limits add 0.2 and 0.25 m,
      // about one 0.2 m cell, for the rounding of the bake.
      for (vec3 v : p.verts) tight = tight && std::abs(v.x) <= 0.7f && std::abs(v.z) <= 1.45f;
    }
    // There is a single blocker, so the closed polygons in the debug view must be exactly the ones
    // it reports.
    EXPECT_EQ(closed, blocker->closedPolygonCount());
    if (carved) {
      EXPECT_TRUE(tight) << "a baked blocker closes only its own box";
    }

    // The barricade is torn down: the window opens.
    blocker->gameObject().setActive(false);
    // As with a reopened link, the agent goes on to its old goal without a new setDestination.
    EXPECT_TRUE(runUntil([&] { return flatDistance(a.transform().position(), {5, 0, 0}) < 0.3f; }, 10.f));
    for (const nav::DebugPolygon& p : nav::debugPolygons()) EXPECT_TRUE(p.open);
    destroy(a.gameObject());
    destroy(blocker->gameObject());
    world.step(kDt);
  }
}

TEST_F(Nav, WarpMovesToTheMeshOrNowhere) {
  Soup s;
  s.floor(10);
  NavAgent& early = agentAt({1, 0, 1}, "Early");
  EXPECT_FALSE(early.warp({0, 0, 0}));   // no mesh yet
  EXPECT_FALSE(early.isOnNavMesh());
  ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
  EXPECT_TRUE(early.isOnNavMesh());   // agents waiting for a mesh join it

  NavAgent& a = agentAt({-5, 0, 0});
  ASSERT_TRUE(a.setDestination({5, 0, 5}));
  world.stepSeconds(0.5f);
  const vec3 before = a.transform().position();
  // One target is too far to the side and the other too far above the floor. A refused warp must
  // leave the transform exactly as it was.
  EXPECT_FALSE(a.warp({100, 0, 100}));
  EXPECT_FALSE(a.warp({0, 50, 0}));
  EXPECT_EQ(a.transform().position(), before);

  EXPECT_TRUE(a.warp({3, 1.5f, -3}));
  EXPECT_NEAR(a.transform().position().x, 3.f, 1e-3f);
  EXPECT_NEAR(a.transform().position().y, 0.f, 0.15f);   // dropped onto the floor
  EXPECT_NEAR(a.transform().position().z, -3.f, 1e-3f);
  // The errand survives the warp, unless told otherwise.
  EXPECT_TRUE(runUntil([&] { return flatDistance(a.transform().position(), {5, 0, 5}) < 0.3f; }, 8.f));
  // The true drops the destination, so the agent has to stay where it lands.
  EXPECT_TRUE(a.warp({-5, 0, -5}, true));
  EXPECT_FALSE(a.hasPath());
  world.stepSeconds(1.f);
  EXPECT_LT(flatDistance(a.transform().position(), {-5, 0, -5}), 0.05f);
}

TEST_F(Nav, HeldAgentKeepsItsPathAndFollowsTheGame) {
  Soup s;
  s.floor(10);
  ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
  NavAgent& a = agentAt({-6, 0, 0});
  ASSERT_TRUE(a.setDestination({6, 0, 0}));
  world.stepSeconds(1.f);
  a.setCanMove(false);
  EXPECT_FALSE(a.canMove());
  EXPECT_TRUE(a.hasPath());
  EXPECT_EQ(a.velocity(), vec3(0.f));
  // Root motion moves the body sideways while the agent is held; navigation leaves it alone.
  for (int i = 0; i < 60; ++i) {
    // Sixty frames of 3 / 60 m add up to 3 m in z, starting from the straight path along z = 0.
    a.transform().setPosition(a.transform().position() + vec3(0, 0, 3.f * kDt));
    world.step(kDt);
  }
  const vec3 held = a.transform().position();
  EXPECT_NEAR(held.z, 3.f, 0.01f);
  world.stepSeconds(0.5f);
  EXPECT_EQ(a.transform().position(), held);
  // A paused game freezes the crowd.
  a.setCanMove(true);
  // The frames go on, but no game time passes. The scale has to go back to 1 before the last walk,
  // or the agent would not move.
  time::setScale(0);
  world.stepSeconds(0.5f);
  EXPECT_LT(flatDistance(a.transform().position(), held), 0.01f);
  time::setScale(1);
  // No destination was set since the start, so arriving shows that the path outlived the hold, the
  // sideways shift and the pause.
  EXPECT_TRUE(runUntil([&] { return flatDistance(a.transform().position(), {6, 0, 0}) < 0.3f; }, 8.f));
}

TEST_F(Nav, StoppingDistanceAndDisabling) {
  Soup s;
  s.floor(10);
  ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
  NavAgent& a = agentAt({-6, 0, 0});
  a.setStoppingDistance(2.f);
  ASSERT_TRUE(a.setDestination({6, 0, 0}));
  world.stepSeconds(8.f);
  const float d = flatDistance(a.transform().position(), {6, 0, 0});
  // The agent halts about 2 m short of the goal and still counts as having a path, so hasPath
  // alone does not tell that it is moving.
  EXPECT_GT(d, 1.5f);
  EXPECT_LT(d, 2.3f);
  EXPECT_TRUE(a.hasPath());
  EXPECT_LT(glm::length(a.velocity()), 0.05f);
  // A forward x above 0.9 means the agent faces within about 26 degrees of the walking direction.
  EXPECT_GT(a.transform().forward().x, 0.9f);   // the heading followed the velocity

  // Disabled, it leaves the crowd and the debug view, and forgets its errand.
  EXPECT_EQ(nav::debugAgents().size(), 1u);
  a.setEnabled(false);
  EXPECT_TRUE(nav::debugAgents().empty());
  EXPECT_FALSE(a.hasPath());
  EXPECT_FALSE(a.setDestination({0, 0, 0}));
  a.setEnabled(true);
  ASSERT_TRUE(a.setDestination({-6, 0, 3}));
  world.step(kDt);
  const std::vector<nav::DebugAgent> agents = nav::debugAgents();
  ASSERT_EQ(agents.size(), 1u);
  EXPECT_TRUE(agents[0].inCrowd);
  EXPECT_EQ(agents[0].object.get(), &a.gameObject());
  ASSERT_GE(agents[0].path.size(), 2u);
  EXPECT_LT(flatDistance(agents[0].path.back(), {-6, 0, 3}), 0.05f);

  // Bad input is refused with a line, never a crash.
  EXPECT_FALSE(a.setDestination({std::nanf(""), 0, 0}));
  a.setMaxSpeed(-1);
  // The refused value leaves the default speed in place.
  EXPECT_EQ(a.maxSpeed(), 3.5f);
  EXPECT_FALSE(a.setDestination({200, 0, 0}));   // no mesh near it
  // After the refused requests the earlier errand to (-6, 0, 3) is gone as well; the agent does
  // not go on walking to it.
  EXPECT_FALSE(a.hasPath());
  EXPECT_TRUE(world.log().contains(log::Level::Warning, "setMaxSpeed"));
}

// Adds a private cache folder to the navigation fixture, so that tests can count and damage the
// files a bake writes.
class NavCache : public Nav {
 protected:
  void SetUp() override {
    Nav::SetUp();
    // The process id and test name keep test runs in parallel out of each other's folder. Process
    // ids are reused, so leftovers under the same name are removed first.
    folder = fs::temp_directory_path() / ("holdout-navcache-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    nav::setCacheFolder(folder);
    // Reset for each test, so that the exact counts below do not include bakes done by earlier
    // ones.
    nav::resetBakeStats();
  }
  void TearDown() override {
    fs::remove_all(folder);
    Nav::TearDown();
  }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    // A folder that does not exist yet counts as empty; iterating over it would throw.
    if (fs::exists(folder))
      for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
    return out;
  }
  fs::path folder;
};

TEST_F(NavCache, SecondBakeOfTheSameGeometryHitsTheCache) {
  Soup s;
  s.floor(10).box({-5, 0, -0.5f}, {5, 2, 0.5f});
  NavMesh* first = NavMesh::build(s.verts, s.indices);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->loadedFromCache());
  // Copied out now, because the next build replaces this mesh as the active one.
  const int polys = first->polygonCount();
  EXPECT_EQ(nav::bakeStats().bakes, 1);
  EXPECT_EQ(nav::bakeStats().cacheWrites, 1);
  ASSERT_EQ(files().size(), 1u);

  NavMesh* second = NavMesh::build(s.verts, s.indices);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->loadedFromCache());
  EXPECT_EQ(second->polygonCount(), polys);
  EXPECT_EQ(nav::bakeStats().bakes, 1);
  EXPECT_EQ(nav::bakeStats().cacheHits, 1);
  EXPECT_TRUE(world.log().contains("loaded the bake from the cache"));
  // The cached mesh works like a fresh one.
  NavAgent& a = agentAt({0, 0, -5});
  ASSERT_TRUE(a.setDestination({0, 0, 5}));
  EXPECT_TRUE(runUntil([&] { return flatDistance(a.transform().position(), {0, 0, 5}) < 0.3f; }, 12.f));

  // Other settings are another bake.
  NavBuildSettings wide;
  // A cache entry depends on the settings as well as the triangles. The new radius misses the
  // cache and adds a second file beside the first.
  wide.agentRadius = 0.6f;
  ASSERT_NE(NavMesh::build(s.verts, s.indices, wide), nullptr);
  EXPECT_EQ(nav::bakeStats().bakes, 2);
  EXPECT_EQ(files().size(), 2u);
}

TEST_F(NavCache, DamagedCacheFileIsRebaked) {
  Soup s;
  s.floor(10);
  ASSERT_NE(NavMesh::build(s.verts, s.indices), nullptr);
  ASSERT_EQ(files().size(), 1u);
  const fs::path file = files()[0];
  // Both passes use the same path: the rebake in the first pass writes a good file under that
  // name, and the second pass damages it again.
  for (int damage = 0; damage < 2; ++damage) {
    SCOPED_TRACE(damage == 0 ? "truncated" : "flipped bytes");
    const auto size = fs::file_size(file);
    if (damage == 0) {
      fs::resize_file(file, size / 2);
    } else {
      // Flipped bytes in the polygon data.
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      // Overwrites 16 bytes a third of the way in. The length stays the same, so this damage
      // cannot be found from the file size. The stream closes at the end of the block, which puts
      // the bytes in the file before the build reads it.
      f.seekp(static_cast<std::streamoff>(size / 3));
      const std::uint32_t junk = 0x7fff7fff;
      for (int i = 0; i < 4; ++i) f.write(reinterpret_cast<const char*>(&junk), sizeof junk);
    }
    const int bakes = nav::bakeStats().bakes;
    NavMesh* m = NavMesh::build(s.verts, s.indices);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->loadedFromCache());
    EXPECT_EQ(nav::bakeStats().bakes, bakes + 1);
    EXPECT_TRUE(world.log().contains(log::Level::Warning, "ignoring cache file"));
    // And the rewritten file is good again.
    EXPECT_TRUE(NavMesh::build(s.verts, s.indices)->loadedFromCache());
  }
}

TEST_F(Nav, BadGeometryAndSettingsDoNotCrash) {
  // Nothing walkable: the bake fails and the old mesh stays.
  EXPECT_EQ(NavMesh::build({}, {}), nullptr);
  EXPECT_EQ(NavMesh::active(), nullptr);
  Soup s;
  s.floor(10);
  NavMesh* good = NavMesh::build(s.verts, s.indices);
  ASSERT_NE(good, nullptr);
  Soup wall;
  // Its top is only 0.1 m wide, and taking off the agent radius leaves nothing of it.
  wall.box({0, 0, 0}, {0.1f, 5, 5});   // a wall alone has no floor wide enough
  EXPECT_EQ(NavMesh::build(wall.verts, wall.indices), nullptr);
  EXPECT_EQ(NavMesh::active(), good);

  // Bad triangles are dropped, bad settings fall back, and what is left still bakes.
  Soup dirty = s;
  // The floor has 8 vertices, so 999 and -1 are both out of range and spoil one triangle each. The
  // final 4 is left over and completes no triangle.
  dirty.indices.insert(dirty.indices.end(), {0, 1, 999, -1, 2, 3, 4});
  dirty.verts.push_back({std::nanf(""), 0, 0});
  const int nan = static_cast<int>(dirty.verts.size()) - 1;
  // Goes in before the left-over 4, which keeps the groups of three aligned: (0, 1, 999), (-1, 2,
  // 3), (0, 1, nan), then 4. That makes the 3 dropped triangles expected below.
  dirty.indices.insert(dirty.indices.end() - 1, {0, 1, nan});
  NavBuildSettings bad;
  bad.cellSize = -1;
  bad.walkableSlopeDeg = 95;
  NavMesh* m = NavMesh::build(dirty.verts, dirty.indices, bad);
  ASSERT_NE(m, nullptr);
  // The two bad values fall back to their defaults, so the settings compare equal to untouched
  // ones.
  EXPECT_EQ(m->settings(), NavBuildSettings{});
  EXPECT_TRUE(world.log().contains(log::Level::Warning, "dropped 3 bad triangles"));
  EXPECT_TRUE(world.log().contains(log::Level::Warning, "cellSize"));
  EXPECT_FALSE(m->nearestPoint({0, 0, 0}, {-1, 0, 0}) == std::nullopt);   // bad extents: the default box

  // An unreachable or off-mesh goal gives an empty path, while a straight walk over open floor
  // gives just its two ends.
  EXPECT_EQ(m->findPath({0, 0, 0}, {500, 0, 0}).size(), 0u);
  const std::vector<vec3> path = m->findPath({-5, 0, 0}, {5, 0, 0});
  ASSERT_EQ(path.size(), 2u);
  EXPECT_NEAR(path.back().x, 5.f, 1e-3f);
}

TEST_F(Nav, SceneBakeReadsItsSettingsAndAsksThePhysicsForTriangles) {
  Soup s;
  s.floor(10);
  LayerMask asked = 0;
  int calls = 0;
  Scene& scene = world.engine().activeScene();
  nav::setGeometrySource(nullptr);   // the services install the physics source; start without one
  EXPECT_FALSE(nav::bakeScene(scene, nlohmann::json::object()));
  EXPECT_TRUE(world.log().contains(log::Level::Warning, "no geometry source"));

  // Stands in for the physics: it hands out the same floor each time and records the layer mask it
  // was asked for.
  nav::setGeometrySource([&](const Scene&, LayerMask mask, std::vector<vec3>& v, std::vector<int>& i) {
    ++calls;
    asked = mask;
    v = s.verts;
    i = s.indices;
  });
  // Only agentRadius and two of the layers are usable. The wrong type, the negative height, the
  // unknown layer and the unknown key each cost a warning, and the bake still succeeds with
  // defaults in their place.
  const auto settings = nlohmann::json::parse(R"({"agentRadius": 0.5, "cellSize": "big", "agentHeight": -2,
                                                  "layers": ["Default", "Water", "NoSuchLayer"], "colour": 1})");
  ASSERT_TRUE(nav::bakeScene(scene, settings));
  EXPECT_EQ(calls, 1);
  // One bit per known layer; the unknown name adds none.
  EXPECT_EQ(asked, (LayerMask{1} << layers::index("Default")) | (LayerMask{1} << layers::index("Water")));
  ASSERT_NE(NavMesh::active(), nullptr);
  EXPECT_EQ(NavMesh::active()->settings().agentRadius, 0.5f);
  EXPECT_EQ(NavMesh::active()->settings().cellSize, 0.2f);
  EXPECT_EQ(NavMesh::active()->settings().agentHeight, 1.8f);
  for (const char* text : {"'cellSize' must be a number", "agentHeight", "NoSuchLayer", "unknown key 'colour'"})
    EXPECT_TRUE(world.log().contains(log::Level::Warning, text)) << text;

  // A scene without navigation drops the mesh; agents then wait, out of the crowd.
  NavAgent& a = agentAt({0, 0, 0});
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_FALSE(nav::bakeScene(scene, nullptr));
  EXPECT_EQ(NavMesh::active(), nullptr);
  EXPECT_FALSE(a.isOnNavMesh());
  world.stepFrames(3, kDt);
  EXPECT_TRUE(nav::bakeScene(scene, nlohmann::json::object()));
  // Settings without a layers list ask for the Default layer only.
  EXPECT_EQ(asked, LayerMask{1} << layers::index("Default"));
  EXPECT_TRUE(a.isOnNavMesh());
}

TEST_F(Nav, SceneFileBuildsLinksBlockersAndAgentsFromTheirFields) {
  // Has to come before the load, which finds the components by type names such as eng.NavLink.
  registerNavigation(world.registry());
  const Soup s = gapLevel();
  nav::setGeometrySource([&](const Scene&, LayerMask, std::vector<vec3>& v, std::vector<int>& i) {
    v = s.verts;
    i = s.indices;
  });
  LoadReport report;
  // The link names its ends by object id. The board is 8 m long in z, as wide as the platform, so
  // it shuts the whole way between the zombie at x = -8 and the link at x = -2.5.
  Scene* scene = scenes::loadFromJson(nlohmann::json::parse(R"({"format": 1, "name": "Gap",
    "navigation": {"agentRadius": 0.4, "layers": ["Default"]},
    "objects": [
      {"id": "a", "name": "Jump A", "transform": {"position": [-2.5, 0, 0]}},
      {"id": "b", "name": "Jump B", "transform": {"position": [2.5, 0, 0]}},
      {"id": "link", "name": "Jump", "components": [{"type": "eng.NavLink", "fields": {
        "start": {"object": "a"}, "end": {"object": "b"}, "radius": 0.6, "bidirectional": false}}]},
      {"id": "board", "name": "Board", "transform": {"position": [-6, 1, 0]},
       "components": [{"type": "eng.NavBlocker", "fields": {"size": [1, 2, 8]}}]},
      {"id": "z", "name": "Zombie", "transform": {"position": [-8, 0, 0]},
       "components": [{"type": "eng.NavAgent", "fields": {"speed": 5, "stoppingDistance": 0.5, "radius": -1}}]}
    ]})"), "Gap", report);
  ASSERT_NE(scene, nullptr) << world.log().dump();
  const nlohmann::json* navigation = scenes::navigationSettings(*scene);
  ASSERT_NE(navigation, nullptr);
  // The test starts the bake itself, with the settings read back from the loaded scene.
  ASSERT_TRUE(nav::bakeScene(*scene, *navigation));

  GameObject* zombie = findObject("Zombie");
  ASSERT_NE(zombie, nullptr);
  NavAgent* agent = zombie->getComponent<NavAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->maxSpeed(), 5.f);
  EXPECT_EQ(agent->stoppingDistance, 0.5f);
  EXPECT_EQ(agent->radius, 0.4f);   // rejected, default kept
  NavLink* link = findObject("Jump")->getComponent<NavLink>();
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->isOpen());
  EXPECT_FALSE(link->bidirectional);
  EXPECT_EQ(NavMesh::active()->offMeshLinkCount(), 1);
  NavBlocker* board = findObject("Board")->getComponent<NavBlocker>();
  ASSERT_NE(board, nullptr);
  world.step(kDt);
  EXPECT_GT(board->closedPolygonCount(), 0);

  // The board bars the way to the link; taken down, the zombie walks and crosses.
  ASSERT_TRUE(agent->setDestination({8, 0, 0}));
  world.stepSeconds(3.f);
  // Three seconds at 5 m/s would cover 15 m, so an agent still short of the board's centre at x =
  // -6 was held back by it.
  EXPECT_LT(zombie->transform().position().x, -6.f);
  board->gameObject().setActive(false);
  // The limit is 0.6 m and not the usual 0.3 because this agent stops 0.5 m before its goal.
  EXPECT_TRUE(runUntil([&] { return flatDistance(zombie->transform().position(), {8, 0, 0}) < 0.6f; }, 10.f));
}

}  // namespace
