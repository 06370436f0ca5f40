// Physics queries against raw Bullet, and one step of the player's movement base, on a level of a
// triangle-mesh floor, some walls and 24 zombies of 6 kinematic hit zones each.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/movement/character_movement.hpp"
#include "engine/physics/bullet_access.hpp"
#include "engine/physics/physics.hpp"
#include "engine/testing/test_world.hpp"

namespace {

using namespace eng;

// Builds one fixed level and times three things on it: closest-hit rays through the engine's
// wrapper, rays straight through Bullet, and the step of a walking character. Each benchmark
// constructs its own copy of the level before its timed loop, so setup cost stays out of the
// result. The ray origins and directions come from fixed formulas, which gives both ray benchmarks
// the same queries in the same order.
struct Level {
  eng::testing::TestWorld world;
  std::vector<vec3> origins, dirs;

  Level() {
    installPhysics(world.engine());
    installMovement(world.engine());
    // Floor: a 40 x 40 m grid of 1 m quads as one mesh.
    TriangleMesh m;
    constexpr int n = 40;
    for (int z = 0; z <= n; ++z)
      for (int x = 0; x <= n; ++x)
        m.vertices.push_back({static_cast<float>(x - n / 2), 0.f, static_cast<float>(z - n / 2)});
    for (int z = 0; z < n; ++z) {
      for (int x = 0; x < n; ++x) {
        // Rows hold n + 1 vertices, so c lies one row beyond a. For x = 0, z = 0 the corners are
        // 0, 1, 41, 42 and the triangles (0, 41, 1) and (1, 41, 42), both wound so that their
        // normals point up.
        const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
        m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
      }
    }
    // The 1600 quads give 9600 indices, so the second submesh starts at 4800, the first index of
    // row z = 20; the split never cuts a triangle.
    m.submeshStarts = {0, static_cast<int>(m.indices.size() / 2)};
    createObject("Floor").addComponent<MeshCollider>().setMesh(m);
    // Outer walls and a few pillars.
    auto box = [](vec3 pos, vec3 size) {
      GameObject& g = createObject("Wall");
      g.transform().setPosition(pos);
      g.addComponent<BoxCollider>().setSize(size);
    };
    box({0, 2, 20}, {40, 4, 0.5f});
    box({0, 2, -20}, {40, 4, 0.5f});
    box({20, 2, 0}, {0.5f, 4, 40});
    box({-20, 2, 0}, {0.5f, 4, 40});
    for (int i = 0; i < 8; ++i) box({-14.f + 4.f * static_cast<float>(i), 1.5f, 6.f}, {0.6f, 3, 0.6f});
    // 24 zombies, each a root with six hit-zone bones: head, torso, two arms, two legs.
    const Layer zombie = layers::index("Zombie");
    // Each pair is a centre above the root's feet, then a size. The legs span 0 to 0.9 m, and the
    // torso continues from there to 1.5 m.
    const vec3 zones[6][2] = {{{0, 1.65f, 0}, {0.25f, 0.25f, 0.25f}}, {{0, 1.2f, 0}, {0.45f, 0.6f, 0.3f}},
                              {{-0.35f, 1.2f, 0}, {0.15f, 0.6f, 0.15f}}, {{0.35f, 1.2f, 0}, {0.15f, 0.6f, 0.15f}},
                              {{-0.12f, 0.45f, 0}, {0.18f, 0.9f, 0.18f}}, {{0.12f, 0.45f, 0}, {0.18f, 0.9f, 0.18f}}};
    for (int i = 0; i < 24; ++i) {
      GameObject& root = createObject("Zombie");
      // Six columns by four rows: i / 6 must stay an integer division to pick the row. Zombie 23
      // stands at x = 15, z = 3.
      root.transform().setPosition({-15.f + 6.f * static_cast<float>(i % 6), 0.f, -12.f + 5.f * static_cast<float>(i / 6)});
      for (const auto& zdef : zones) {
        GameObject& bone = createObject("Zone");
        bone.setLayer(zombie);
        bone.transform().setParent(&root.transform(), false);
        bone.transform().setLocalPosition(zdef[0]);
        bone.addComponent<BoxCollider>().setSize(zdef[1]);
        bone.addComponent<Rigidbody>().setKinematic(true);
      }
    }
    world.step();
    // Eye-height rays in every direction, tilted a little down.
    for (int i = 0; i < 256; ++i) {
      const float a = 0.37f * static_cast<float>(i);
      origins.push_back({std::sin(a * 1.7f) * 12.f, 1.6f, std::cos(a * 0.9f) * 12.f});
      // Before normalizing, the slope lies between -0.05 and -0.15, so a ray from 1.6 m would meet
      // the floor after roughly 11 to 32 m, well within the 100 m query length.
      dirs.push_back(glm::normalize(vec3(std::sin(a), -0.05f - 0.1f * std::fmod(a, 1.f), std::cos(a))));
    }
  }
};

void ClosestRaycastOurs(benchmark::State& state) {
  Level level;
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    auto h = physics::raycast(level.origins[i], level.dirs[i], 100.f);
    hits += h ? 1 : 0;
    benchmark::DoNotOptimize(h);
    i = (i + 1) % level.origins.size();
  }
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(ClosestRaycastOurs)->Name("ClosestRaycast/ours");

void ClosestRaycastFloor(benchmark::State& state) {
  Level level;
  physics::syncTransforms();
  btDiscreteDynamicsWorld* bt = physics::bulletWorld();
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    // Bullet takes an end point instead of a direction and a length, so the same 100 m reach is
    // added here.
    const vec3 o = level.origins[i], to = o + level.dirs[i] * 100.f;
    const btVector3 from(o.x, o.y, o.z), end(to.x, to.y, to.z);
    // The callback keeps the closest hit found so far, so each ray needs a fresh one.
    btCollisionWorld::ClosestRayResultCallback cb(from, end);
    bt->rayTest(from, end, cb);
    hits += cb.hasHit() ? 1 : 0;
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
    i = (i + 1) % level.origins.size();
  }
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(ClosestRaycastFloor)->Name("ClosestRaycast/floor");

// The player walking forward and turning, so it meets walls, pillars and zombies on its way.
struct Walker : CharacterMovement {
  vec2 movementInput() const override { return {0.f, 1.f}; }
  void afterSimulationStep() override { addYawInput(1.5f); }
};

void MovementStepOurs(benchmark::State& state) {
  Level level;
  GameObject& player = createObject("Player");
  // Starts clear of the zombie at (3, 0, 3) and 3.7 m short of the pillar at x = 2, z = 6.
  player.transform().setPosition({2, 0, 2});
  auto& c = player.addComponent<Walker>();
  c.sprint();
  level.world.stepFrames(30);
  const float dt = level.world.engine().fixedDt();
  // Steps only the character, not the world; its position and heading carry over between
  // iterations, so the time is an average along its path.
  for (auto _ : state) c.step(dt);
  state.counters["grounded"] = c.isGrounded() ? 1 : 0;
}
BENCHMARK(MovementStepOurs)->Name("MovementStep/ours");

}  // namespace

BENCHMARK_MAIN();
