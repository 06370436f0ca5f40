/*
 * Keeps the transform hierarchy and links components and game objects to the engine. Each
 * transform stores a local pose; setters reject non-finite values, convert world input to local,
 * then call markChanged, which takes a new number from one shared counter and marks cached world
 * poses stale down the subtree. Reads go through world(), which rebuilds a stale pose from the
 * parent's. Changes to enabled, active or parent state are recorded here first, then passed to
 * Engine::current(); without an engine only the recorded state changes.
 */
#include "engine/core/object.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/component_type.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"

namespace eng {

namespace {
std::uint64_t g_stamp = 0;

bool finite(vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(quat q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

// Returns true when the caller must drop the value. The once-only key holds just the method name,
// so after one bad setPosition, other objects' bad positions stay silent until resetOnce.
bool rejectNonFinite(bool ok, const Transform& t, const char* what) {
  if (ok) return false;
  log::warnOnce(std::string("transform-nonfinite:") + what,
                "Transform.{0} on '{1}' ignored a non-finite value", what, t.gameObject().path());
  return true;
}
}  // namespace

// ---------------- Transform ----------------

void Transform::markChanged() {
  stamp_ = ++g_stamp;
  invalidateWorld();
}

std::uint64_t Transform::globalStamp() { return g_stamp; }

// markChanged stamps only the transform it is called on, so an ancestor's change has to be found
// by walking up. With an own stamp of 3 and a parent's of 7, the result is 7.
std::uint64_t Transform::changeStamp() const {
  std::uint64_t s = stamp_;
  for (const Transform* p = parent_; p; p = p->parent_) s = std::max(s, p->stamp_);
  return s;
}

void Transform::invalidateWorld() {
  if (worldStale_) return;   // its whole subtree is stale already
  worldStale_ = true;
  for (Transform* c : children_) c->invalidateWorld();
}

const Transform::WorldCache& Transform::world() const {
  WorldCache& w = world_;
  if (!worldStale_) return w;
  // Translation, rotation and scale written straight in: the same matrix as their product, without two
  // full matrix products.
  const glm::mat3 r = glm::mat3_cast(localRotation_);
  mat4 m(1.f);
  for (int c = 0; c < 3; ++c) m[c] = vec4(r[c] * localScale_[c], 0.f);
  m[3] = vec4(localPosition_, 1.f);
  if (parent_) {
    const WorldCache& up = parent_->world();
    w.matrix = up.matrix * m;
    // Rotation is composed apart from the matrix, so scale never has to be separated out of it.
    w.rotation = up.rotation * localRotation_;
  } else {
    w.matrix = m;
    w.rotation = localRotation_;
  }
  // Cleared only after the parent's world() has run, so a fresh transform has no stale ancestor.
  // The early return in invalidateWorld depends on this.
  worldStale_ = false;
  return w;
}

mat4 Transform::localToWorld() const { return world().matrix; }

mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

vec3 Transform::position() const {
  // An object's own rotation and scale don't move its origin, so the parent's matrix is enough and
  // this transform's cache need not be rebuilt.
  return parent_ ? vec3(parent_->world().matrix * vec4(localPosition_, 1.f)) : localPosition_;
}

void Transform::setPosition(vec3 p) {
  if (rejectNonFinite(finite(p), *this, "setPosition")) return;
  // Only the local pose is stored. Under an unrotated parent at (10,0,0) with scale 2, world
  // (14,0,0) is stored as (2,0,0).
  localPosition_ = parent_ ? vec3(parent_->worldToLocal() * vec4(p, 1.f)) : p;
  markChanged();
}

quat Transform::rotation() const { return world().rotation; }

void Transform::setRotation(quat q) {
  if (rejectNonFinite(finite(q), *this, "setRotation")) return;
  q = glm::normalize(q);
  // Solves parent * local = q for local.
  localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
  markChanged();
}

void Transform::setPositionAndRotation(vec3 p, quat q) {
  // The two halves are checked separately: a non-finite rotation is ignored while the new position
  // still applies.
  setPosition(p);
  setRotation(q);
}

void Transform::setLocalPosition(vec3 p) {
  if (rejectNonFinite(finite(p), *this, "setLocalPosition")) return;
  localPosition_ = p;
  markChanged();
}

void Transform::setLocalRotation(quat q) {
  if (rejectNonFinite(finite(q), *this, "setLocalRotation")) return;
  localRotation_ = glm::normalize(q);
  markChanged();
}

vec3 Transform::localEulerAngles() const { return toEulerDeg(localRotation_); }
void Transform::setLocalEulerAngles(vec3 deg) {
  // Must be checked before the conversion: fromEulerDeg turns non-finite angles into the identity,
  // which would reset the rotation without a warning.
  if (rejectNonFinite(finite(deg), *this, "setLocalEulerAngles")) return;
  setLocalRotation(fromEulerDeg(deg));
}
vec3 Transform::eulerAngles() const { return toEulerDeg(rotation()); }
void Transform::setEulerAngles(vec3 deg) {
  if (rejectNonFinite(finite(deg), *this, "setEulerAngles")) return;
  setRotation(fromEulerDeg(deg));
}

void Transform::setLocalScale(vec3 s) {
  if (rejectNonFinite(finite(s), *this, "setLocalScale")) return;
  localScale_ = s;
  markChanged();
}

vec3 Transform::lossyScale() const {
  vec3 s = localScale_;
  // A per-axis product that ignores rotation, so it is only approximate when a rotated child sits
  // under a non-uniform scale.
  for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

vec3 Transform::forward() const { return rotation() * vec3(0, 0, 1); }
vec3 Transform::up() const { return rotation() * vec3(0, 1, 0); }
vec3 Transform::right() const { return rotation() * vec3(1, 0, 0); }

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
  // Starts at this transform, so a transform counts as its own child. setParent relies on that to
  // refuse parenting an object to itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::siblingIndex() const {
  if (parent_) {
    const auto& list = parent_->children_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  }
  const auto& roots = owner_->scene().roots_;
  auto it = std::find(roots.begin(), roots.end(), owner_);
  return it == roots.end() ? -1 : static_cast<int>(it - roots.begin());
}

// Takes one path segment per pass and follows the first child with that name, without
// backtracking: if two children are called "a" and only the second has "b", "a/b" gives null. An
// empty path gives null too.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur == this ? nullptr : cur);
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
  if (parent == parent_) return;
  // A cycle would make every walk up parent_ endless.
  if (parent && parent->isChildOf(*this)) {
    log::warning("Transform.setParent: '{0}' cannot become a child of its own descendant", owner_->path());
    return;
  }
  // Taken before unlinking, because these getters read through the old parent_.
  vec3 wp = position();
  quat wr = rotation();
  vec3 ws = lossyScale();
  // The scene before the move; an object detached from its parent becomes a root of this scene.
  Scene& scene = owner_->scene();
  if (parent_) {
    std::erase(parent_->children_, this);
  } else {
    std::erase(scene.roots_, owner_);
  }
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (&parent_->gameObject().scene() != owner_->scene_) {
      // Moving under another scene's object moves the whole subtree to that scene.
      std::vector<Transform*> stack{this};
      while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->owner_->scene_ = &parent_->gameObject().scene();
        for (Transform* c : t->children_) stack.push_back(c);
      }
    }
  } else {
    scene.roots_.push_back(owner_);
  }
  // Without keepWorldPose the local values stay as they are, and the object takes up that pose
  // relative to its new parent.
  if (keepWorldPose) {
    localPosition_ = parent_ ? vec3(parent_->worldToLocal() * vec4(wp, 1.f)) : wp;
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * wr) : wr;
    vec3 ps = parent_ ? parent_->lossyScale() : vec3(1.f);
    // World scale 6 under a parent scale of 2 becomes 3; under a parent scale of 0 it stays 6
    // instead of dividing by zero.
    auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-8f ? a / b : a; };
    localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
  }
  // Needed even if the local values are unchanged, since the world pose depends on the parent. The
  // fresh stamp also makes changeStamp rise when the new ancestors have older stamps than the old
  // ones.
  markChanged();
  for (Transform* c : children_) c->markChanged();
  // Active-in-hierarchy may change with the new parent.
  if (Engine* e = Engine::current()) {
    // Done last, once links and pose are final. A move between two active parents needs neither
    // call.
    bool shouldBe = owner_->activeSelf_ && (!parent_ || parent_->owner_->activeInHierarchy_);
    if (shouldBe && !owner_->activeInHierarchy_) e->activateSubtree(*owner_);
    else if (!shouldBe && owner_->activeInHierarchy_) e->deactivateSubtree(*owner_);
  }
}

void Transform::destroyChildren() {
  // Loops over a copy, so it stays valid if destroying a child edits children_.
  for (Transform* c : std::vector<Transform*>(children_)) eng::destroy(c->gameObject());
}

vec3 Transform::transformPoint(vec3 p) const { return vec3(localToWorld() * vec4(p, 1.f)); }
vec3 Transform::transformDirection(vec3 d) const { return rotation() * d; }
// w = 0 leaves out the translation.
vec3 Transform::transformVector(vec3 v) const { return vec3(localToWorld() * vec4(v, 0.f)); }
vec3 Transform::inverseTransformPoint(vec3 p) const { return vec3(worldToLocal() * vec4(p, 1.f)); }
vec3 Transform::inverseTransformDirection(vec3 d) const { return glm::inverse(rotation()) * d; }
vec3 Transform::inverseTransformVector(vec3 v) const { return vec3(worldToLocal() * vec4(v, 0.f)); }

void Transform::rotate(vec3 axis, float deg, Space space) {
  if (glm::length(axis) < 1e-8f) return;
  quat q = glm::angleAxis(glm::radians(deg), glm::normalize(axis));
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::rotateEuler(vec3 eulerDeg, Space space) {
  quat q = fromEulerDeg(eulerDeg);
  if (space == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::translate(vec3 d, Space space) {
  // Self turns the delta but doesn't scale it, so 1 unit forward is 1 world unit whatever the
  // object's scale.
  setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}

void Transform::lookAt(vec3 target, vec3 upDir) {
  // The current rotation is the fallback, so a target at the object's own position leaves it
  // facing as it was.
  setRotation(lookRotation(target - position(), upDir, rotation()));
}

// ---------------- Component ----------------

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

bool Component::isLive() const { return enabled_ && !marked_ && gameObject_->activeInHierarchy(); }

std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "Component"; }

std::string Component::path() const { return gameObject_->path() + ":" + std::string(typeName()); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (Engine* e = Engine::current()) {
    if (on) e->enableComponent(*this);
    else e->disableComponent(*this);
  }
}

void Component::stopAllRoutines() {
  if (Engine* e = Engine::current()) e->stopRoutines(*this);
}

RoutineHandle Component::startRoutine(Routine r) {
  Engine* e = Engine::current();
  // With no engine to run it, the routine is dropped and the caller gets an empty handle.
  if (!e) return {};
  return e->startRoutine(*this, std::move(r));
}

// ---------------- GameObject ----------------

GameObject::GameObject(std::string name, Scene& scene) : name_(std::move(name)), scene_(&scene) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  Engine* e = Engine::current();
  // activeSelf_ is already stored, so an object still being built, or marked for destroy, keeps
  // the flag but triggers no activation.
  if (!e || marked_ || building_) return;
  // Switching on a child of an inactive parent changes only its own flag; it stays inactive in the
  // hierarchy.
  bool parentActive = !transform_.parent() || transform_.parent()->gameObject().activeInHierarchy_;
  if (on && parentActive && !activeInHierarchy_) e->activateSubtree(*this);
  else if (!on && activeInHierarchy_) e->deactivateSubtree(*this);
}

Component& GameObject::attach(std::unique_ptr<Component> c, const ComponentType* type) {
  // components_ takes ownership below, but the component itself stays put on the heap, so this
  // reference survives the move and later growth of the vector.
  Component& ref = *c;
  ref.gameObject_ = this;
  ref.type_ = type;
  ref.order_ = type ? type->order : 0;
  components_.push_back(std::move(c));
  // Must come last, so the engine sees the owner, type and order already set and the component in
  // the list.
  if (Engine* e = Engine::current()) e->onComponentAdded(ref);
  return ref;
}

}  // namespace eng
