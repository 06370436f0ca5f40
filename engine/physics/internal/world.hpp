#pragma once
// The Bullet side of the physics service. Private to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/types.hpp"
#include "engine/physics/physics.hpp"

class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;

namespace eng {
class Engine;
}

namespace eng::physics::detail {

struct ObjectEntry;
struct BodyEntry;

inline btVector3 toBt(vec3 v) { return {v.x, v.y, v.z}; }
inline vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(quat q) { return {q.x, q.y, q.z, q.w}; }
inline quat toGlm(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(vec3 p, quat q) { return btTransform(toBt(q), toBt(p)); }

struct MeshStorage {
  std::vector<float> vertices;   // xyz
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
  std::unique_ptr<btBvhTriangleMeshShape> bvh;
  ~MeshStorage();
};

struct ColliderEntry {
  Collider* collider = nullptr;
  ObjectEntry* object = nullptr;
  std::unique_ptr<btCollisionShape> shape;   // scaled, ready for the world
  std::unique_ptr<MeshStorage> mesh;         // triangle data, kept across rescales
  std::unique_ptr<btRigidBody> own;          // the collider's own object when it shapes no body
  BodyEntry* body = nullptr;                 // set while it shapes a body
  bool ownInWorld = false;
  bool shapeDirty = true;
  bool degenerate = false;   // world scale below 1e-4 on an axis
  bool broken = false;       // no usable shape (bad mesh data)
  vec3 builtScale{1.f};
  // What the pair filter and queries read.
  bool isStatic = true, isDynamic = false, isTrigger = false;
  Layer layer = 0;
  ObjectId objectId = 0;
  int order = 0;   // index among the object's components

  btCollisionObject* btObject() const;
  bool inWorld() const;
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  ObjectEntry* object = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btSphereShape> placeholder;   // a body with no collider: simulated, touches nothing
  ColliderEntry* primary = nullptr;
  vec3 comOffset{0.f};   // the primary's centre, scaled, in the object's rotated frame
  bool inWorld = false;
  bool dynamic = false;
  bool forcedKinematic = false;   // a non-convex mesh cannot be dynamic
  int depth = 0;                  // hierarchy depth: parents write back before children
  btVector3 linearBefore{0, 0, 0}, angularBefore{0, 0, 0};   // velocities before the last step
};

struct JointEntry {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;
  bool inWorld = false;
  bool framesValid = false;
  btTransform frameA = btTransform::getIdentity();   // in joint object A's frame
  btTransform frameB = btTransform::getIdentity();   // in object B's frame, or the world's
};

struct ObjectEntry {
  GameObject* go = nullptr;
  ObjectId id = 0;
  std::vector<ColliderEntry*> colliders;
  std::vector<BodyEntry*> bodies;
  std::uint64_t stamp = 0;
  vec3 scale{1.f};
  Layer layer = 0;
  bool dirty = true;
  bool inWorld = false;   // anything of it is in the Bullet world
  std::size_t index = 0;  // in World::objects_
};

// Callers of the queries: accept a Bullet object under a filter.
struct FilterCheck {
  QueryFilter f;
  bool accept(const btCollisionObject* o) const;
};
ColliderEntry* entryOf(const btCollisionObject* o);

class World {
 public:
  explicit World(Engine& engine);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Engine& engine() const { return *engine_; }
  btDiscreteDynamicsWorld& bt() { return *world_; }

  void attach(Collider& c);
  void detach(Collider& c);
  void changed(Collider& c);
  void attach(Rigidbody& r);
  void detach(Rigidbody& r);
  void changed(Rigidbody& r);       // mass, drag, gravity: applied in place
  void kinematicChanged(Rigidbody& r);
  void attach(Joint& j);
  void detach(Joint& j);
  void changed(Joint& j);

  // The body, built with any pending changes of its object; null when it is not in the world.
  btRigidBody* bodyOf(Rigidbody& r);
  ColliderEntry* ready(const Collider& c);   // built and synced; null when not in the world

  // Pushes moved transforms (and, with `layers`, changed layers) into Bullet.
  void sync(bool layers = false);
  void beginBatch() { ++batchDepth_; }
  void endBatch() {
    if (batchDepth_ > 0 && --batchDepth_ == 0) batchSynced_ = false;
  }
  void step(float dt);
  void afterStep();

  void debugColliders(std::vector<DebugCollider>& out);
  vec3 gravity() const { return gravity_; }
  void setGravity(vec3 g);

 private:
  struct PairKey {
    ObjectId a = 0, b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
  };
  struct PairState {
    Ref<Collider> a, b;
    Collision contactA;   // as seen by a (other = b)
    bool trigger = false;
  };

  ObjectEntry& objectFor(GameObject& go);
  void dropObjectIfEmpty(ObjectEntry* o);
  void markDirty(ObjectEntry* o);
  void rebuild(ObjectEntry& o);
  void removeFromWorld(ObjectEntry& o);
  bool buildShape(ColliderEntry& e, vec3 scale);
  void configureBody(BodyEntry& b, const btTransform& objectPose);
  void addOwn(ColliderEntry& e, const btTransform& pose, bool kinematic);
  void removeJointsOf(BodyEntry& b);
  void buildJoint(JointEntry& j);
  void removeJoint(JointEntry& j);
  void forgetPairs(ObjectId colliderId);
  void syncObject(ObjectEntry& o, bool layers = true);
  std::uint64_t syncedStamp_ = 0;
  bool syncedOnce_ = false;
  void placeOwn(ObjectEntry& o, const btTransform& pose);
  void writeBack();
  void resortBodies();

  Engine* engine_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> pairFilter_;
  vec3 gravity_{0.f, -9.81f, 0.f};

  std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders_;
  std::unordered_map<const Rigidbody*, std::unique_ptr<BodyEntry>> bodies_;
  std::unordered_map<const Joint*, std::unique_ptr<JointEntry>> joints_;
  std::unordered_map<ObjectId, std::unique_ptr<ObjectEntry>> objectsById_;
  std::vector<ObjectEntry*> objects_;
  std::vector<ObjectEntry*> dirty_;
  std::vector<BodyEntry*> dynamicOrder_;   // dynamic bodies in write-back order
  bool orderStale_ = true;
  bool jointsDirty_ = false;
  int batchDepth_ = 0;
  bool batchSynced_ = false;

  std::map<PairKey, PairState> pairs_;
};

btCollisionShape* shapeOf(const ColliderEntry& e);

World* currentWorld();
World* worldFor(Engine& e);
World* createWorld(Engine& e);   // or the existing one
void destroyWorld(Engine& e);
void destroyAllWorlds();

}  // namespace eng::physics::detail
