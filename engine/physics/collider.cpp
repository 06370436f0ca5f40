/*
 * Checks and stores collider shape settings and tells the physics world about accepted changes.
 * World membership follows the component: onEnable() attaches, while onDisable(), onDestroy() and
 * the destructor detach. Setters refuse or correct bad values, write the field, then call
 * shapeChanged(), which does nothing outside a world. Queries such as worldBounds() go through the
 * world's ready() before they read the entry. Loading takes another way: describe() binds the
 * fields directly, and validate() repairs or reports what was loaded.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/internal/world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace eng {

using physics::detail::World;

// The starts count indices, so the triangle number is first multiplied by 3. upper_bound finds the
// first start past that index, and the one before it is the submesh: with starts 0, 6, 12,
// triangle 2 begins at index 6, the search stops at 12 and the result is 1. A triangle before the
// first start counts as submesh 0. The starts must be ascending, which validTriangleMesh() checks.
int submeshOfTriangle(std::span<const std::int32_t> starts, int triangle, int triangleCount) {
  if (triangle < 0 || triangle >= triangleCount) return -1;
  if (starts.empty()) return 0;
  const std::int32_t first = triangle * 3;
  auto it = std::upper_bound(starts.begin(), starts.end(), first);
  if (it == starts.begin()) return 0;
  return static_cast<int>(it - starts.begin()) - 1;
}

bool validTriangleMesh(const TriangleMesh& m, std::string* why) {
  auto fail = [&](std::string w) {
    if (why) *why = std::move(w);
    return false;
  };
  if (m.indices.size() % 3 != 0) return fail(eng::format("{0} indices is not a whole number of triangles", m.indices.size()));
  // Signed 64-bit, so that a negative index compares as negative and not as a huge unsigned
  // number.
  const auto n = static_cast<std::int64_t>(m.vertices.size());
  for (std::size_t i = 0; i < m.indices.size(); ++i) {
    if (m.indices[i] < 0 || m.indices[i] >= n)
      return fail(eng::format("index {0} (at {1}) is outside the {2} vertices", m.indices[i], i, n));
  }
  for (vec3 v : m.vertices)
    if (!isFinite(v)) return fail("a vertex is not finite");
  // Beginning at -1 lets the first start be 0. Starts must rise strictly: for 12 indices, 0, 6
  // passes, while 0, 4 is off a triangle boundary and 0, 6, 6 repeats. A start equal to the index
  // count passes and marks an empty last submesh.
  std::int32_t last = -1;
  for (std::int32_t s : m.submeshStarts) {
    if (s < 0 || s > static_cast<std::int32_t>(m.indices.size()) || s % 3 != 0 || s <= last)
      return fail(eng::format("submesh start {0} is not an ascending triangle boundary", s));
    last = s;
  }
  return true;
}

void TriangleMeshAsset::describe(Fields<TriangleMeshAsset>& f) {
  f.field("vertices", &TriangleMeshAsset::loadedVertices_);
  f.field("indices", &TriangleMeshAsset::loadedIndices_);
  f.field("submeshes", &TriangleMeshAsset::loadedSubmeshes_);
}

// Moves the loaded arrays into `mesh` and replaces whatever it held, so it suits a mesh that came
// through the fields, not one set in code. A mesh that fails the check is emptied whole, never
// kept in part.
void TriangleMeshAsset::validate(LoadReport& r) {
  mesh.vertices = std::move(loadedVertices_);
  mesh.indices = std::move(loadedIndices_);
  mesh.submeshStarts = std::move(loadedSubmeshes_);
  std::string why;
  if (!validTriangleMesh(mesh, &why)) {
    r.error("indices", why + "; the mesh is left empty");
    mesh = {};
  }
}

// ---- Collider ----

Collider::~Collider() {
  // Covers a collider destroyed while still attached, so that the world is told before the object
  // is gone.
  if (world_) world_->detach(*this);
}

void Collider::onEnable() {
  if (World* w = physics::detail::currentWorld()) {
    w->attach(*this);
  } else {
    log::warnOnce("physics-not-installed", "physics is not installed; colliders collide with nothing");
  }
}

void Collider::onDisable() {
  if (world_) world_->detach(*this);
}

void Collider::onDestroy() {
  if (world_) world_->detach(*this);
}

void Collider::shapeChanged() {
  if (world_) world_->changed(*this);
}

void Collider::setTrigger(bool t) {
  if (t == isTrigger_) return;
  isTrigger_ = t;
  shapeChanged();
}

void Collider::setCenter(vec3 c) {
  if (!isFinite(c)) {
    log::warning("Collider.setCenter on '{0}' ignored a non-finite value", gameObject().path());
    return;
  }
  center_ = c;
  shapeChanged();
}

void Collider::setKinematicProxy(bool k) {
  if (k == kinematicProxy_) return;
  kinematicProxy_ = k;
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!world_ || !entry_) return nullptr;
  world_->ready(*this);
  // `entry_` is tested again because ready() runs in between and the earlier test may no longer
  // hold.
  if (!entry_ || !entry_->body || !entry_->body->inWorld) return nullptr;
  return entry_->body->rb;
}

bool Collider::inWorld() const { return world_ && world_->ready(*this) != nullptr; }

bool Collider::worldBounds(vec3& min, vec3& max) const {
  if (!world_) return false;
  physics::detail::ColliderEntry* e = world_->ready(*this);
  if (!e) return false;
  btVector3 mn, mx;
  physics::detail::shapeOf(*e)->getAabb(e->btObject()->getWorldTransform(), mn, mx);
  min = physics::detail::toGlm(mn);
  max = physics::detail::toGlm(mx);
  return true;
}

// ---- primitives ----

namespace {
// Returns -1 on every axis for a refused value; an accepted size is never negative, so callers
// need to test only x. The finite check comes first because NaN is not below 0 and would pass the
// sign test.
vec3 checkedSize(vec3 s, const Component& c, const char* what) {
  if (!isFinite(s)) {
    log::warning("{0} on '{1}' ignored a non-finite value", what, c.gameObject().path());
    return vec3(-1.f);
  }
  if (s.x < 0 || s.y < 0 || s.z < 0) {
    log::warning("{0} on '{1}': negative sizes taken as positive", what, c.gameObject().path());
    s = glm::abs(s);
  }
  return s;
}
// Unlike checkedSize(), this refuses a negative length and does not flip it; -1 tells the caller
// to keep the old value. Zero is accepted.
float checkedLength(float v, const Component& c, const char* what) {
  if (!std::isfinite(v) || v < 0) {
    log::warning("{0} on '{1}' ignored {2}", what, c.gameObject().path(), v);
    return -1.f;
  }
  return v;
}
}  // namespace

void BoxCollider::setSize(vec3 s) {
  s = checkedSize(s, *this, "BoxCollider.setSize");
  if (s.x < 0) return;
  size_ = s;
  shapeChanged();
}

void BoxCollider::validate(LoadReport& r) {
  if (size_.x < 0 || size_.y < 0 || size_.z < 0) {
    r.warning("size", "negative sizes taken as positive");
    size_ = glm::abs(size_);
  }
}

void BoxCollider::describe(Fields<BoxCollider>& f) {
  Collider::describe(f);
  f.field("size", &BoxCollider::size_);
}

void SphereCollider::setRadius(float r) {
  r = checkedLength(r, *this, "SphereCollider.setRadius");
  if (r < 0) return;
  radius_ = r;
  shapeChanged();
}

void SphereCollider::describe(Fields<SphereCollider>& f) {
  Collider::describe(f);
  f.field("radius", &SphereCollider::radius_).min(0);
}

void CapsuleCollider::setRadius(float r) {
  r = checkedLength(r, *this, "CapsuleCollider.setRadius");
  if (r < 0) return;
  radius_ = r;
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  h = checkedLength(h, *this, "CapsuleCollider.setHeight");
  if (h < 0) return;
  height_ = h;
  shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  if (axis < 0 || axis > 2) {
    log::warning("CapsuleCollider.setDirection on '{0}': axis {1} is not 0, 1 or 2", gameObject().path(), axis);
    return;
  }
  direction_ = axis;
  shapeChanged();
}

// Checks all three values before writing any, so one bad value leaves the capsule as it was. The
// rebuild request comes from Collider::setCenter(), which must stay last, after radius and height
// are stored.
void CapsuleCollider::set(float radius, float height, vec3 center) {
  radius = checkedLength(radius, *this, "CapsuleCollider.set");
  height = checkedLength(height, *this, "CapsuleCollider.set");
  if (radius < 0 || height < 0 || !isFinite(center)) return;
  if (radius == radius_ && height == height_ && center == this->center()) return;
  radius_ = radius;
  height_ = height;
  Collider::setCenter(center);
}

void CapsuleCollider::validate(LoadReport& r) {
  if (direction_ < 0 || direction_ > 2) {
    r.warning("direction", eng::format("axis {0} is not 0, 1 or 2; Y is used", direction_));
    direction_ = 1;
  }
}

void CapsuleCollider::describe(Fields<CapsuleCollider>& f) {
  Collider::describe(f);
  f.field("radius", &CapsuleCollider::radius_).min(0);
  f.field("height", &CapsuleCollider::height_).min(0);
  f.field("direction", &CapsuleCollider::direction_).min(0).max(2);
}

// ---- MeshCollider ----

void MeshCollider::setConvex(bool c) {
  if (c == convex_) return;
  convex_ = c;
  shapeChanged();
}

// Vertices without indices already count as inline triangles and hide the asset. The result points
// into this collider or comes from the asset; it is not a copy, so a later setMesh() changes what
// an inline result shows.
const TriangleMesh* MeshCollider::sharedMesh() const {
  const TriangleMesh& own = *this;
  if (!own.vertices.empty() || !own.indices.empty()) return &own;
  if (const Asset* a = mesh_.get()) {
    if (const auto* src = dynamic_cast<const ITriangleSource*>(a)) return src->triangleMesh();
  }
  return nullptr;
}

void MeshCollider::setMesh(TriangleMesh mesh) {
  std::string why;
  if (!validTriangleMesh(mesh, &why)) {
    log::warning("MeshCollider.setMesh on '{0}': {1}; the mesh is left empty", gameObject().path(), why);
    mesh = {};
  }
  // Assigns only the triangle base; `convex_` and the asset reference stay, so an empty inline
  // mesh lets the asset show again.
  static_cast<TriangleMesh&>(*this) = std::move(mesh);
  shapeChanged();
}

void MeshCollider::setMeshAsset(const Asset* source) {
  if (source && !dynamic_cast<const ITriangleSource*>(source)) {
    log::warning("MeshCollider.setMeshAsset on '{0}': asset '{1}' has no triangles", gameObject().path(),
                 source->assetId());
  }
  // Reached even after the warning: the asset is stored, and sharedMesh() then returns null unless
  // there are inline triangles.
  mesh_ = AssetRef<Asset>(const_cast<Asset*>(source));
  shapeChanged();
}

int MeshCollider::submeshOf(int triangleIndex) const {
  const TriangleMesh* m = sharedMesh();
  if (!m) return -1;
  return submeshOfTriangle(m->submeshStarts, triangleIndex, static_cast<int>(m->indices.size() / 3));
}

void MeshCollider::validate(LoadReport& r) {
  TriangleMesh& own = *this;
  std::string why;
  if (!validTriangleMesh(own, &why)) {
    r.error("indices", why + "; the inline mesh is dropped");
    own = {};
  }
  if (mesh_.get() && !dynamic_cast<const ITriangleSource*>(mesh_.get()))
    r.error("mesh", eng::format("asset '{0}' has no triangles", mesh_.get()->assetId()));
}

void MeshCollider::describe(Fields<MeshCollider>& f) {
  Collider::describe(f);
  f.field("convex", &MeshCollider::convex_);
  f.field("mesh", &MeshCollider::mesh_);
  // The inline triangles are members of the private base; seen here as members of MeshCollider.
  using V = std::vector<vec3> MeshCollider::*;
  using I = std::vector<std::int32_t> MeshCollider::*;
  // The casts turn pointers to base members into pointers to MeshCollider members. The base is
  // private, so they compile only where it is accessible, as in this member function.
  f.field("vertices", static_cast<V>(&TriangleMesh::vertices));
  f.field("indices", static_cast<I>(&TriangleMesh::indices));
  f.field("submeshes", static_cast<I>(&TriangleMesh::submeshStarts));
}

}  // namespace eng
