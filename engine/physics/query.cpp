/*
 * Answers spatial questions about the current physics world: ray casts, sphere and capsule sweeps,
 * sphere overlaps and the contacts of one collider. A query checks its arguments, brings the
 * Bullet world in line with the scene, then runs a Bullet test with a local callback struct that
 * can filter candidates and that records hits. Both sweeps share one helper, and makeHit turns
 * what the casts record into a RaycastHit. Bullet measures hits as fractions of the cast, so the
 * distance clamped by prepare must both place the end point and scale the fraction back.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/bullet_access.hpp"
#include "engine/physics/internal/world.hpp"
#include "engine/physics/physics.hpp"

namespace eng {

using physics::detail::ColliderEntry;
using physics::detail::entryOf;
using physics::detail::FilterCheck;
using physics::detail::toBt;
using physics::detail::toGlm;
using physics::detail::World;

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

namespace physics {
namespace {

const btCollisionObject* objectOf(const btBroadphaseProxy* p) {
  return static_cast<const btCollisionObject*>(p->m_clientObject);
}

// Normalises dir and clamps the distance; false (and nothing to do) for a bad query.
bool prepare(vec3 origin, vec3& dir, float& maxDist, const char* what) {
  // For maxDist only NaN is refused here; an infinite distance gets through and is cut to
  // kMaxQueryDistance below.
  if (!isFinite(origin) || !isFinite(dir) || std::isnan(maxDist)) {
    log::warnOnce(std::string("query-nonfinite:") + what, "physics::{0}: a non-finite argument; no hit", what);
    return false;
  }
  const float len = glm::length(dir);
  if (len < 1e-6f) {
    log::warnOnce(std::string("query-zerodir:") + what, "physics::{0}: zero direction; no hit", what);
    return false;
  }
  // maxDist counts world units along a unit direction: with dir (0, 0, 4) and maxDist 10 the cast
  // ends 10 units away, not 40.
  dir /= len;
  if (maxDist > kMaxQueryDistance) maxDist = kMaxQueryDistance;
  // A zero or negative distance ends the query without a warning.
  return maxDist > 0.f;
}

World* readyWorld() {
  World* w = detail::currentWorld();
  // Colliders attached, changed or moved since the last sync are not in Bullet yet, so a query
  // that skipped this would see old poses.
  if (w) w->sync();
  return w;
}

RaycastHit makeHit(const btCollisionObject* o, float distance, vec3 point, vec3 normal, int triangle) {
  RaycastHit h;
  const ColliderEntry* e = entryOf(o);
  h.collider = e ? e->collider : nullptr;
  h.distance = distance;
  h.point = point;
  h.normal = normalizeOrZero(normal);
  // Bullet can fill in an index for other shapes too; it names a triangle of the source mesh only
  // when the mesh is used as it is, not as a convex hull.
  if (h.collider && h.collider->kind() == ColliderKind::Mesh && !h.collider->convex()) h.triangleIndex = triangle;
  return h;
}

// Keeps the nearest hit of a ray. Bullet reads m_closestHitFraction to cull candidates, so
// lowering it in addSingleResult means that a later call can only bring a nearer hit, and the last
// one recorded wins.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
  FilterCheck filter;
  // Set to false when the caller has already picked the one object to test, so neither its layer
  // nor its trigger state matters.
  bool filtered = true;
  btVector3 normal{0, 0, 0};
  int triangle = -1;
  bool needsCollision(btBroadphaseProxy* p) const override { return !filtered || filter.accept(objectOf(p)); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    // A local normal needs only the rotation of the object, so the basis is applied without the
    // translation.
    normal = normalInWorld ? r.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

// Collects one hit per collider along the whole ray. Both returns hand back m_closestHitFraction
// unchanged; lowering it as ClosestRay does would make Bullet drop everything behind the first
// hit.
struct AllRays final : btCollisionWorld::RayResultCallback {
  struct Hit {
    const btCollisionObject* object;
    float fraction;
    btVector3 normal;
    int triangle;
  };
  FilterCheck filter;
  std::vector<Hit> hits;
  bool needsCollision(btBroadphaseProxy* p) const override { return filter.accept(objectOf(p)); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const int tri = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    // Meshes report every triangle crossed; keep the nearest per collider.
    for (Hit& h : hits) {
      if (h.object == r.m_collisionObject) {
        if (r.m_hitFraction < h.fraction) h = {r.m_collisionObject, r.m_hitFraction, n, tri};
        return m_closestHitFraction;
      }
    }
    hits.push_back({r.m_collisionObject, r.m_hitFraction, n, tri});
    return m_closestHitFraction;
  }
};

// Keeps the nearest acceptable hit of a moving convex shape. A rejected hit returns the old
// fraction and leaves the stored state alone, so the sweep goes on and can still find something
// behind it.
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
  FilterCheck filter;
  const btConvexShape* shape = nullptr;
  btTransform from;
  btVector3 dir{0, 0, 0};
  const btCollisionObject* object = nullptr;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
  bool needsCollision(btBroadphaseProxy* p) const override { return filter.accept(objectOf(p)); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (filter.f.skipDeparting) {
      // The normal points out of the surface that was hit, so a dot product near or above 0 means
      // the shape slides along that surface or leaves it. Moving along (1, 0, 0) off a wall with
      // normal (1, 0, 0) gives 1 and is skipped; moving into it gives -1 and counts.
      if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    } else if (r.m_hitFraction <= 1e-4f && startsInside(r.m_hitCollisionObject)) {
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    object = r.m_hitCollisionObject;
    normal = n;
    // Bullet passes the contact point of a convex sweep in world space in spite of the field's
    // name, so it is not transformed.
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
  // A cast ignores convex shapes it starts in, as a ray does.
  bool startsInside(const btCollisionObject* o) const {
    const btCollisionShape* s = o->getCollisionShape();
    // Concave meshes have no inside to start in, and the cast to btConvexShape below would not
    // hold for them.
    if (!s || !s->isConvex()) return false;
    btGjkEpaSolver2::sResults res;
    // Distance returns true when it finds a gap between the two shapes, so the negation reports an
    // overlap.
    return !btGjkEpaSolver2::Distance(shape, from, static_cast<const btConvexShape*>(s), o->getWorldTransform(),
                                      btVector3(0, 1, 0), res);
  }
};

std::optional<RaycastHit> sweep(const btConvexShape& shape, const btTransform& from, vec3 dir, float maxDist,
                                const QueryFilter& filter) {
  World* w = readyWorld();
  if (!w) return std::nullopt;
  btTransform to = from;
  // dir must already be a unit vector here, or the fraction times maxDist below would not be the
  // distance travelled.
  to.setOrigin(from.getOrigin() + toBt(dir * maxDist));
  ClosestSweep cb;
  cb.filter.f = filter;
  cb.shape = &shape;
  cb.from = from;
  cb.dir = toBt(dir);
  w->bt().convexSweepTest(&shape, from, to, cb, 0.f);
  if (!cb.object) return std::nullopt;
  return makeHit(cb.object, cb.m_closestHitFraction * maxDist, toGlm(cb.point), toGlm(cb.normal), -1);
}

}  // namespace

std::optional<RaycastHit> raycast(vec3 origin, vec3 dir, float maxDist, QueryFilter filter) {
  if (!prepare(origin, dir, maxDist, "raycast")) return std::nullopt;
  World* w = readyWorld();
  if (!w) return std::nullopt;
  const btVector3 from = toBt(origin), to = toBt(origin + dir * maxDist);
  ClosestRay cb;
  cb.filter.f = filter;
  w->bt().rayTest(from, to, cb);
  if (!cb.m_collisionObject) return std::nullopt;
  // The fraction runs from 0 at the origin to 1 at the end: 0.25 of a 20 unit ray is a hit 5 units
  // away.
  const float d = cb.m_closestHitFraction * maxDist;
  return makeHit(cb.m_collisionObject, d, origin + dir * d, toGlm(cb.normal), cb.triangle);
}

int raycastAll(vec3 origin, vec3 dir, float maxDist, std::vector<RaycastHit>& out, QueryFilter filter) {
  out.clear();
  if (!prepare(origin, dir, maxDist, "raycastAll")) return 0;
  World* w = readyWorld();
  if (!w) return 0;
  AllRays cb;
  cb.filter.f = filter;
  w->bt().rayTest(toBt(origin), toBt(origin + dir * maxDist), cb);
  // Hits arrive in the order of Bullet's broadphase tree. Sorting by distance and then by collider
  // id gives a repeatable result when two colliders are hit at the same fraction.
  std::sort(cb.hits.begin(), cb.hits.end(), [](const AllRays::Hit& a, const AllRays::Hit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    // The entries and their colliders can be followed without a check because FilterCheck refused
    // objects that lack either.
    return entryOf(a.object)->collider->id() < entryOf(b.object)->collider->id();
  });
  for (const AllRays::Hit& h : cb.hits) {
    const float d = h.fraction * maxDist;
    out.push_back(makeHit(h.object, d, origin + dir * d, toGlm(h.normal), h.triangle));
  }
  return static_cast<int>(out.size());
}

std::optional<RaycastHit> raycastAgainst(const Collider& c, vec3 origin, vec3 dir, float maxDist) {
  if (!prepare(origin, dir, maxDist, "raycastAgainst")) return std::nullopt;
  World* w = detail::currentWorld();
  if (!w) return std::nullopt;
  // ready() syncs the world itself and gives null when the collider is not in it, for example when
  // its scale is degenerate.
  ColliderEntry* e = w->ready(c);
  if (!e) return std::nullopt;
  btCollisionObject* o = e->btObject();
  ClosestRay cb;
  cb.filtered = false;
  const btTransform from(btQuaternion::getIdentity(), toBt(origin));
  const btTransform to(btQuaternion::getIdentity(), toBt(origin + dir * maxDist));
  // Tests this one object directly, without the broadphase, so nothing in front of the collider
  // can block the ray.
  btCollisionWorld::rayTestSingle(from, to, o, detail::shapeOf(*e), o->getWorldTransform(), cb);
  if (!cb.m_collisionObject) return std::nullopt;
  const float d = cb.m_closestHitFraction * maxDist;
  return makeHit(o, d, origin + dir * d, toGlm(cb.normal), cb.triangle);
}

std::optional<RaycastHit> sphereCast(vec3 origin, float radius, vec3 dir, float maxDist, QueryFilter filter) {
  if (!prepare(origin, dir, maxDist, "sphereCast")) return std::nullopt;
  if (!std::isfinite(radius) || radius <= 0.f) {
    log::warnOnce("sphereCast-radius", "physics::sphereCast: radius {0} is not above 0; no hit", radius);
    return std::nullopt;
  }
  btSphereShape shape(radius);
  return sweep(shape, btTransform(btQuaternion::getIdentity(), toBt(origin)), dir, maxDist, filter);
}

std::optional<RaycastHit> capsuleCast(vec3 p1, vec3 p2, float radius, vec3 dir, float maxDist, QueryFilter filter) {
  // prepare() checks p1 as the origin but knows nothing of the second end, so p2 is tested
  // separately; a bad p2 gives no hit and no warning.
  if (!isFinite(p2) || !prepare(p1, dir, maxDist, "capsuleCast")) return std::nullopt;
  if (!std::isfinite(radius) || radius <= 0.f) {
    log::warnOnce("capsuleCast-radius", "physics::capsuleCast: radius {0} is not above 0; no hit", radius);
    return std::nullopt;
  }
  const vec3 seg = p2 - p1;
  const float len = glm::length(seg);
  const vec3 mid = 0.5f * (p1 + p2);
  // Dividing by such a short length would give no usable axis, and a capsule with its ends
  // together is a sphere anyway.
  if (len < 1e-5f) {
    btSphereShape shape(radius);
    return sweep(shape, btTransform(btQuaternion::getIdentity(), toBt(mid)), dir, maxDist, filter);
  }
  // btCapsuleShape takes the distance between the two cap centres, not the full height. Ends at
  // (0, 0, 0) and (0, 2, 0) with radius 0.5 give a length of 2, a centre at (0, 1, 0) and a total
  // height of 3.
  btCapsuleShape shape(radius, len);
  const quat q = fromToRotation(vec3(0, 1, 0), seg / len);
  return sweep(shape, btTransform(toBt(q), toBt(mid)), dir, maxDist, filter);
}

namespace {
// Receives contact points between one object, self, and the rest of the world. The caller sets
// colliders, contacts or both to choose what is gathered; the pointed-to vectors belong to the
// caller.
struct Overlaps final : btCollisionWorld::ContactResultCallback {
  FilterCheck filter;
  const btCollisionObject* self = nullptr;
  ObjectId selfObject = 0;
  std::vector<Collider*>* colliders = nullptr;
  std::vector<ContactPoint>* contacts = nullptr;
  bool needsCollision(btBroadphaseProxy* p) const override {
    const btCollisionObject* o = objectOf(p);
    if (o == self) return false;
    // An id of 0 turns this test off, as for the overlap probe, which belongs to no game object.
    if (selfObject) {
      const ColliderEntry* e = entryOf(o);
      if (e && e->collider && e->collider->gameObject().id() == selfObject) return false;
    }
    return filter.accept(o);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet may hand over the pair in either order, so the side of self is found for each point
    // before anything is read from it.
    const bool selfIs0 = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    const ColliderEntry* e = entryOf(other);
    // Bullet also reports points across a small gap; a positive distance means the surfaces do not
    // touch yet.
    if (!e || !e->collider || cp.getDistance() > 0.f) return 0;
    if (colliders) {
      // One collider can produce several points, for instance one per mesh triangle, but is listed
      // once.
      if (std::find(colliders->begin(), colliders->end(), e->collider) == colliders->end())
        colliders->push_back(e->collider);
    }
    if (contacts) {
      ContactPoint c;
      c.other = e->collider;
      // The point is taken on the surface of the other collider, and the normal points from it
      // towards self.
      c.point = toGlm(selfIs0 ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
      // normalWorldOnB points from object 1 towards object 0.
      c.normal = selfIs0 ? toGlm(cp.m_normalWorldOnB) : -toGlm(cp.m_normalWorldOnB);
      c.separation = cp.getDistance();
      contacts->push_back(c);
    }
    return 0;
  }
};
}  // namespace

int overlapSphere(vec3 centre, float radius, std::vector<Collider*>& out, QueryFilter filter) {
  out.clear();
  if (!isFinite(centre) || !std::isfinite(radius) || radius <= 0.f) {
    log::warnOnce("overlapSphere-args", "physics::overlapSphere: bad centre or radius {0}; nothing found", radius);
    return 0;
  }
  World* w = readyWorld();
  if (!w) return 0;
  btSphereShape shape(radius);
  // The probe is never added to the world. It lives on the stack with its shape for the length of
  // the contactTest call, and its missing user pointer marks it as having no collider.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
  Overlaps cb;
  cb.filter.f = filter;
  cb.self = &probe;
  cb.colliders = &out;
  w->bt().contactTest(&probe, cb);
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
    if (a->gameObject().id() != b->gameObject().id()) return a->gameObject().id() < b->gameObject().id();
    return a->id() < b->id();
  });
  return static_cast<int>(out.size());
}

int contacts(const Collider& c, std::vector<ContactPoint>& out, QueryFilter filter) {
  out.clear();
  World* w = detail::currentWorld();
  if (!w) return 0;
  ColliderEntry* e = w->ready(c);
  if (!e) return 0;
  Overlaps cb;
  cb.filter.f = filter;
  cb.self = e->btObject();
  // Leaves out the other colliders on the same game object, which may overlap this one
  // permanently.
  cb.selfObject = c.gameObject().id();
  cb.contacts = &out;
  w->bt().contactTest(e->btObject(), cb);
  return static_cast<int>(out.size());
}

btDiscreteDynamicsWorld* bulletWorld() {
  World* w = detail::currentWorld();
  return w ? &w->bt() : nullptr;
}

void syncTransforms() {
  if (World* w = detail::currentWorld()) w->sync();
}

Collider* colliderOf(const btCollisionObject* object) {
  const ColliderEntry* e = entryOf(object);
  return e ? e->collider : nullptr;
}

}  // namespace physics
}  // namespace eng
