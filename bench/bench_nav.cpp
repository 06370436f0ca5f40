// The crowd step with N agents walking back and forth across an open hall with pillars: our Navigation
// phase (crowd update, link and stop bookkeeping, transform writes) against dtCrowd::update alone, on the
// same mesh with the same crowd and agent settings.
#include <DetourCrowd.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine_like_crowd.hpp"
#include "engine/core/engine.hpp"
#include "engine/nav/nav.hpp"
#include "engine/testing/test_world.hpp"

namespace {

using eng::vec3;

// Times a crowd crossing a hall of pillars in two ways. One steps a TestWorld whose agents are
// NavAgent components, the other calls dtCrowd::update on a crowd made by hand. Both bake the same
// geometry and take starts and goals from the same functions, so the gap between the times is what
// the engine adds. New goals are set inside the timed loop on both sides.
constexpr float kDt = 1.f / 60.f;
constexpr int kSwapFrames = 240;   // every 4 s the agents turn round, so that they never stand idle

struct Level {
  std::vector<vec3> verts;
  std::vector<int> indices;
  void box(vec3 lo, vec3 hi) {
    // Indices are relative to this box, so they are shifted by the vertices already stored: the
    // second box starts at 8.
    const int base = static_cast<int>(verts.size());
    // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 is (hi.x,
    // lo.y, hi.z).
    for (int i = 0; i < 8; ++i) verts.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    // The winding turns the normals outward. Triangle 2, 6, 3 on the top faces +y; in reverse
    // order the floor would face down.
    static const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                     {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (auto& f : faces)
      for (int k : f) indices.push_back(base + k);
  }
};

// A 40 by 40 m floor with its top at y = 0, and 25 pillars, 1 m wide and 2 m high, with centres 6
// m apart from -12 to 12.
Level hall() {
  Level l;
  l.box({-20, -0.2f, -20}, {20, 0, 20});
  for (int x = -2; x <= 2; ++x)
    for (int z = -2; z <= 2; ++z) l.box({x * 6.f - 0.5f, 0, z * 6.f - 0.5f}, {x * 6.f + 0.5f, 2, z * 6.f + 0.5f});
  return l;
}

// Agent i starts on the west side and heads east, in rows; the goal flips on every swap.
vec3 startOf(int i) { return {-19.f + static_cast<float>(i % 5) * 1.2f, 0, -18.f + static_cast<float>(i / 5) * 1.4f}; }
// The way out mirrors the start through the middle of the hall: agent 7 goes from (-16.6, 0,
// -16.6) to (16.6, 0, 16.6). With 128 agents the last row starts at z = 17, still on the floor.
vec3 goalOf(int i, bool back) {
  const vec3 s = startOf(i);
  return back ? s : vec3{-s.x, 0, -s.z};
}

void setCounters(benchmark::State& state, int n) {
  state.SetItemsProcessed(state.iterations() * n);
  // Seconds per agent and step, which makes the three crowd sizes comparable.
  state.counters["per_agent"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <int N>
void CrowdUpdateOurs(benchmark::State& state) {
  eng::testing::TestWorld world;
  eng::installNavigation(world.engine());
  const Level l = hall();
  if (!eng::NavMesh::build(l.verts, l.indices)) {
    state.SkipWithError("bake failed");
    return;
  }
  constexpr int n = N;
  std::vector<eng::NavAgent*> agents;
  for (int i = 0; i < n; ++i) {
    eng::GameObject& g = eng::createObject("Agent");
    g.transform().setPosition(startOf(i));
    agents.push_back(&g.addComponent<eng::NavAgent>());
    agents.back()->setDestination(goalOf(i, false));
  }
  int frame = 0;
  bool back = false;
  for (auto _ : state) {
    if (++frame % kSwapFrames == 0) {
      back = !back;
      for (int i = 0; i < n; ++i) agents[static_cast<std::size_t>(i)]->setDestination(goalOf(i, back));
    }
    world.step(kDt);
  }
  setCounters(state, n);
  eng::shutdownNavigation();
}

template <int N>
void CrowdUpdateFloor(benchmark::State& state) {
  eng::testing::TestWorld world;
  eng::installNavigation(world.engine());
  const Level l = hall();
  eng::NavMesh* mesh = eng::NavMesh::build(l.verts, l.indices);
  if (!mesh) {
    state.SkipWithError("bake failed");
    return;
  }
  constexpr int n = N;
  // The same crowd and agent settings as the engine's (engine/nav/nav_system.cpp).
  dtCrowd* crowd = makeEngineLikeCrowd(*mesh);
  dtCrowdAgentParams p;
  // Fields not set below, such as the filter and avoidance types, must be zero and not stack
  // garbage.
  std::memset(&p, 0, sizeof p);
  p.radius = 0.4f;
  p.height = 1.8f;
  p.maxAcceleration = 8.f;
  p.maxSpeed = 3.5f;
  // 0.4 × 12 = 4.8 m here, and 0.4 × 30 = 12 m for the path range.
  p.collisionQueryRange = p.radius * 12.f;
  p.pathOptimizationRange = p.radius * 30.f;
  p.separationWeight = 2.f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  const float ext[3] = {2, 4, 2};
  auto request = [&](int idx, vec3 goal) {
    dtPolyRef ref = 0;
    float at[3];
    mesh->detourQuery()->findNearestPoly(&goal.x, ext, &mesh->detourFilter(), &ref, at);
    // A ref of 0 means no polygon lies within the search box round the goal; the agent then keeps
    // its former target.
    if (ref) crowd->requestMoveTarget(idx, ref, at);
  };
  for (int i = 0; i < n; ++i) {
    const vec3 s = startOf(i);
    // A new crowd fills its slots from 0 upward, so idx equals i. The swap in the timed loop
    // relies on this when it passes i.
    const int idx = crowd->addAgent(&s.x, &p);
    request(idx, goalOf(i, false));
  }
  int frame = 0;
  bool back = false;
  for (auto _ : state) {
    if (++frame % kSwapFrames == 0) {
      back = !back;
      for (int i = 0; i < n; ++i) request(i, goalOf(i, back));
    }
    crowd->update(kDt, nullptr);
  }
  setCounters(state, n);
  // The crowd was made here, so it is freed here, before the navigation it was built on shuts
  // down.
  dtFreeCrowd(crowd);
  eng::shutdownNavigation();
}

}  // namespace

BENCHMARK(CrowdUpdateOurs<24>)->Name("CrowdUpdate24/ours");
BENCHMARK(CrowdUpdateFloor<24>)->Name("CrowdUpdate24/floor");
BENCHMARK(CrowdUpdateOurs<64>)->Name("CrowdUpdate64/ours");
BENCHMARK(CrowdUpdateFloor<64>)->Name("CrowdUpdate64/floor");
BENCHMARK(CrowdUpdateOurs<128>)->Name("CrowdUpdate128/ours");
BENCHMARK(CrowdUpdateFloor<128>)->Name("CrowdUpdate128/floor");
BENCHMARK_MAIN();
