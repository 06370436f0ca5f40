#pragma once
// The physics service: one Bullet world per engine, stepped once per fixed step (phase FixedStep, after
// the character movement bases): kinematic bodies take their transforms, Bullet steps by fixedDt, dynamic
// bodies write theirs. Then (phase PostFixedStep) trigger enter/stay/exit, collision enter/exit, and the
// `stepped` event.
//
// Queries see the current transforms: whatever moved since the last step is synced into Bullet before a
// query runs. A ray or cast that starts inside a convex collider does not report that collider.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/types.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/layers.hpp"
#include "engine/physics/rigidbody.hpp"

namespace eng {

class Engine;
class Registry;
class Scene;
class GameObject;

struct RaycastHit {
  vec3 point{0.f};
  vec3 normal{0.f};            // facing the query's origin
  float distance = 0.f;
  Collider* collider = nullptr;
  int triangleIndex = -1;      // mesh colliders: the triangle hit (MeshCollider::submeshOf gives its slot)
  GameObject* gameObject() const;
  Rigidbody* rigidbody() const;   // the body the collider shapes, if any
};

struct QueryFilter {
  LayerMask mask = kDefaultRaycastMask;
  bool hitTriggers = false;
  const GameObject* ignoreRoot = nullptr;   // skip every collider on this object or below it
  const Collider* ignore = nullptr;         // skip one collider (the one a ray just left)
  bool hitDynamic = true;                   // false: skip dynamic bodies (they get pushed, not swept)
  // Sweeps for movement: drop hits whose normal does not face against the direction (surfaces touched
  // while moving away or along them), and keep shapes the cast starts in instead of skipping them.
  bool skipDeparting = false;
};

// A contact of a collider with another, as seen from the first.
struct ContactPoint {
  Collider* other = nullptr;
  vec3 point{0.f};
  vec3 normal{0.f};       // out of the other collider, towards the first
  float separation = 0.f; // negative while penetrating
};

// A collider as plain data, for debug drawing and tests.
enum class BodyState { Static, Kinematic, Dynamic, Sleeping };
struct DebugCollider {
  const Collider* collider = nullptr;
  ColliderKind kind = ColliderKind::Box;
  vec3 position{0.f};          // world pose of the shape's centre
  quat rotation{1.f, 0.f, 0.f, 0.f};
  vec3 halfExtents{0.f};       // box (scaled)
  float radius = 0.f;          // sphere and capsule (scaled)
  float height = 0.f;          // capsule, caps included (scaled)
  int axis = 1;                // capsule axis
  int triangleCount = 0;       // mesh
  bool trigger = false;
  BodyState state = BodyState::Static;
  Layer layer = 0;
  vec3 boundsMin{0.f}, boundsMax{0.f};
};

namespace physics {

inline constexpr int kStepHookPriority = 0;          // in Phase::FixedStep
inline constexpr int kMovementHookPriority = -100;   // movement bases run before Bullet steps
inline constexpr float kMaxQueryDistance = 5000.f;   // what an infinite distance means

std::optional<RaycastHit> raycast(vec3 origin, vec3 dir, float maxDist, QueryFilter filter = {});
// Every collider on the ray (nearest hit per collider), nearest first. Returns the count.
int raycastAll(vec3 origin, vec3 dir, float maxDist, std::vector<RaycastHit>& out, QueryFilter filter = {});
// Against one collider only, whatever its layer (triggers too); none when it is not in the world.
std::optional<RaycastHit> raycastAgainst(const Collider& c, vec3 origin, vec3 dir, float maxDist);
std::optional<RaycastHit> sphereCast(vec3 origin, float radius, vec3 dir, float maxDist, QueryFilter filter = {});
// A capsule between the two cap centres, swept along dir.
std::optional<RaycastHit> capsuleCast(vec3 point1, vec3 point2, float radius, vec3 dir, float maxDist,
                                      QueryFilter filter = {});
// Colliders that overlap the sphere, sorted by object id (then collider id). Returns the count.
int overlapSphere(vec3 centre, float radius, std::vector<Collider*>& out,
                  QueryFilter filter = {kAllLayers, true});
// Where `c` touches or penetrates others right now (its own object is skipped). Returns the count.
int contacts(const Collider& c, std::vector<ContactPoint>& out, QueryFilter filter = {kAllLayers, false});

vec3 gravity();
void setGravity(vec3 g);

// Every collider in the world, with its shape and pose.
std::vector<DebugCollider> debugColliders();

// World-space triangles of the live static colliders (no Rigidbody, not triggers) of a scene on the given
// layers, appended to verts/indices: for the navigation bake. Triangles face outwards by the right-hand
// rule (cross(b - a, c - a) points out); mesh colliders keep their authored winding.
void collectStaticTriangles(const Scene& scene, LayerMask layers, std::vector<vec3>& verts,
                            std::vector<int>& indices);

// While one is alive, queries sync moved transforms into Bullet once, at the first query, instead of
// before every query. For a run of queries by code that moves nothing they can hit in between (a
// character's sweeps, which ignore its own capsule). Scopes nest.
class SyncBatch {
 public:
  SyncBatch();
  ~SyncBatch();
  SyncBatch(const SyncBatch&) = delete;
  SyncBatch& operator=(const SyncBatch&) = delete;
};

// After each fixed step, once triggers and collisions are delivered.
extern Event<> stepped;

bool installed();   // a world exists for the current engine

}  // namespace physics

void registerPhysics(Registry& reg);
// Loads assets/physics/layers.json and creates the engine's world and hooks. A second call for the same
// engine does nothing. The world goes with the engine (or at shutdownPhysics).
void installPhysics(Engine& engine);
void shutdownPhysics();

}  // namespace eng
