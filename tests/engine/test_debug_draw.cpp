// The debug overlay turns colliders, navigation polygons and agent paths into lines, and submits them to
// the renderer only while it is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/nav/nav.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/debug_draw.hpp"
#include "engine/render/renderer.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

class DebugDraw : public ::testing::Test {
 protected:
  void SetUp() override { installDebugDraw(world.engine()); }
  void TearDown() override { shutdownDebugDraw(); }
  eng::testing::TestWorld world;
};

bool any(const std::vector<debugdraw::Line>& lines, auto pred) { return std::any_of(lines.begin(), lines.end(), pred); }

TEST_F(DebugDraw, ColliderNavMeshAndAgentPathMakeLines) {
  GameObject& floor = createObject("Floor");
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>().setSize({20, 1, 20});
  ASSERT_TRUE(nav::bakeScene(world.engine().activeScene(), nlohmann::json::object()));

  std::vector<debugdraw::Line> lines;
  debugdraw::collectLines(lines);
  // The floor box: twelve edges, one of them along the top face's corner at (10, 0, 10).
  EXPECT_TRUE(any(lines, [](const debugdraw::Line& l) {
    return glm::length(l.a - vec3(10, 0, 10)) < 1e-3f || glm::length(l.b - vec3(10, 0, 10)) < 1e-3f;
  }));
  ASSERT_FALSE(nav::debugPolygons().empty());
  const std::size_t withMesh = lines.size();
  EXPECT_GE(withMesh, 12 + 3u);

  GameObject& agentObject = createObject("Agent");
  agentObject.transform().setPosition({-5, 0, -5});
  NavAgent& agent = agentObject.addComponent<NavAgent>();
  ASSERT_TRUE(agent.setDestination({5, 0, 5}));
  world.stepFrames(2);
  ASSERT_FALSE(nav::debugAgents().empty());
  ASSERT_GE(nav::debugAgents().front().path.size(), 2u);
  lines.clear();
  debugdraw::collectLines(lines);
  EXPECT_GT(lines.size(), withMesh);
  // The path ends at the destination (lifted off the floor).
  EXPECT_TRUE(any(lines, [](const debugdraw::Line& l) { return glm::length(vec2(l.b.x, l.b.z) - vec2(5, 5)) < 0.3f; }));
}

TEST_F(DebugDraw, LinesReachTheRendererOnlyWhileOn) {
  GameObject& box = createObject("Box");
  box.addComponent<BoxCollider>().setSize({1, 1, 1});
  world.step();
  EXPECT_FALSE(debugdraw::enabled());
  EXPECT_TRUE(renderer::debugLines().empty());

  debugdraw::toggle();
  EXPECT_TRUE(debugdraw::enabled());
  std::size_t seen = 0;
  // Lines last one frame (the renderer drops them after drawing): look between the overlay and the renderer.
  world.engine().addHook(Phase::Render, [&] { seen = renderer::debugLines().size(); }, -500);
  world.step();
  EXPECT_EQ(seen, 12u);

  debugdraw::setEnabled(false);
  world.step();
  EXPECT_EQ(seen, 0u);
}

}  // namespace
