// One grenade blast among 24 zombies: the shipped grenade's effects set off at a point in the middle of them
// (the blast's sphere overlap, a hit on every hit zone in reach with its deaths, then the push's overlap and
// the ragdolls it launches), and the frame that follows. Against it, the same two overlaps and the same
// impulses on the struck bodies done straight on Bullet, and the same frame: what the game's hit contract,
// deaths and ragdolls cost over the raw physics work.
//
// Zombies come from the shipped template through the pool on a flat arena with a baked navigation mesh and
// the shipped player; each iteration puts 24 fresh ones in place (not timed) and measures only the blast.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/ragdoll.hpp"
#include "ai/zombie_ai.hpp"
#include "core/gameplay_events.hpp"
#include "core/hit_effect.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/physics/bullet_access.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "floor_arena.hpp"
#include "game_registration.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"
#include "weapons/throwable.hpp"

namespace {

constexpr int kZombies = 24;
constexpr float kDt = 1.f / 60.f;
// The shipped blast's and push's reach and the push's force (templates/effects/grenade_*.json).
constexpr float kBlastRadius = 3.5f;
constexpr float kPushRadius = 4.f;
constexpr float kPushForce = 25.f;
const eng::vec3 kBlastAt(10, 0.1f, 10);

struct Arena : bench::FloorArena {
  const eng::Template* zombie = nullptr;
  const holdout::VKLThrowableData* grenade = nullptr;
  std::vector<holdout::VKLZombieAI*> zombies;

  Arena() : bench::FloorArena("Grenade Arena") {
    if (!player) return;
    zombie = eng::assets().load<eng::Template>("templates/zombie");
    grenade = eng::assets().load<holdout::VKLThrowableData>("data/throwables/grenade");
    world.step(kDt);
  }

  bool ok() const { return player && zombie && grenade && !grenade->HitEffects().empty() && eng::NavMesh::active(); }

  // 24 zombies alive round the blast point, all within its reach.
  void raise() {
    zombies.clear();
    for (int i = 0; i < kZombies; ++i) {
      const float a = 2.399963f * static_cast<float>(i);
      const float r = 0.8f + 2.2f * static_cast<float>(i) / kZombies;
      eng::GameObject& g = eng::pool::spawn(*zombie, kBlastAt + eng::vec3(std::cos(a) * r, -0.1f, std::sin(a) * r),
                                            eng::kIdentityQuat);
      auto* z = g.getComponent<holdout::VKLZombieAI>();
      z->Spawn({0, 150, 0});
      zombies.push_back(z);
    }
    world.step(kDt);
  }

  // Back to an empty level: the corpses and the effects go back to the pool now.
  void clear() {
    for (holdout::VKLZombieAI* z : zombies) eng::pool::despawn(z->gameObject());
    world.stepSeconds(3.5f);   // the effects' lifetimes
  }

  int dead() const {
    int n = 0;
    for (const holdout::VKLZombieAI* z : zombies) n += z->IsDead() ? 1 : 0;
    return n;
  }
  int ragdolls() const {
    int n = 0;
    for (holdout::VKLZombieAI* z : zombies)
      if (const auto* r = z->gameObject().getComponent<holdout::VKLRagdoll>()) n += r->IsRagdollActive() ? 1 : 0;
    return n;
  }
};

void GrenadeBlastOurs(benchmark::State& state) {
  Arena arena;
  if (!arena.ok()) {
    state.SkipWithError("the arena did not load with a player, the zombie template, the grenade and a navmesh");
    return;
  }
  int killed = 0, launched = 0;
  for (auto _ : state) {
    state.PauseTiming();
    arena.raise();
    state.ResumeTiming();
    for (const auto& effect : arena.grenade->HitEffects())
      if (holdout::VKLHitEffect* e = effect.get()) e->SpawnAt(kBlastAt);
    arena.world.step(kDt);
    state.PauseTiming();
    killed = arena.dead();
    launched = arena.ragdolls();
    arena.clear();
    state.ResumeTiming();
  }
  state.counters["zombies"] = kZombies;
  state.counters["killed"] = killed;
  state.counters["ragdolls"] = launched;
}

// Every body of every collision object the sphere touches, each once.
struct SphereContacts : btCollisionWorld::ContactResultCallback {
  std::vector<btCollisionObject*> hit;
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper* other, int, int) override {
    auto* object = const_cast<btCollisionObject*>(other->getCollisionObject());
    if (std::find(hit.begin(), hit.end(), object) == hit.end()) hit.push_back(object);
    return 0;
  }
};

void overlap(btDiscreteDynamicsWorld& bt, float radius, SphereContacts& out) {
  btSphereShape shape(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  btTransform at;
  at.setIdentity();
  at.setOrigin(btVector3(kBlastAt.x, kBlastAt.y, kBlastAt.z));
  probe.setWorldTransform(at);
  bt.contactTest(&probe, out);
}

void GrenadeBlastFloor(benchmark::State& state) {
  Arena arena;
  if (!arena.ok()) {
    state.SkipWithError("the arena did not load with a player, the zombie template, the grenade and a navmesh");
    return;
  }
  btDiscreteDynamicsWorld* bt = eng::physics::bulletWorld();
  if (!bt) {
    state.SkipWithError("no Bullet world");
    return;
  }
  const btVector3 centre(kBlastAt.x, kBlastAt.y, kBlastAt.z);
  int touched = 0;
  for (auto _ : state) {
    state.PauseTiming();
    arena.raise();
    eng::physics::syncTransforms();
    state.ResumeTiming();
    SphereContacts blast, push;
    overlap(*bt, kBlastRadius, blast);
    overlap(*bt, kPushRadius, push);
    // The same two impulses the ragdoll takes, on every rigid body the push reaches.
    for (btCollisionObject* o : push.hit) {
      btRigidBody* body = btRigidBody::upcast(o);
      if (!body) continue;
      btVector3 away = body->getWorldTransform().getOrigin() - centre;
      if (away.length2() > 1e-8f) away.normalize();
      body->activate(true);
      body->applyCentralImpulse(away * kPushForce);
      body->applyCentralImpulse(btVector3(0, 1, 0) * kPushForce * 1.5f);
    }
    arena.world.step(kDt);
    state.PauseTiming();
    touched = static_cast<int>(blast.hit.size());
    arena.clear();
    state.ResumeTiming();
  }
  state.counters["zombies"] = kZombies;
  state.counters["touched"] = touched;
}

}  // namespace

BENCHMARK(GrenadeBlastOurs)->Name("GrenadeBlast/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(GrenadeBlastFloor)->Name("GrenadeBlast/floor")->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
