// A whole headless game frame on the shipped level: the player with his guns, the round director, the
// boarded windows, and 24, 64 or 128 live zombies from the pool chasing him (AI ticks, animators, audio,
// navigation crowd, physics with every zombie's hit-zone bodies, the HUDs). Against it, the navigation and physics share of that
// frame done straight on Detour and Bullet: the same navmesh, a crowd of the same agents re-targeted at the
// zombies' tick rate, and a Bullet world holding the level's static shapes and, per zombie, copies of the
// zombie template's bodies, colliders and joints, moved with their agent, stepped once a frame, plus the
// player's ground and move sweeps.
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ai/ai_wave_data.hpp"
#include "ai/barricade.hpp"
#include "ai/ai_wave_system.hpp"
#include "ai/zombie_ai.hpp"
#include "core/gameplay_events.hpp"
#include "engine_like_crowd.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/math.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/physics/bullet_access.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/layers.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player/entity_stat.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"
#include "player/player_vitals.hpp"

namespace {

using eng::vec3;

constexpr float kDt = 1.f / 60.f;
constexpr int kWarmupFrames = 600;    // zombies risen (spawn delay 2.4 s) and gathered round the player
constexpr int kTickFrames = 5;        // an agent re-targets on its AI tick
constexpr float kZombieHealth = 1e9f; // nobody dies while measured
constexpr const char* kZombieTemplate = "templates/zombie";

// The level loaded in a test world with the player spawned at the same point for both sides.
struct Level {
  eng::testing::TestWorld world;
  holdout::VKLPlayer* player = nullptr;
  bool ok = false;

  Level() {
    holdout::VKLGameplayEvents::ClearAll();
    eng::registerEngine(world.registry());
    holdout::registerGame(world.registry());
    eng::nav::setCacheFolder(std::filesystem::temp_directory_path() / "holdout-bench-navcache");
    auto file = eng::scenes::fileFor("Outpost");
    if (!file) return;
    eng::testing::seedRandom(3);
    eng::LoadReport report;
    if (!eng::scenes::loadFromFile(*file, report)) return;
    holdout::VKLPlayerManager* pm = holdout::VKLPlayerManager::Instance();
    player = pm ? pm->GetPlayer() : nullptr;
    ok = player != nullptr && eng::NavMesh::active() != nullptr;
  }
  ~Level() { holdout::VKLGameplayEvents::ClearAll(); }

  vec3 playerPosition() const { return player->transform().position(); }

  // Ring points round the player, on the navmesh.
  std::vector<vec3> startPoints(int n) const {
    std::vector<vec3> out;
    const vec3 c = playerPosition();
    for (int i = 0; out.size() < static_cast<std::size_t>(n) && i < n * 8; ++i) {
      const float a = 2.399963f * static_cast<float>(i);   // golden angle: evenly spread
      const float r = 6.f + 10.f * std::fmod(0.618034f * static_cast<float>(i), 1.f);
      if (auto p = eng::NavMesh::active()->nearestPoint(c + vec3(std::cos(a) * r, 0, std::sin(a) * r)))
        out.push_back(*p);
    }
    while (out.size() < static_cast<std::size_t>(n)) out.push_back(out.empty() ? c : out[out.size() % 4]);
    return out;
  }
};

// Where the game's zombies stood when its frame was measured; the floor's crowd starts there (when the
// game side ran first in this program), so both move the same crowd through the same part of the level.
std::map<int, std::vector<vec3>>& measuredPositions() {
  static std::map<int, std::vector<vec3>> m;
  return m;
}

void setCounters(benchmark::State& state, int zombies) {
  state.counters["zombies"] = zombies;
}

// The zombie template once the level is up; none (and the benchmark skipped) when either is missing.
const eng::Template* zombieFor(const Level& level, benchmark::State& state) {
  if (!level.ok) {
    state.SkipWithError("Outpost did not load with a player and a navmesh");
    return nullptr;
  }
  const eng::Template* zombie = eng::assets().load<eng::Template>(kZombieTemplate);
  if (!zombie) state.SkipWithError("no zombie template");
  return zombie;
}

// ---------------- ours: the game frame ----------------

int liveZombies() {
  std::vector<holdout::VKLZombieAI*> all;
  eng::findAll(all);
  int n = 0;
  for (holdout::VKLZombieAI* z : all) n += z->IsDead() ? 0 : 1;
  return n;
}

// Windows false: the level's window barricades are removed before any zombie comes, the same frame
// with every zombie free to walk in through the doors.
template <int N, bool Windows = true>
void GameFrameOurs(benchmark::State& state) {
  Level level;
  const eng::Template* zombie = zombieFor(level, state);
  if (!zombie) return;
  if (!Windows) {
    std::vector<holdout::AIBarricade*> windows;
    eng::findAll(windows, true);
    for (holdout::AIBarricade* b : windows) eng::destroy(b->gameObject());
    level.world.step(kDt);
  }
  // Zombies hit a player who never dies, so the frame stays the same while measured.
  if (holdout::VKLPlayerVitals* v = level.player->GetPlayerVitals()) {
    v->Health().maxValue = 1e12f;
    v->Health().currentValue = 1e12f;
  }
  // The director spawns the zombies itself: one round big enough, no pacing, an alive cap of N.
  std::vector<holdout::AIWaveSystem*> directors;
  eng::findAll(directors);
  holdout::AIWaveSystem* director = directors.empty() ? nullptr : directors.front();
  if (director) {
    director->maxAI = static_cast<float>(N);
    director->maxAIPerPlayer = static_cast<float>(N);
    for (auto& w : director->waves) {
      if (holdout::AIWaveData* d = w.get()) {
        d->timeBetweenSpawns = 0;
        d->maxSpawnCount = N;
        d->maxSpawnCountMultiplier = 1000;
      }
    }
  }
  // Whatever the director has not brought after 20 s comes from the pool round the player.
  for (int f = 0; f < 1200 && liveZombies() < N; ++f) level.world.step(kDt);
  const std::vector<vec3> starts = level.startPoints(N);
  for (int i = liveZombies(), k = 0; i < N; ++i, ++k) {
    eng::GameObject& g = eng::pool::spawn(*zombie, starts[static_cast<std::size_t>(k)], eng::quat(1, 0, 0, 0));
    if (auto* z = g.getComponent<holdout::VKLZombieAI>()) z->Spawn({0, kZombieHealth, N - 1 - i});
  }
  std::vector<holdout::VKLZombieAI*> all;
  eng::findAll(all);
  for (holdout::VKLZombieAI* z : all) z->SetHealth(kZombieHealth);
  level.world.stepFrames(kWarmupFrames, kDt);
  eng::findAll(all);
  std::vector<vec3>& positions = measuredPositions()[N];
  positions.clear();
  for (holdout::VKLZombieAI* z : all)
    if (!z->IsDead() && positions.size() < static_cast<std::size_t>(N)) positions.push_back(z->GetPosition());

  for (auto _ : state) level.world.step(kDt);
  setCounters(state, liveZombies());
  double dist = 0;
  eng::findAll(all);
  for (holdout::VKLZombieAI* z : all) dist += glm::distance(z->GetPosition(), level.playerPosition());
  state.counters["meanDist"] = all.empty() ? 0 : dist / static_cast<double>(all.size());
  state.counters["director"] = director ? 1 : 0;
}

// ---------------- floor: Detour and Bullet alone ----------------

// What the pair filter knows of an object: the same facts the engine's own filter uses.
struct ObjectInfo {
  std::int64_t owner = 0;   // objects of one scene object never pair
  int layer = 0;
  bool isStatic = false, isDynamic = false, isTrigger = false;
};
ObjectInfo infoFor(const btCollisionObject* o, std::int64_t owner) {
  ObjectInfo i;
  i.owner = owner;
  const eng::Collider* c = eng::physics::colliderOf(o);
  i.layer = c ? c->gameObject().layer() : 0;
  i.isStatic = o->isStaticObject() && !o->isKinematicObject();
  i.isDynamic = !o->isStaticOrKinematicObject();
  i.isTrigger = (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 || (c && c->isTrigger());
  return i;
}

// Pairs worth a narrow phase: not within one object, not between two static or two non-dynamic objects
// unless a trigger needs it, and only layers that collide.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    const auto* b = static_cast<const ObjectInfo*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    if (!a || !b || a->owner == b->owner) return false;
    if (a->isStatic && b->isStatic) return false;
    if (!(a->isDynamic || b->isDynamic || a->isTrigger || b->isTrigger)) return false;
    return eng::physics::layersCollide(a->layer, b->layer);
  }
};

// One collision object of the zombie template, as Bullet holds it, relative to the zombie's root.
struct BodyPart {
  btCollisionShape* shape = nullptr;   // the engine's shape, shared read-only
  btTransform local;
  int flags = 0;
  int group = 0, mask = 0;
  bool rigid = false;
  ObjectInfo info;      // owner: the part's scene object within the zombie
};
struct JointPart {
  int a = -1, b = -1;                  // indices into the parts
  btTransform frameA, frameB;
  int type = 0;
};

struct Floor {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter pairFilter;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::unique_ptr<ObjectInfo>> infos;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<BodyPart> parts;
  std::vector<JointPart> jointParts;
  std::vector<std::vector<btCollisionObject*>> zombieObjects;
  btCapsuleShape playerShape{0.4f, 1.0f};
  dtCrowd* crowd = nullptr;

  Floor() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
  }
  void tag(btCollisionObject& o, const ObjectInfo& i) {
    infos.push_back(std::make_unique<ObjectInfo>(i));
    o.setUserPointer(infos.back().get());
  }
  ~Floor() {
    if (crowd) dtFreeCrowd(crowd);
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }

  void copyStatics(btDiscreteDynamicsWorld& from) {
    btCollisionObjectArray& arr = from.getCollisionObjectArray();
    for (int i = 0; i < arr.size(); ++i) {
      btCollisionObject* o = arr[i];
      if (!o->isStaticObject() || o->isKinematicObject()) continue;
      auto copy = std::make_unique<btCollisionObject>();
      copy->setCollisionShape(o->getCollisionShape());
      copy->setWorldTransform(o->getWorldTransform());
      copy->setCollisionFlags(o->getCollisionFlags());
      const eng::Collider* c = eng::physics::colliderOf(o);
      tag(*copy, infoFor(o, c ? static_cast<std::int64_t>(c->gameObject().id()) : -1 - i));
      const btBroadphaseProxy* h = o->getBroadphaseHandle();
      world.addCollisionObject(copy.get(), h ? h->m_collisionFilterGroup : 1, h ? h->m_collisionFilterMask : -1);
      objects.push_back(std::move(copy));
    }
  }

  // Instantiates one zombie far away in the engine world and records what it adds to Bullet.
  const eng::NavAgent* recordZombie(const eng::Template& zombie) {
    btDiscreteDynamicsWorld* bt = eng::physics::bulletWorld();
    eng::physics::syncTransforms();
    const int before = bt->getNumCollisionObjects();
    const int jointsBefore = bt->getNumConstraints();
    const vec3 at{0, -500, 0};
    eng::GameObject& recorded = eng::instantiate(zombie, at, eng::quat(1, 0, 0, 0));
    eng::physics::syncTransforms();
    btTransform rootInv;
    rootInv.setIdentity();
    rootInv.setOrigin(btVector3(-at.x, -at.y, -at.z));
    btCollisionObjectArray& arr = bt->getCollisionObjectArray();
    std::vector<btCollisionObject*> added;
    for (int i = before; i < arr.size(); ++i) {
      btCollisionObject* o = arr[i];
      BodyPart p;
      p.shape = o->getCollisionShape();
      p.local = rootInv * o->getWorldTransform();
      p.flags = o->getCollisionFlags();
      if (const btBroadphaseProxy* h = o->getBroadphaseHandle()) {
        p.group = h->m_collisionFilterGroup;
        p.mask = h->m_collisionFilterMask;
      }
      p.rigid = btRigidBody::upcast(o) != nullptr;
      const eng::Collider* c = eng::physics::colliderOf(o);
      p.info = infoFor(o, c ? static_cast<std::int64_t>(c->gameObject().id()) : i);
      parts.push_back(p);
      added.push_back(o);
    }
    auto indexOf = [&](const btCollisionObject* o) {
      for (std::size_t i = 0; i < added.size(); ++i)
        if (added[i] == o) return static_cast<int>(i);
      return -1;
    };
    for (int i = jointsBefore; i < bt->getNumConstraints(); ++i) {
      btTypedConstraint* c = bt->getConstraint(i);
      JointPart j;
      j.a = indexOf(&c->getRigidBodyA());
      j.b = indexOf(&c->getRigidBodyB());
      j.type = c->getConstraintType();
      if (auto* ct = dynamic_cast<btConeTwistConstraint*>(c)) {
        j.frameA = ct->getAFrame();
        j.frameB = ct->getBFrame();
      } else if (auto* h = dynamic_cast<btHingeConstraint*>(c)) {
        j.frameA = h->getAFrame();
        j.frameB = h->getBFrame();
      } else if (auto* g = dynamic_cast<btGeneric6DofSpring2Constraint*>(c)) {
        j.frameA = g->getFrameOffsetA();
        j.frameB = g->getFrameOffsetB();
      } else {
        j.frameA.setIdentity();
        j.frameB.setIdentity();
      }
      if (j.a >= 0 && j.b >= 0) jointParts.push_back(j);
    }
    return recorded.getComponent<eng::NavAgent>();
  }

  void addZombie(vec3 at) {
    std::vector<btCollisionObject*> mine;
    btTransform root;
    root.setIdentity();
    root.setOrigin(btVector3(at.x, at.y, at.z));
    for (const BodyPart& p : parts) {
      std::unique_ptr<btCollisionObject> o;
      if (p.rigid) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, p.shape);
        o = std::make_unique<btRigidBody>(info);
      } else {
        o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(p.shape);
      }
      o->setCollisionFlags(p.flags);
      o->setWorldTransform(root * p.local);
      ObjectInfo info = p.info;
      info.owner = (static_cast<std::int64_t>(zombieObjects.size() + 1) << 32) + info.owner % (1ll << 31);
      tag(*o, info);
      if (p.rigid) {
        o->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(static_cast<btRigidBody*>(o.get()), p.group, p.mask);
      } else {
        world.addCollisionObject(o.get(), p.group, p.mask);
      }
      mine.push_back(o.get());
      objects.push_back(std::move(o));
    }
    for (const JointPart& j : jointParts) {
      auto* a = btRigidBody::upcast(mine[static_cast<std::size_t>(j.a)]);
      auto* b = btRigidBody::upcast(mine[static_cast<std::size_t>(j.b)]);
      if (!a || !b) continue;
      std::unique_ptr<btTypedConstraint> c;
      if (j.type == HINGE_CONSTRAINT_TYPE) c = std::make_unique<btHingeConstraint>(*a, *b, j.frameA, j.frameB);
      else if (j.type == D6_SPRING_2_CONSTRAINT_TYPE)
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, j.frameA, j.frameB);
      else c = std::make_unique<btConeTwistConstraint>(*a, *b, j.frameA, j.frameB);
      world.addConstraint(c.get(), true);
      joints.push_back(std::move(c));
    }
    zombieObjects.push_back(std::move(mine));
  }

  // Each zombie's bodies follow its agent, as the bones follow the walking body.
  void moveZombie(std::size_t z, vec3 at) {
    btTransform root;
    root.setIdentity();
    root.setOrigin(btVector3(at.x, at.y, at.z));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      btCollisionObject* o = zombieObjects[z][i];
      const btTransform t = root * parts[i].local;
      o->setWorldTransform(t);
      o->setInterpolationWorldTransform(t);
    }
  }

  // The movement base's ground probe and move sweep of an idle player.
  void playerSweeps(vec3 feet) {
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    const btVector3 c(feet.x, feet.y + 0.9f, feet.z);
    from.setOrigin(c);
    to.setOrigin(c - btVector3(0, 0.3f, 0));
    btCollisionWorld::ClosestConvexResultCallback down(from.getOrigin(), to.getOrigin());
    world.convexSweepTest(&playerShape, from, to, down);
    to.setOrigin(c + btVector3(0.01f, 0, 0));
    btCollisionWorld::ClosestConvexResultCallback move(from.getOrigin(), to.getOrigin());
    world.convexSweepTest(&playerShape, from, to, move);
    benchmark::DoNotOptimize(down.m_closestHitFraction);
    benchmark::DoNotOptimize(move.m_closestHitFraction);
  }
};

// The engine's crowd and agent settings (engine/nav/nav_system.cpp) for the zombie's agent.
dtCrowd* makeCrowd(const eng::NavMesh& mesh, const eng::NavAgent* like, int n, const std::vector<vec3>& starts) {
  dtCrowd* crowd = makeEngineLikeCrowd(mesh);
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof p);
  p.radius = like ? like->radius : 0.4f;
  p.height = like ? like->height : 1.8f;
  p.maxAcceleration = like ? like->acceleration : 8.f;
  p.maxSpeed = 1.25f;   // the middle of the first rounds' speed profile (1 to 1.5)
  p.collisionQueryRange = p.radius * 12.f;
  p.pathOptimizationRange = p.radius * 30.f;
  p.separationWeight = 2.f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  for (int i = 0; i < n; ++i) crowd->addAgent(&starts[static_cast<std::size_t>(i)].x, &p);
  return crowd;
}

template <int N>
void GameFrameFloor(benchmark::State& state) {
  Level level;
  const eng::Template* zombie = zombieFor(level, state);
  if (!zombie) return;
  eng::physics::syncTransforms();
  auto floor = std::make_unique<Floor>();
  floor->copyStatics(*eng::physics::bulletWorld());
  const eng::NavAgent* like = floor->recordZombie(*zombie);

  const eng::NavMesh& mesh = *eng::NavMesh::active();
  std::vector<vec3> starts = level.startPoints(N);
  const bool fromGame = measuredPositions()[N].size() == static_cast<std::size_t>(N);
  if (fromGame) starts = measuredPositions()[N];
  floor->crowd = makeCrowd(mesh, like, N, starts);
  for (int i = 0; i < N; ++i) floor->addZombie(starts[static_cast<std::size_t>(i)]);
  const vec3 target = level.playerPosition();
  const float ext[3] = {2, 4, 2};
  dtCrowd* crowd = floor->crowd;
  long frame = 0;
  auto oneFrame = [&] {
    // A fifth of the agents re-target on each frame, as the AI ticks do.
    for (int i = static_cast<int>(frame % kTickFrames); i < N; i += kTickFrames) {
      dtPolyRef ref = 0;
      float at[3];
      mesh.detourQuery()->findNearestPoly(&target.x, ext, &mesh.detourFilter(), &ref, at);
      if (ref) crowd->requestMoveTarget(i, ref, at);
    }
    crowd->update(kDt, nullptr);
    for (int i = 0; i < N; ++i) {
      const float* p = crowd->getAgent(i)->npos;
      floor->moveZombie(static_cast<std::size_t>(i), {p[0], p[1], p[2]});
    }
    floor->playerSweeps(target);
    floor->world.stepSimulation(kDt, 0);
    ++frame;
  };
  // Paths found first; from a ring of fresh spawns, the crowd gathers as the game's did.
  for (int i = 0, n = fromGame ? 60 : kWarmupFrames; i < n; ++i) oneFrame();
  for (auto _ : state) oneFrame();
  state.counters["fromGame"] = fromGame ? 1 : 0;
  setCounters(state, N);
  double dist = 0;
  for (int i = 0; i < N; ++i) {
    const float* p = crowd->getAgent(i)->npos;
    dist += glm::distance(vec3(p[0], p[1], p[2]), target);
  }
  state.counters["meanDist"] = dist / N;
  floor.reset();
}

}  // namespace

BENCHMARK(GameFrameOurs<24>)->Name("GameFrame24/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameFloor<24>)->Name("GameFrame24/floor")->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameOurs<64>)->Name("GameFrame64/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameFloor<64>)->Name("GameFrame64/floor")->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameOurs<128>)->Name("GameFrame128/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameFloor<128>)->Name("GameFrame128/floor")->Unit(benchmark::kMicrosecond);
// Boarded windows cost their zombies' frame no more than a tenth over the same frame without them.
BENCHMARK(GameFrameOurs<24, true>)->Name("BarricadedFrame24/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(GameFrameOurs<24, false>)->Name("BarricadedFrame24/floor")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
