/*
 * Connects the physics service to the engine: free functions forward to the current world, and
 * installPhysics creates a world and drives it through two hooks. The FixedStep hook steps Bullet;
 * the PostFixedStep hook runs afterStep and then raises stepped. Both hooks share one lifetime
 * object, whose destruction takes the world down.
 */
#include "engine/physics/physics.hpp"

#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/internal/world.hpp"

namespace eng {

namespace physics {

Event<> stepped;

vec3 gravity() {
  detail::World* w = detail::currentWorld();
  // Without a world this returns the same value a new World starts with; setGravity then has no
  // effect and is not remembered.
  return w ? w->gravity() : vec3(0.f, -9.81f, 0.f);
}

void setGravity(vec3 g) {
  if (detail::World* w = detail::currentWorld()) w->setGravity(g);
}

std::vector<DebugCollider> debugColliders() {
  std::vector<DebugCollider> out;
  if (detail::World* w = detail::currentWorld()) w->debugColliders(out);
  return out;
}

bool installed() { return detail::currentWorld() != nullptr; }

SyncBatch::SyncBatch() {
  if (detail::World* w = detail::currentWorld()) w->beginBatch();
}

SyncBatch::~SyncBatch() {
  // Only leaving the outermost scope resets the synced flag: with two nested scopes the depth goes
  // 2 to 1, which keeps it, then 1 to 0, which clears it.
  if (detail::World* w = detail::currentWorld()) w->endBatch();
}

}  // namespace physics

void registerPhysics(Registry& reg) {
  reg.abstractComponent<Collider>("eng.Collider");
  reg.component<BoxCollider>("eng.BoxCollider");
  reg.component<SphereCollider>("eng.SphereCollider");
  reg.component<CapsuleCollider>("eng.CapsuleCollider");
  reg.component<MeshCollider>("eng.MeshCollider");
  reg.component<Rigidbody>("eng.Rigidbody");
  reg.abstractComponent<Joint>("eng.Joint");
  reg.component<ConeTwistJoint>("eng.ConeTwistJoint");
  reg.component<HingeJoint>("eng.HingeJoint");
  reg.component<FixedJoint>("eng.FixedJoint");
  reg.abstractComponent<ITriggerReceiver>("eng.ITriggerReceiver");
  reg.abstractComponent<ICollisionReceiver>("eng.ICollisionReceiver");
  reg.asset<TriangleMeshAsset>("TriangleMesh");
  reg.enumType<ColliderKind>({{"Box", ColliderKind::Box},
                              {"Sphere", ColliderKind::Sphere},
                              {"Capsule", ColliderKind::Capsule},
                              {"Mesh", ColliderKind::Mesh}});
  reg.enumType<ForceMode>({{"Force", ForceMode::Force},
                           {"Acceleration", ForceMode::Acceleration},
                           {"Impulse", ForceMode::Impulse},
                           {"VelocityChange", ForceMode::VelocityChange}});
}

namespace {
// Owned by the engine's hooks: when the engine clears them at its end, the world goes too.
struct WorldLifetime {
  Engine* engine;
  explicit WorldLifetime(Engine* e) : engine(e) {}
  ~WorldLifetime() { physics::detail::destroyWorld(*engine); }
  // Not copyable, so destroyWorld runs once, when the last shared owner lets go.
  WorldLifetime(const WorldLifetime&) = delete;
  WorldLifetime& operator=(const WorldLifetime&) = delete;
};
}  // namespace

void installPhysics(Engine& engine) {
  // Returning here also prevents a second pair of hooks, which would step the world twice per
  // fixed step.
  if (physics::detail::worldFor(engine)) return;
  // The result can be ignored: a failed load leaves the built-in names and a full matrix.
  physics::loadLayerSettings(assets().root() / "physics" / "layers.json");
  physics::detail::createWorld(engine);
  auto life = std::make_shared<WorldLifetime>(&engine);
  Engine* e = &engine;
  engine.addHook(
      Phase::FixedStep,
      [life, e] {
        // The world is looked up on each call because shutdownPhysics can destroy it while the
        // hooks remain; they then do nothing.
        if (physics::detail::World* w = physics::detail::worldFor(*e)) w->step(e->fixedDt());
      },
      physics::kStepHookPriority);
  engine.addHook(
      Phase::PostFixedStep,
      [life, e] {
        if (physics::detail::World* w = physics::detail::worldFor(*e)) {
          w->afterStep();
          // Raised after afterStep, and only while the engine has a world.
          physics::stepped.raise();
        }
      },
      physics::kStepHookPriority);
}

void shutdownPhysics() { physics::detail::destroyAllWorlds(); }

}  // namespace eng
