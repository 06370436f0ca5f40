/*
 * Keeps one Bullet world per engine in step with the scene. Components register entries here and
 * mostly just mark their object dirty; sync() rebuilds dirty objects, moves those whose transform
 * changed, then builds waiting joints. step() syncs, simulates and writes dynamic poses back to
 * the transforms, and afterStep() turns the resulting contacts into enter, stay and exit callbacks
 * by comparing them with the pairs of the previous step. One object may own several Bullet
 * objects: a body shaped by its primary collider, and a separate one for each further collider.
 */
#include "engine/physics/internal/world.hpp"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"

namespace eng::physics::detail {

namespace {

// Scale components smaller than this in absolute value make a collider degenerate, and rebuild()
// leaves it out.
constexpr float kMinScale = 1e-4f;
constexpr float kTouchDistance = 1e-3f;     // contact points nearer than this count as touching
constexpr float kTeleportDistance = 1.f;    // a kinematic body that jumps further does not fling others
// Speeds, linear and angular, below which Bullet may put a body to sleep.
constexpr float kLinearSleep = 0.1f;
constexpr float kAngularSleep = 0.15f;

// The pair filter: which broadphase pairs Bullet should examine at all.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ColliderEntry* a = entryOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ColliderEntry* b = entryOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    // A body without a primary collider has a null user pointer and so no entry, which keeps its
    // placeholder sphere from pairing with anything.
    if (!a || !b) return false;
    if (a->objectId == b->objectId) return false;
    if (a->isStatic && b->isStatic) return false;
    // Kinematic against static or kinematic, with no trigger involved, would be computed for nothing.
    if (!(a->isDynamic || b->isDynamic || a->isTrigger || b->isTrigger)) return false;
    return layersCollide(a->layer, b->layer);
  }
};

float minComponent(vec3 v) { return std::min(v.x, std::min(v.y, v.z)); }
float maxComponent(vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

bool scaleDiffers(vec3 a, vec3 b) {
  const vec3 d = glm::abs(a - b);
  // The tolerance grows with the size of b: at a scale of 100 a difference of 1e-4 is ignored,
  // while at 1 or less the limit is 1e-6. This keeps rounding in the transform hierarchy from
  // causing rebuilds.
  return maxComponent(d) > 1e-6f * std::max(1.f, maxComponent(glm::abs(b)));
}

// Counts ancestors, so a root has depth 0. writeBack() relies on parents having a smaller depth
// than their children.
int depthOf(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

btTransform offsetBy(vec3 local) { return btTransform(btQuaternion::getIdentity(), toBt(local)); }

// Owns the worlds, keyed by engine. The cached pair saves the map lookup in currentWorld();
// whatever adds or removes a world must clear it, or a destroyed world could be returned.
struct WorldRegistry {
  std::map<Engine*, std::unique_ptr<World>> worlds;
  Engine* cachedEngine = nullptr;
  World* cachedWorld = nullptr;
};
WorldRegistry& registry() {
  static WorldRegistry r;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

MeshStorage::~MeshStorage() {
  // The tree reads the vertex array, so it goes first; the array in turn points into the raw
  // vertex and index buffers.
  bvh.reset();
  array.reset();
}

// The primary collider is represented by the rigid body and any other by its own object. Before
// the first build both may be missing and the result is null.
btCollisionObject* ColliderEntry::btObject() const {
  if (body) return body->body.get();
  return own.get();
}

bool ColliderEntry::inWorld() const { return body ? body->inWorld : ownInWorld; }

ColliderEntry* entryOf(const btCollisionObject* o) {
  return o ? static_cast<ColliderEntry*>(o->getUserPointer()) : nullptr;
}

bool FilterCheck::accept(const btCollisionObject* o) const {
  const ColliderEntry* e = entryOf(o);
  if (!e || !e->collider) return false;
  // The object's layer as it is now: a layer change reaches the pair filter only at the next step.
  if (!(f.mask & layerBit(e->collider->gameObject().layer()))) return false;
  if (e->isTrigger && !f.hitTriggers) return false;
  // Only truly dynamic bodies are dropped by this option; kinematic ones still pass.
  if (!f.hitDynamic && e->isDynamic) return false;
  if (f.ignore && e->collider == f.ignore) return false;
  if (f.ignoreRoot && e->collider->transform().isChildOf(f.ignoreRoot->transform())) return false;
  return true;
}

World* worldFor(Engine& e) {
  auto& r = registry();
  auto it = r.worlds.find(&e);
  return it == r.worlds.end() ? nullptr : it->second.get();
}

World* currentWorld() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  auto& r = registry();
  // A null result is never served from the cache, so a world created later is found by the next
  // call.
  if (r.cachedEngine == e && r.cachedWorld) return r.cachedWorld;
  World* w = worldFor(*e);
  r.cachedEngine = e;
  r.cachedWorld = w;
  return w;
}

World* createWorld(Engine& e) {
  auto& r = registry();
  auto& slot = r.worlds[&e];
  // Asking again for the same engine returns the existing world.
  if (!slot) slot = std::make_unique<World>(e);
  r.cachedEngine = nullptr;
  r.cachedWorld = nullptr;
  return slot.get();
}

void destroyWorld(Engine& e) {
  auto& r = registry();
  r.cachedEngine = nullptr;
  r.cachedWorld = nullptr;
  auto it = r.worlds.find(&e);
  if (it == r.worlds.end()) return;
  std::unique_ptr<World> w = std::move(it->second);
  // The world leaves the map before it is destroyed, so code that runs during its destruction can
  // no longer look it up.
  r.worlds.erase(it);
  w.reset();
}

void destroyAllWorlds() {
  auto& r = registry();
  r.cachedEngine = nullptr;
  r.cachedWorld = nullptr;
  auto worlds = std::move(r.worlds);
  r.worlds.clear();
  worlds.clear();
}

// ---------------------------------------------------------------------------------------------------------

World::World(Engine& engine) : engine_(&engine) {
  // The Bullet world keeps plain pointers to these parts, so they are created before it and must
  // outlive it.
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                     config_.get());
  world_->setGravity(toBt(gravity_));
  pairFilter_ = std::make_unique<PairFilter>();
  // This callback replaces Bullet's own group and mask test for broadphase pairs.
  world_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
}

World::~World() {
  // Bullet crashes at exit unless its world is empty when it goes: constraints first, then every object.
  for (auto& [joint, j] : joints_) {
    removeJoint(*j);
    j->joint->world_ = nullptr;
    j->joint->entry_ = nullptr;
  }
  for (ObjectEntry* o : objects_) removeFromWorld(*o);
  for (auto& [c, e] : colliders_) {
    e->collider->world_ = nullptr;
    e->collider->entry_ = nullptr;
  }
  for (auto& [r, b] : bodies_) {
    if (b->body) {
      // The motion is handed back to the component, so a body attached to another world later
      // carries on with it.
      b->rb->velocity_ = toGlm(b->body->getLinearVelocity());
      b->rb->angularVelocity_ = toGlm(b->body->getAngularVelocity());
    }
    b->rb->world_ = nullptr;
    b->rb->entry_ = nullptr;
  }
  // Catches whatever was added to Bullet without an entry here. Going backwards keeps the
  // remaining indices valid while the arrays shrink.
  for (int i = world_->getNumConstraints() - 1; i >= 0; --i) world_->removeConstraint(world_->getConstraint(i));
  auto& objs = world_->getCollisionObjectArray();
  for (int i = objs.size() - 1; i >= 0; --i) world_->removeCollisionObject(objs[i]);
  joints_.clear();
  pairs_.clear();
  bodies_.clear();
  colliders_.clear();
  objects_.clear();
  objectsById_.clear();
  // The parts are released after the world that uses them, in reverse order of their creation; the
  // pair filter must last until the world with its pair cache pointer is gone.
  world_.reset();
  pairFilter_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
}

void World::setGravity(vec3 g) {
  if (!isFinite(g)) {
    log::warning("physics::setGravity ignored a non-finite value");
    return;
  }
  gravity_ = g;
  world_->setGravity(toBt(g));
  // Bullet's setGravity passes over sleeping bodies, so each one is given the new value here and
  // woken; otherwise a resting body would stay where it is when gravity turns sideways.
  for (auto& [r, b] : bodies_) {
    if (b->inWorld && b->dynamic && b->rb->useGravity()) {
      b->body->setGravity(toBt(g));
      b->body->activate(true);
    }
  }
}

// ---- registration ----

ObjectEntry& World::objectFor(GameObject& go) {
  auto& slot = objectsById_[go.id()];
  if (!slot) {
    slot = std::make_unique<ObjectEntry>();
    slot->go = &go;
    slot->id = go.id();
    slot->dirty = false;
    slot->index = objects_.size();
    objects_.push_back(slot.get());
  }
  return *slot;
}

void World::dropObjectIfEmpty(ObjectEntry* o) {
  if (!o->colliders.empty() || !o->bodies.empty()) return;
  removeFromWorld(*o);
  // sync() would otherwise rebuild an entry that has been freed.
  std::erase(dirty_, o);
  const std::size_t i = o->index;
  // Removes without shifting: the last entry takes the free slot and its index is updated. When
  // entry 0 of 3 goes, entry 2 moves to slot 0. It also holds when the entry is itself the last.
  objects_[i] = objects_.back();
  objects_[i]->index = i;
  objects_.pop_back();
  objectsById_.erase(o->id);
}

void World::markDirty(ObjectEntry* o) {
  // The flag keeps an object from being queued twice, however many of its components change before
  // the next sync.
  if (o->dirty) return;
  o->dirty = true;
  dirty_.push_back(o);
}

// Only registers the collider. Its shape and Bullet object are made by the next rebuild of the
// game object, so attaching several components costs one rebuild.
void World::attach(Collider& c) {
  if (colliders_.count(&c)) {
    changed(c);
    return;
  }
  auto e = std::make_unique<ColliderEntry>();
  e->collider = &c;
  e->objectId = c.id();
  ObjectEntry& o = objectFor(c.gameObject());
  e->object = &o;
  o.colliders.push_back(e.get());
  c.world_ = this;
  c.entry_ = e.get();
  colliders_[&c] = std::move(e);
  markDirty(&o);
}

void World::detach(Collider& c) {
  auto it = colliders_.find(&c);
  if (it == colliders_.end()) return;
  ColliderEntry* e = it->second.get();
  ObjectEntry* o = e->object;
  // Bullet must let go of the object before the entry that owns the shape is erased. The whole
  // game object is taken out, since losing this collider can change which one shapes the body; the
  // next sync puts the rest back.
  removeFromWorld(*o);
  // Pairs are dropped without exit events, so the partner gets no onTriggerExit or onCollisionExit
  // for a detached collider.
  forgetPairs(c.id());
  std::erase(o->colliders, e);
  for (BodyEntry* b : o->bodies)
    if (b->primary == e) b->primary = nullptr;
  c.world_ = nullptr;
  c.entry_ = nullptr;
  colliders_.erase(it);
  markDirty(o);
  dropObjectIfEmpty(o);
}

void World::changed(Collider& c) {
  auto it = colliders_.find(&c);
  if (it == colliders_.end()) return;
  ColliderEntry* e = it->second.get();
  e->shapeDirty = true;
  // Dropping the stored triangles makes buildShape() read the shared mesh again. A mere change of
  // scale does not pass through here and keeps them.
  e->mesh.reset();
  markDirty(e->object);
}

void World::attach(Rigidbody& r) {
  if (bodies_.count(&r)) return;
  auto b = std::make_unique<BodyEntry>();
  b->rb = &r;
  ObjectEntry& o = objectFor(r.gameObject());
  b->object = &o;
  o.bodies.push_back(b.get());
  r.world_ = this;
  r.entry_ = b.get();
  bodies_[&r] = std::move(b);
  markDirty(&o);
}

void World::detach(Rigidbody& r) {
  auto it = bodies_.find(&r);
  if (it == bodies_.end()) return;
  BodyEntry* b = it->second.get();
  ObjectEntry* o = b->object;
  removeFromWorld(*o);
  removeJointsOf(*b);
  if (b->body) {
    // Read after the removal but before the entry dies, so that enabling the component again
    // resumes with the same velocities.
    r.velocity_ = toGlm(b->body->getLinearVelocity());
    r.angularVelocity_ = toGlm(b->body->getAngularVelocity());
  }
  // From here on the collider is no longer represented by this body; the next rebuild gives it an
  // object of its own.
  if (b->primary) b->primary->body = nullptr;
  std::erase(o->bodies, b);
  // dynamicOrder_ and the joint entries hold plain pointers to this entry, so both are cleaned
  // before it is freed.
  std::erase(dynamicOrder_, b);
  for (auto& [jp, j] : joints_) {
    if (j->a == b) j->a = nullptr;
    if (j->b == b) j->b = nullptr;
  }
  r.world_ = nullptr;
  r.entry_ = nullptr;
  bodies_.erase(it);
  orderStale_ = true;
  markDirty(o);
  dropObjectIfEmpty(o);
}

// Applies new settings to a live body in place, which keeps its contacts and joints. A body that
// is out of the world is queued instead, and configureBody() reads the same settings there.
void World::changed(Rigidbody& r) {
  auto it = bodies_.find(&r);
  if (it == bodies_.end()) return;
  BodyEntry& b = *it->second;
  if (!b.inWorld) {
    markDirty(b.object);
    return;
  }
  btRigidBody& body = *b.body;
  // Bullet multiplies velocity by (1 - damping)^dt, so this conversion gives a decay of exp(-drag
  // * t). A drag of 1 becomes a damping of about 0.632, which leaves about 37% of the speed after
  // one second.
  body.setDamping(1.f - std::exp(-r.drag()), 1.f - std::exp(-r.angularDrag()));
  if (b.dynamic) {
    btVector3 inertia(0, 0, 0);
    body.getCollisionShape()->calculateLocalInertia(r.mass(), inertia);
    body.setMassProps(r.mass(), inertia);
    // setMassProps changes only the local inertia; the world tensor used by torques is refreshed
    // here.
    body.updateInertiaTensor();
    if (r.useGravity()) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      // Must follow setMassProps, because Bullet stores gravity as a force worked out from the
      // current mass.
      body.setGravity(toBt(gravity_));
    } else {
      // The flag stops Bullet from giving the body the world's gravity again when that changes or
      // when the body is added back.
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    body.activate(true);
  }
}

void World::kinematicChanged(Rigidbody& r) {
  auto it = bodies_.find(&r);
  if (it == bodies_.end()) return;
  BodyEntry& b = *it->second;
  if (b.body) {
    // An existing Bullet body keeps its velocities through a rebuild, so they are cleared on it
    // directly, along with forces still waiting for a step.
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
  }
  markDirty(b.object);
  // Right away, so that calls after the switch act on the new kind of body.
  std::erase(dirty_, b.object);
  rebuild(*b.object);
}

void World::attach(Joint& j) {
  if (joints_.count(&j)) {
    changed(j);
    return;
  }
  auto e = std::make_unique<JointEntry>();
  e->joint = &j;
  j.world_ = this;
  j.entry_ = e.get();
  joints_[&j] = std::move(e);
  jointsDirty_ = true;
}

void World::detach(Joint& j) {
  auto it = joints_.find(&j);
  if (it == joints_.end()) return;
  removeJoint(*it->second);
  j.world_ = nullptr;
  j.entry_ = nullptr;
  joints_.erase(it);
}

void World::changed(Joint& j) {
  auto it = joints_.find(&j);
  if (it == joints_.end()) return;
  removeJoint(*it->second);
  // The joint's anchor or axis may have changed, so its frames are measured again from the current
  // poses. Joints removed by a body rebuild keep theirs.
  it->second->framesValid = false;
  jointsDirty_ = true;
}

btRigidBody* World::bodyOf(Rigidbody& r) {
  auto it = bodies_.find(&r);
  if (it == bodies_.end()) return nullptr;
  BodyEntry& b = *it->second;
  // Rebuilds just this object when it is waiting, so a setter called right after a change acts on
  // the current body. A transform that merely moved is not picked up here; that is left to sync().
  if (b.object->dirty) {
    std::erase(dirty_, b.object);
    rebuild(*b.object);
  }
  return b.inWorld ? b.body.get() : nullptr;
}

ColliderEntry* World::ready(const Collider& c) {
  auto it = colliders_.find(&c);
  if (it == colliders_.end()) return nullptr;
  sync();
  ColliderEntry* e = it->second.get();
  syncObject(*e->object);   // its own pose even inside a sync batch
  return e->inWorld() ? e : nullptr;
}

// ---- building ----

bool World::buildShape(ColliderEntry& e, vec3 scale) {
  e.shapeDirty = false;
  e.builtScale = scale;
  e.shape.reset();
  e.broken = false;
  const vec3 s = glm::abs(scale);
  e.degenerate = minComponent(s) < kMinScale || !isFinite(scale);
  if (e.degenerate) return false;
  Collider& c = *e.collider;
  switch (c.kind()) {
    case ColliderKind::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      const vec3 he = glm::max(box.size() * 0.5f * s, vec3(1e-4f));
      auto shape = std::make_unique<btBoxShape>(toBt(he));
      // The margin is limited by the thinnest side so that it does not swallow a flat box: half
      // extents (1, 0.5, 0.05) give 0.01 instead of 0.04.
      shape->setMargin(std::min(0.04f, 0.2f * minComponent(he)));
      e.shape = std::move(shape);
      break;
    }
    case ColliderKind::Sphere: {
      const auto& sph = static_cast<const SphereCollider&>(c);
      // A Bullet sphere cannot be stretched, so the largest component counts: radius 0.5 at scale
      // (1, 2, 1) becomes 1.
      e.shape = std::make_unique<btSphereShape>(std::max(sph.radius() * maxComponent(s), 1e-4f));
      break;
    }
    case ColliderKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = std::clamp(cap.direction(), 0, 2);
      float across = 0;
      for (int i = 0; i < 3; ++i)
        if (i != axis) across = std::max(across, s[i]);
      // The radius follows the larger scale across the axis and the height the scale along it.
      // Radius 0.5 and height 2 along Y at scale (1, 3, 2) give r = 1, h = 6 and a cylinder of 4.
      // The height is never less than the diameter, so the cylinder length cannot become negative.
      const float r = std::max(cap.radius() * across, 1e-4f);
      const float h = std::max(cap.height() * s[axis], 2.f * r);
      const float cyl = h - 2.f * r;
      if (axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
      else if (axis == 2) e.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
      else e.shape = std::make_unique<btCapsuleShape>(r, cyl);
      break;
    }
    case ColliderKind::Mesh: {
      const auto& mc = static_cast<const MeshCollider&>(c);
      const TriangleMesh* tm = mc.sharedMesh();
      std::string why = "it has no triangles";
      if (!tm || tm->indices.empty() || !validTriangleMesh(*tm, &why)) {
        log::warnOnce("mesh-broken:" + std::to_string(c.id()), "MeshCollider on '{0}': {1}; it collides with nothing",
                      c.gameObject().path(), why);
        e.broken = true;
        return false;
      }
      if (mc.convex()) {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false skips the bounds update for each point; recalcLocalAabb() does it once at
        // the end.
        for (vec3 v : tm->vertices) hull->addPoint(toBt(v), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.005f);
        hull->setLocalScaling(toBt(s));
        e.shape = std::move(hull);
        break;
      }
      if (!e.mesh) {
        auto m = std::make_unique<MeshStorage>();
        m->vertices.reserve(tm->vertices.size() * 3);
        for (vec3 v : tm->vertices) {
          m->vertices.push_back(v.x);
          m->vertices.push_back(v.y);
          m->vertices.push_back(v.z);
        }
        m->indices.assign(tm->indices.begin(), tm->indices.end());
        // Bullet does not copy these buffers, so the vectors in MeshStorage must not be resized or
        // freed while the array is in use. Moving the unique_ptr leaves their addresses alone.
        m->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(m->indices.size() / 3), m->indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(tm->vertices.size()), m->vertices.data(), static_cast<int>(3 * sizeof(float)));
        m->bvh = std::make_unique<btBvhTriangleMeshShape>(m->array.get(), true);
        e.mesh = std::move(m);
      }
      // The tree is built in unscaled units and wrapped for other scales, so rescaling does not
      // rebuild it. At scale 1 no wrapper is made, e.shape stays null and shapeOf() falls back to
      // the tree.
      if (scaleDiffers(s, vec3(1.f))) {
        e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(e.mesh->bvh.get(), toBt(s));
      }
      break;
    }
  }
  return true;
}

btCollisionShape* shapeOf(const ColliderEntry& e) {
  // The wrapper or convex shape takes precedence; returning the raw tree of a scaled mesh would
  // lose the scale.
  if (e.shape) return e.shape.get();
  return e.mesh ? e.mesh->bvh.get() : nullptr;
}

// Takes the Bullet objects of one game object out of the simulation but keeps them allocated, so a
// rebuild can reuse them.
void World::removeFromWorld(ObjectEntry& o) {
  for (BodyEntry* b : o.bodies) {
    if (!b->inWorld) continue;
    // Constraints refer to the body, so they go before it does; removeJointsOf() also arranges for
    // them to be built again.
    removeJointsOf(*b);
    world_->removeRigidBody(b->body.get());
    b->inWorld = false;
    orderStale_ = true;
  }
  for (ColliderEntry* c : o.colliders) {
    if (!c->ownInWorld) continue;
    world_->removeRigidBody(c->own.get());
    c->ownInWorld = false;
  }
  o.inWorld = false;
}

// Places a collider that does not shape a body as a Bullet object with zero mass. It is kinematic
// when it has to follow something that moves and static otherwise.
void World::addOwn(ColliderEntry& e, const btTransform& pose, bool kinematic) {
  btCollisionShape* shape = shapeOf(e);
  if (!shape) return;
  // The object sits at the collider's centre, given in local units: centre (0, 1, 0) at scale 2 is
  // an offset of (0, 2, 0), then turned by the pose.
  const btTransform p = pose * offsetBy(e.collider->center() * e.object->scale);
  if (!e.own) {
    btRigidBody::btRigidBodyConstructionInfo ci(0.f, nullptr, shape);
    e.own = std::make_unique<btRigidBody>(ci);
  } else {
    e.own->setCollisionShape(shape);
  }
  e.isStatic = !kinematic;
  e.isDynamic = false;
  e.isTrigger = e.collider->isTrigger();
  e.layer = e.object->layer;
  e.own->setUserPointer(&e);
  int flags = e.own->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  // A trigger still produces contact points, which afterStep() reads, but the solver does not push
  // on them.
  if (e.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  e.own->setCollisionFlags(flags);
  e.own->setWorldTransform(p);
  // Bullet works out a kinematic object's velocity from the difference between this transform and
  // the world transform, so equal values mean that it starts at rest.
  e.own->setInterpolationWorldTransform(p);
  e.own->setLinearVelocity(btVector3(0, 0, 0));
  e.own->setAngularVelocity(btVector3(0, 0, 0));
  // Group 1 and mask -1 leave the decision to the pair filter for simulation and to FilterCheck
  // for queries.
  world_->addRigidBody(e.own.get(), 1, -1);
  // Bullet skips sleeping kinematic objects when it derives their velocities, so one that fell
  // asleep would no longer push what it moves into.
  if (kinematic) e.own->forceActivationState(DISABLE_DEACTIVATION);
  e.ownInWorld = true;
}

void World::configureBody(BodyEntry& b, const btTransform& objectPose) {
  Rigidbody& rb = *b.rb;
  ColliderEntry* primary = b.primary;
  // Bullet needs a shape on each body, so one without a usable collider gets this small sphere
  // with its contact response turned off.
  if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
  btCollisionShape* shape = primary ? shapeOf(*primary) : b.placeholder.get();
  const bool concave = primary && !primary->collider->convex();
  if (concave && !rb.isKinematic()) {
    log::warnOnce("concave-dynamic:" + std::to_string(rb.id()),
                  "Rigidbody on '{0}': a non-convex mesh collider cannot be dynamic; the body stays kinematic",
                  rb.gameObject().path());
  }
  // A non-convex mesh forces the kinematic path whatever the component asks for; b.dynamic below
  // records the outcome, which the component's methods test.
  const bool kinematic = rb.isKinematic() || concave;
  b.forcedKinematic = concave && !rb.isKinematic();
  b.comOffset = primary ? primary->collider->center() : vec3(0.f);
  // Bullet puts a body's origin at its centre of mass, so the body is placed at the collider's
  // centre rather than at the object's origin.
  const btTransform p = objectPose * offsetBy(b.comOffset * b.object->scale);

  const bool fresh = !b.body;
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo ci(0.f, nullptr, shape);
    b.body = std::make_unique<btRigidBody>(ci);
  } else {
    b.body->setCollisionShape(shape);
  }
  btRigidBody& body = *b.body;
  body.setUserPointer(primary);
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                           btCollisionObject::CF_KINEMATIC_OBJECT |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (kinematic) {
    body.setMassProps(0.f, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(rb.mass(), inertia);
    body.setMassProps(rb.mass(), inertia);
  }
  if (!primary) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // setMassProps sets or clears the static flag by itself according to the mass, so the flags
  // worked out above are written after it.
  body.setCollisionFlags(flags & ~btCollisionObject::CF_STATIC_OBJECT);
  body.updateInertiaTensor();
  body.setDamping(1.f - std::exp(-rb.drag()), 1.f - std::exp(-rb.angularDrag()));
  body.setSleepingThresholds(kLinearSleep, kAngularSleep);
  if (!kinematic) {
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    // The thinnest side of the bounds decides when continuous collision starts. For a unit cube,
    // moving more than 0.5 in one step makes Bullet sweep a sphere of radius 0.4 along the path.
    const float extent = minComponent(toGlm(mx - mn));
    body.setCcdMotionThreshold(0.5f * extent);
    body.setCcdSweptSphereRadius(0.4f * extent);
  } else {
    body.setCcdMotionThreshold(0.f);
  }
  body.setWorldTransform(p);
  body.setInterpolationWorldTransform(p);
  // The stored velocities seed only a new Bullet body. A reused one still carries its live motion,
  // which a rebuild after a change of scale must not overwrite.
  if (fresh) {
    body.setLinearVelocity(toBt(rb.velocity_));
    body.setAngularVelocity(toBt(rb.angularVelocity_));
  }
  if (kinematic) {
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  }
  body.setInterpolationLinearVelocity(body.getLinearVelocity());
  body.setInterpolationAngularVelocity(body.getAngularVelocity());
  world_->addRigidBody(&body, 1, -1);
  if (kinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Done after addRigidBody, which itself assigns the world's gravity to a dynamic body unless
    // the flag is already set.
    if (rb.useGravity()) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(toBt(gravity_));
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    // A body that was kinematic still has deactivation disabled, and the plain setter does not
    // leave that state; forcing it lets the body sleep again.
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  if (primary) {
    primary->body = &b;
    primary->isStatic = false;
    primary->isDynamic = !kinematic;
    primary->isTrigger = false;
    primary->layer = b.object->layer;
  }
  b.inWorld = true;
  b.dynamic = !kinematic;
  b.depth = depthOf(rb.transform());
  orderStale_ = true;
  // Joints that could not be built while this body was missing get another try.
  jointsDirty_ = true;
}

// Brings one game object into the Bullet world from its current components: everything is taken
// out, layer, scale and pose are read afresh, shapes that no longer fit are rebuilt, and the live
// parts are added again. The first live, non-trigger, usable collider becomes the primary if there
// is a live body.
void World::rebuild(ObjectEntry& o) {
  o.dirty = false;
  removeFromWorld(o);
  GameObject& go = *o.go;
  Transform& t = go.transform();
  o.layer = go.layer();
  // Recording the stamp along with the pose tells syncObject() that this pose is already in place.
  o.stamp = t.changeStamp();
  o.scale = t.lossyScale();
  const btTransform pose = toBt(t.position(), t.rotation());

  // Component order decides which collider shapes the body.
  const auto& comps = go.components();
  for (ColliderEntry* c : o.colliders) {
    c->order = 0;
    for (std::size_t i = 0; i < comps.size(); ++i) {
      if (comps[i].get() == c->collider) {
        c->order = static_cast<int>(i);
        break;
      }
    }
  }
  std::sort(o.colliders.begin(), o.colliders.end(),
            [](const ColliderEntry* a, const ColliderEntry* b) { return a->order < b->order; });

  BodyEntry* body = nullptr;
  for (BodyEntry* b : o.bodies) {
    if (!b->rb->isLive()) continue;
    if (!body) {
      body = b;
    } else {
      log::warnOnce("second-body:" + std::to_string(go.id()), "'{0}' has more than one Rigidbody; only the first is used",
                    go.path());
    }
  }
  ColliderEntry* primary = nullptr;
  std::vector<ColliderEntry*> own;
  for (ColliderEntry* c : o.colliders) {
    c->body = nullptr;
    if (!c->collider->isLive()) continue;
    const bool wasDegenerate = c->degenerate;
    if (c->shapeDirty || scaleDiffers(c->builtScale, o.scale) || !shapeOf(*c)) buildShape(*c, o.scale);
    if (c->degenerate) {
      // The warning comes only on the change from usable to degenerate, not on each rebuild while
      // the object stays flat.
      if (!wasDegenerate) {
        log::warning("physics: collider on '{0}' is scaled below 1e-4 and is taken out of the world",
                     go.path());
        forgetPairs(c->collider->id());
      }
      continue;
    }
    if (c->broken) continue;
    if (body && !primary && !c->collider->isTrigger()) {
      primary = c;
      continue;
    }
    own.push_back(c);
  }
  // Further colliders next to a body are not joined to its shape. They become kinematic objects
  // that follow the transform, even if the body is dynamic.
  for (ColliderEntry* c : own) addOwn(*c, pose, body != nullptr || c->collider->kinematicProxy());
  if (body) {
    body->primary = primary;
    configureBody(*body, pose);
  }
  o.inWorld = body != nullptr || !own.empty();
}

// ---- joints ----

void World::removeJointsOf(BodyEntry& b) {
  for (auto& [jp, j] : joints_) {
    if (j->inWorld && (j->a == &b || j->b == &b)) {
      removeJoint(*j);
      jointsDirty_ = true;
    }
  }
}

// Destroys the Bullet constraint but leaves the stored frames and framesValid alone, so
// buildJoint() can restore the joint in its old rest pose.
void World::removeJoint(JointEntry& j) {
  if (j.inWorld && j.constraint) world_->removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.inWorld = false;
  j.a = nullptr;
  j.b = nullptr;
}

// Creates the constraint once the needed bodies are in the world. If one is still missing it
// returns quietly, and the joint stays on the list for the next time jointsDirty_ is set.
void World::buildJoint(JointEntry& j) {
  Joint& jt = *j.joint;
  if (!jt.isLive()) return;
  Rigidbody* ownRb = jt.gameObject().getComponent<Rigidbody>();
  if (!ownRb) {
    log::warnOnce("joint-nobody:" + std::to_string(jt.id()), "{0} on '{1}' needs a Rigidbody on its object",
                  jt.typeName(), jt.gameObject().path());
    return;
  }
  BodyEntry* a = ownRb->entry_;
  if (!a || !a->inWorld) return;
  Rigidbody* otherRb = jt.connectedBody();
  BodyEntry* b = nullptr;
  if (otherRb) {
    b = otherRb->entry_;
    if (!b || !b->inWorld) return;
    if (b == a) {
      log::warnOnce("joint-self:" + std::to_string(jt.id()), "{0} on '{1}' is connected to its own body; ignored",
                    jt.typeName(), jt.gameObject().path());
      return;
    }
  }
  const ObjectEntry& oa = *a->object;
  const btTransform objA = toBt(oa.go->transform().position(), oa.go->transform().rotation());
  if (!j.framesValid) {
    // Frames are kept relative to the objects, so rebuilding a body (a kinematic switch) keeps the rest pose.
    Transform& t = jt.transform();
    const vec3 anchorW = t.transformPoint(jt.anchor());
    vec3 axisW = normalizeOrZero(t.transformDirection(jt.axis()));
    if (axisW == vec3(0.f)) axisW = t.right();
    quat q;
    // Bullet turns a hinge about the Z axis of its frame and twists a cone about X, so the frame
    // is rotated to bring that axis onto the joint's axis.
    if (jt.kind() == JointKind::Hinge) q = fromToRotation(vec3(0, 0, 1), axisW);
    else if (jt.kind() == JointKind::ConeTwist) q = fromToRotation(vec3(1, 0, 0), axisW);
    else q = t.rotation();
    const btTransform frameW = toBt(anchorW, q);
    j.frameA = objA.inverse() * frameW;
    if (b) {
      const Transform& tb = b->object->go->transform();
      j.frameB = toBt(tb.position(), tb.rotation()).inverse() * frameW;
    } else {
      // Without a connected body the other end is Bullet's fixed body at the world origin, whose
      // local space is world space.
      j.frameB = frameW;
    }
    j.framesValid = true;
  }
  // Turns an object-relative frame into a body-relative one by removing the centre offset: an
  // anchor 2 above the object with a body centre 1 above it ends up 1 above the body.
  const btTransform frameA = offsetBy(a->comOffset * oa.scale).inverse() * j.frameA;
  const btTransform frameB = b ? offsetBy(b->comOffset * b->object->scale).inverse() * j.frameB : j.frameB;
  btRigidBody& ra = *a->body;
  btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
  std::unique_ptr<btTypedConstraint> c;
  switch (jt.kind()) {
    case JointKind::ConeTwist: {
      const auto& ct = static_cast<const ConeTwistJoint&>(jt);
      auto cone = std::make_unique<btConeTwistConstraint>(ra, rb, frameA, frameB);
      cone->setLimit(glm::radians(ct.swingSpan1()), glm::radians(ct.swingSpan2()), glm::radians(ct.twistSpan()));
      c = std::move(cone);
      break;
    }
    case JointKind::Hinge: {
      const auto& hj = static_cast<const HingeJoint&>(jt);
      auto hinge = std::make_unique<btHingeConstraint>(ra, rb, frameA, frameB, false);
      // Without a setLimit call a Bullet hinge turns freely.
      if (hj.useLimits()) hinge->setLimit(glm::radians(hj.lowerLimit()), glm::radians(hj.upperLimit()));
      c = std::move(hinge);
      break;
    }
    case JointKind::Fixed:
      c = std::make_unique<btFixedConstraint>(ra, rb, frameA, frameB);
      break;
  }
  // The second argument disables collision between the linked bodies, hence the negation.
  world_->addConstraint(c.get(), !jt.enableCollision());
  j.constraint = std::move(c);
  j.a = a;
  j.b = b;
  j.inWorld = true;
  // Sleeping bodies would ignore the new constraint until something else woke them.
  ra.activate(true);
  if (b) b->body->activate(true);
}

// ---- pairs ----

void World::forgetPairs(ObjectId colliderId) {
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->first.a == colliderId || it->first.b == colliderId) it = pairs_.erase(it);
    else ++it;
  }
}

// ---- sync and step ----

void World::placeOwn(ObjectEntry& o, const btTransform& pose) {
  for (ColliderEntry* c : o.colliders) {
    if (!c->ownInWorld) continue;
    const btTransform p = pose * offsetBy(c->collider->center() * o.scale);
    if (c->isStatic) {
      c->own->setWorldTransform(p);
      c->own->setInterpolationWorldTransform(p);
    } else {
      // A normal move leaves the old interpolation transform in place, and Bullet turns the gap
      // into a velocity: 0.5 units in a 0.02 s step pushes at 25 units per second. A jump of more
      // than 1 unit closes the gap first, so the object arrives at rest.
      if ((p.getOrigin() - c->own->getInterpolationWorldTransform().getOrigin()).length() > kTeleportDistance)
        c->own->setInterpolationWorldTransform(p);
      c->own->setWorldTransform(p);
    }
    // Refreshes the broadphase box at once, so queries made before the next step find the object
    // at its new place.
    world_->updateSingleAabb(c->own.get());
  }
}

void World::syncObject(ObjectEntry& o, bool layers) {
  GameObject& go = *o.go;
  if (layers && go.layer() != o.layer) {
    // The pair filter works from cached layers, and pairs already formed are not filtered again;
    // removing and adding the object makes Bullet ask anew.
    rebuild(o);
    return;
  }
  Transform& t = go.transform();
  const std::uint64_t s = t.changeStamp();
  if (s == o.stamp) return;
  const vec3 sc = t.lossyScale();
  // The scale is baked into the shapes and centre offsets, so moving the objects is not enough.
  if (scaleDiffers(sc, o.scale)) {
    rebuild(o);
    return;
  }
  o.stamp = s;
  const btTransform pose = toBt(t.position(), t.rotation());
  placeOwn(o, pose);
  for (BodyEntry* b : o.bodies) {
    if (!b->inWorld) continue;
    const btTransform p = pose * offsetBy(b->comOffset * o.scale);
    btRigidBody& body = *b->body;
    if (b->dynamic) {
      // Moved by game code: a teleport.
      body.setWorldTransform(p);
      body.setInterpolationWorldTransform(p);
      // The velocities are left as they were; a teleported body keeps its motion.
      body.activate(true);
    } else {
      if ((p.getOrigin() - body.getInterpolationWorldTransform().getOrigin()).length() > kTeleportDistance)
        body.setInterpolationWorldTransform(p);
      body.setWorldTransform(p);
    }
    world_->updateSingleAabb(&body);
  }
}

void World::sync(bool layers) {
  // Nothing moved, nothing was rebuilt: the Bullet world already matches the scene.
  if (!layers && dirty_.empty() && !jointsDirty_ && syncedStamp_ == Transform::globalStamp() && syncedOnce_) return;
  if (batchDepth_ > 0 && !layers) {
    // Within a batch the first call does the full pass. Later ones run only when something is
    // dirty, so a transform moved in between waits, apart from the one that ready() places itself.
    if (batchSynced_ && dirty_.empty() && !jointsDirty_) return;
    batchSynced_ = true;
  }
  while (!dirty_.empty()) {
    std::vector<ObjectEntry*> list;
    // The list is swapped out before the loop, so an object marked dirty during a rebuild lands in
    // the emptied vector and is handled in the next round.
    list.swap(dirty_);
    for (ObjectEntry* o : list) rebuild(*o);
  }
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    syncObject(*objects_[i], layers);
  }
  if (jointsDirty_) {
    // Joints come last because both bodies must be in the world. The flag is cleared before
    // building so that a request raised meanwhile is not lost.
    jointsDirty_ = false;
    for (auto& [jp, j] : joints_)
      if (!j->inWorld) buildJoint(*j);
  }
  syncedStamp_ = Transform::globalStamp();
  syncedOnce_ = true;
}

void World::resortBodies() {
  dynamicOrder_.clear();
  for (auto& [r, b] : bodies_)
    if (b->inWorld && b->dynamic) dynamicOrder_.push_back(b.get());
  // Parents come before children, and bodies of equal depth follow their sequence number, so the
  // order does not hang on how bodies_ is keyed.
  std::sort(dynamicOrder_.begin(), dynamicOrder_.end(), [](const BodyEntry* a, const BodyEntry* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->rb->sequence() < b->rb->sequence();
  });
  orderStale_ = false;
}

void World::writeBack() {
  if (orderStale_) resortBodies();
  std::vector<BodyEntry*> written;
  for (BodyEntry* b : dynamicOrder_) {
    // Sleeping bodies have not moved; leaving their transforms alone keeps their change stamps
    // still.
    if (!b->inWorld || !b->dynamic || !b->body->isActive()) continue;
    const btTransform& w = b->body->getWorldTransform();
    const quat q = toGlm(w.getRotation());
    // Undoes the centre offset to get the object's position: a body at (0, 3, 0) without rotation,
    // with comOffset (0, 1, 0) at scale 2, puts the object at (0, 1, 0).
    const vec3 p = toGlm(w.getOrigin()) - q * (b->comOffset * b->object->scale);
    b->object->go->transform().setPositionAndRotation(p, q);
    written.push_back(b);
  }
  // A second pass, once all transforms are written. Recording the stamps here keeps the next sync
  // from taking the simulation's own moves for teleports by game code.
  for (BodyEntry* b : written) {
    ObjectEntry& o = *b->object;
    Transform& t = o.go->transform();
    o.stamp = t.changeStamp();
    placeOwn(o, toBt(t.position(), t.rotation()));
  }
}

void World::step(float dt) {
  sync(true);
  // A zero or negative dt still brings the world up to date with the scene but simulates nothing.
  if (dt <= 0.f) return;
  if (orderStale_) resortBodies();
  // The solver changes velocities during the step, so afterStep() needs these copies to report the
  // speed of an impact.
  for (BodyEntry* b : dynamicOrder_) {
    b->linearBefore = b->body->getLinearVelocity();
    b->angularBefore = b->body->getAngularVelocity();
  }
  // Zero substeps selects Bullet's variable mode: one step of exactly dt, with nothing carried
  // over to the next call.
  world_->stepSimulation(dt, 0, dt);
  writeBack();
}

// Reports the contacts of the last step. It first gathers one record per touching collider pair,
// then compares these with pairs_ to make a list of events, and only then calls receivers, because
// a callback may change the very structures that the first two stages read.
void World::afterStep() {
  struct Found {
    PairKey key;
    ColliderEntry* a;
    ColliderEntry* b;
    bool trigger;
    Collision contactA;
  };
  std::vector<Found> found;
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    ColliderEntry* ea = entryOf(m->getBody0());
    ColliderEntry* eb = entryOf(m->getBody1());
    if (!ea || !eb) continue;
    const bool trigger = ea->isTrigger || eb->isTrigger;
    if (!trigger && !(ea->isDynamic || eb->isDynamic)) continue;
    int deepest = -1;
    float best = kTouchDistance;
    for (int k = 0; k < np; ++k) {
      const float d = m->getContactPoint(k).getDistance();
      // Negative distances are penetration, so the smallest is the deepest. Distances 0.002, -0.01
      // and -0.03 select the last; if all are above 1e-3 the pair does not count as touching.
      if (d <= best) {
        best = d;
        deepest = k;
      }
    }
    if (deepest < 0) continue;
    const btManifoldPoint& pt = m->getContactPoint(deepest);
    // normalWorldOnB points from body 1 towards body 0.
    vec3 normalA = toGlm(pt.m_normalWorldOnB);
    const vec3 point = 0.5f * (toGlm(pt.getPositionWorldOnA()) + toGlm(pt.getPositionWorldOnB()));
    const btCollisionObject* oa = m->getBody0();
    const btCollisionObject* ob = m->getBody1();
    // Bullet may swap the two bodies from one step to the next. Putting the lower id first gives a
    // pair a single key, and the normal is turned so that it still points towards a.
    if (ea->collider->id() > eb->collider->id()) {
      std::swap(ea, eb);
      std::swap(oa, ob);
      normalA = -normalA;
    }
    // Velocities from before the step: the solver has already stopped what just hit.
    auto velocityAt = [&](const btCollisionObject* o, const ColliderEntry* e) {
      const btRigidBody* r = btRigidBody::upcast(o);
      if (!r) return vec3(0.f);
      const btVector3 rel = toBt(point) - r->getCenterOfMassPosition();
      // Velocity of the contact point on a turning body: the linear part plus spin crossed with
      // the offset from the centre of mass.
      if (e->body && e->body->dynamic) return toGlm(e->body->linearBefore + e->body->angularBefore.cross(rel));
      return toGlm(r->getVelocityInLocalPoint(rel));
    };
    Found f{{ea->collider->id(), eb->collider->id()}, ea, eb, trigger, {}};
    f.contactA.collider = eb->collider;
    f.contactA.point = point;
    f.contactA.normal = normalA;
    f.contactA.relativeVelocity = velocityAt(oa, ea) - velocityAt(ob, eb);
    f.contactA.separation = best;
    found.push_back(f);
  }
  std::sort(found.begin(), found.end(), [](const Found& x, const Found& y) { return x.key < y.key; });

  enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };
  struct Pending {
    Kind kind;
    Ref<Collider> a, b;
    Collision contactA;
  };
  std::vector<Pending> events;
  std::map<PairKey, PairState> next;
  for (const Found& f : found) {
    // A pair can have more than one manifold; after sorting, the first record of a key stands for
    // the pair.
    if (next.count(f.key)) continue;
    auto it = pairs_.find(f.key);
    PairState st{Ref<Collider>(f.a->collider), Ref<Collider>(f.b->collider), f.contactA, f.trigger};
    // A new pair enters. A pair whose trigger state changed gets the exit of its old kind first,
    // then the enter of its new one. Lasting contact gives a stay event for triggers only.
    if (it == pairs_.end() || it->second.trigger != f.trigger) {
      if (it != pairs_.end())   // a collider became or stopped being a trigger while touching
        events.push_back({it->second.trigger ? Kind::TriggerExit : Kind::CollisionExit, it->second.a,
                          it->second.b, it->second.contactA});
      events.push_back({f.trigger ? Kind::TriggerEnter : Kind::CollisionEnter, st.a, st.b, f.contactA});
    } else if (f.trigger) {
      events.push_back({Kind::TriggerStay, st.a, st.b, f.contactA});
    }
    next.emplace(f.key, std::move(st));
  }
  for (auto& [key, st] : pairs_) {
    if (next.count(key)) continue;
    events.push_back({st.trigger ? Kind::TriggerExit : Kind::CollisionExit, st.a, st.b, st.contactA});
  }
  // The new state is in place before any callback runs, so one that detaches a collider and
  // thereby calls forgetPairs() edits the current map and not the old one.
  pairs_ = std::move(next);

  auto alive = [](const Ref<Collider>& r) {
    Collider* c = r.get();
    return c && c->isLive() && c->inWorld();
  };
  std::vector<ITriggerReceiver*> triggerReceivers;
  std::vector<ICollisionReceiver*> collisionReceivers;
  for (const Pending& ev : events) {
    for (int side = 0; side < 2; ++side) {
      // Checked again for each side, as the receivers of the first side may have destroyed or
      // disabled either collider. This also means that an exit is not delivered once one of the
      // two has left the world.
      if (!alive(ev.a) || !alive(ev.b)) break;
      Collider& self = side == 0 ? *ev.a.get() : *ev.b.get();
      Collider& other = side == 0 ? *ev.b.get() : *ev.a.get();
      if (ev.kind == Kind::TriggerEnter || ev.kind == Kind::TriggerStay || ev.kind == Kind::TriggerExit) {
        triggerReceivers.clear();
        self.gameObject().getComponents<ITriggerReceiver>(triggerReceivers);
        for (ITriggerReceiver* r : triggerReceivers) {
          auto* comp = dynamic_cast<Component*>(r);
          if (!comp || !comp->isLive() || !alive(ev.a) || !alive(ev.b)) continue;
          if (ev.kind == Kind::TriggerEnter)
            engine_->guarded(*comp, "onTriggerEnter", [&] { r->onTriggerEnter(other); });
          else if (ev.kind == Kind::TriggerStay)
            engine_->guarded(*comp, "onTriggerStay", [&] { r->onTriggerStay(other); });
          else
            engine_->guarded(*comp, "onTriggerExit", [&] { r->onTriggerExit(other); });
        }
      } else {
        Collision contact = ev.contactA;
        if (side == 1) {
          contact.collider = ev.a.get();
          // The record is written from the view of a, so b gets it mirrored: a normal of (0, 1, 0)
          // for a is (0, -1, 0) for b.
          contact.normal = -contact.normal;
          contact.relativeVelocity = -contact.relativeVelocity;
        }
        collisionReceivers.clear();
        self.gameObject().getComponents<ICollisionReceiver>(collisionReceivers);
        for (ICollisionReceiver* r : collisionReceivers) {
          auto* comp = dynamic_cast<Component*>(r);
          if (!comp || !comp->isLive() || !alive(ev.a) || !alive(ev.b)) continue;
          if (ev.kind == Kind::CollisionEnter)
            engine_->guarded(*comp, "onCollisionEnter", [&] { r->onCollisionEnter(contact); });
          else
            engine_->guarded(*comp, "onCollisionExit", [&] { r->onCollisionExit(other); });
        }
      }
    }
  }
}

// ---- debug ----

void World::debugColliders(std::vector<DebugCollider>& out) {
  sync();
  std::vector<const ColliderEntry*> list;
  for (auto& [c, e] : colliders_)
    if (e->inWorld()) list.push_back(e.get());
  std::sort(list.begin(), list.end(),
            [](const ColliderEntry* a, const ColliderEntry* b) { return a->collider->id() < b->collider->id(); });
  for (const ColliderEntry* e : list) {
    const Collider& c = *e->collider;
    const btCollisionObject* o = e->btObject();
    DebugCollider d;
    d.collider = &c;
    d.kind = c.kind();
    // Bodies and own objects alike sit at the collider's centre.
    const btTransform& w = o->getWorldTransform();
    const vec3 s = glm::abs(e->object->scale);
    d.position = toGlm(w.getOrigin());
    d.rotation = toGlm(w.getRotation());
    switch (c.kind()) {
      case ColliderKind::Box:
        d.halfExtents = static_cast<const BoxCollider&>(c).size() * 0.5f * s;
        break;
      case ColliderKind::Sphere:
        d.radius = static_cast<const SphereCollider&>(c).radius() * maxComponent(s);
        break;
      case ColliderKind::Capsule: {
        // Read from the built shape, since buildShape() scales and clamps the sizes. Its half
        // height leaves out the caps: 1 with radius 0.5 gives a full height of 3.
        const auto* cs = static_cast<const btCapsuleShape*>(shapeOf(*e));
        d.radius = cs->getRadius();
        d.height = 2.f * cs->getHalfHeight() + 2.f * cs->getRadius();
        d.axis = cs->getUpAxis();
        break;
      }
      case ColliderKind::Mesh:
        if (const TriangleMesh* tm = c.sharedMesh()) d.triangleCount = static_cast<int>(tm->indices.size() / 3);
        break;
    }
    d.trigger = e->isTrigger;
    d.layer = e->layer;
    if (e->isStatic) d.state = BodyState::Static;
    else if (!e->isDynamic) d.state = BodyState::Kinematic;
    else d.state = o->isActive() ? BodyState::Dynamic : BodyState::Sleeping;
    btVector3 mn, mx;
    shapeOf(*e)->getAabb(w, mn, mx);
    d.boundsMin = toGlm(mn);
    d.boundsMax = toGlm(mx);
    out.push_back(d);
  }
}

}  // namespace eng::physics::detail
