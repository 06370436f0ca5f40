#pragma once
// Scene objects, components and transforms. The lifecycle rules live in engine.cpp; see docs/architecture.md.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/types.hpp"

namespace eng {

class GameObject;
class Component;
class Scene;
class Engine;
class LoadReport;
struct ComponentType;
namespace detail { struct CoState; }
class RoutineHandle;
class Routine;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  vec3 position() const;
  void setPosition(vec3);
  quat rotation() const;
  void setRotation(quat);
  void setPositionAndRotation(vec3, quat);
  vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(vec3);
  quat localRotation() const { return localRotation_; }
  void setLocalRotation(quat);
  vec3 localEulerAngles() const;            // degrees in [0, 360)
  void setLocalEulerAngles(vec3 deg);
  vec3 eulerAngles() const;
  void setEulerAngles(vec3 deg);
  vec3 localScale() const { return localScale_; }
  void setLocalScale(vec3);
  vec3 lossyScale() const;

  vec3 forward() const;   // +Z
  vec3 up() const;        // +Y
  vec3 right() const;     // +X

  Transform* parent() const { return parent_; }
  Transform& root();
  // keepWorldPose keeps the world position, rotation and (approximately) scale.
  void setParent(Transform* parent, bool keepWorldPose = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& child(int i) const { return *children_[static_cast<std::size_t>(i)]; }
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void destroyChildren();
  bool isChildOf(const Transform& ancestor) const;
  Transform* find(std::string_view childName) const;   // direct child by name, or "a/b" path

  mat4 localToWorld() const;
  mat4 worldToLocal() const;
  vec3 transformPoint(vec3) const;
  vec3 transformDirection(vec3) const;   // rotation only
  vec3 transformVector(vec3) const;      // rotation and scale
  vec3 inverseTransformPoint(vec3) const;
  vec3 inverseTransformDirection(vec3) const;
  vec3 inverseTransformVector(vec3) const;
  void rotate(vec3 axis, float deg, Space space = Space::Self);
  void rotateEuler(vec3 eulerDeg, Space space = Space::Self);
  void translate(vec3 delta, Space space = Space::Self);
  void lookAt(vec3 worldTarget, vec3 up = {0, 1, 0});

  // Bumped on every change of this transform or an ancestor's; lets physics and rendering sync lazily.
  std::uint64_t changeStamp() const;
  // Bumped by every change of any transform: a cache can skip its whole sync when this has not moved.
  static std::uint64_t globalStamp();

 private:
  friend class GameObject;
  friend class Engine;
  void markChanged();
  // The world pose is kept until this transform, its parent or an ancestor changes: deep chains (bones
  // under the camera) are asked for it many times a frame. A stale transform has stale descendants only.
  void invalidateWorld();
  struct WorldCache {
    mat4 matrix{1.f};
    quat rotation{1.f, 0.f, 0.f, 0.f};
  };
  const WorldCache& world() const;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  vec3 localPosition_{0.f};
  quat localRotation_{1.f, 0.f, 0.f, 0.f};
  vec3 localScale_{1.f};
  std::uint64_t stamp_ = 0;
  mutable WorldCache world_;
  mutable bool worldStale_ = true;
};

class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void setEnabled(bool);
  // Enabled and its object active in hierarchy, and not marked for destroy.
  bool isLive() const;
  bool isStarted() const { return started_; }
  bool isAwake() const { return awoken_; }
  const ComponentType* type() const { return type_; }
  int executionOrder() const { return order_; }
  std::uint64_t sequence() const { return sequence_; }
  std::string_view typeName() const;
  std::string path() const;   // "Root/Child:Type", for log lines

  // Routines: owned by this component, stopped when its object deactivates or it is destroyed.
  RoutineHandle startRoutine(Routine r);
  void stopAllRoutines();

  // Hooks. Public so that the engine and tests can reach them, but only the engine calls them.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void validate(LoadReport&) {}

  template <class T> T* getComponent() const;
  template <class T> T* getComponentInParent() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;

 protected:
  Component() = default;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* gameObject_ = nullptr;
  const ComponentType* type_ = nullptr;
  std::uint64_t sequence_ = 0;
  int order_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;   // onEnable ran and onDisable has not
  std::vector<std::shared_ptr<detail::CoState>> routines_;
};

class GameObject : public Object {
 public:
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  Layer layer() const { return layer_; }
  void setLayer(Layer l) { layer_ = l; }

  void setActive(bool);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_ && !marked_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  std::string path() const;   // "Root/Child"

  template <class T, class... A> T& addComponent(A&&... args);
  template <class T> T& getOrAddComponent();
  // Concrete type, base or interface; this object only; first match in component order.
  template <class T> T* getComponent() const;
  template <class T> T* getComponentInParent() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> void getComponents(std::vector<T*>& out) const;
  template <class T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Adds a component built elsewhere (the registry's factories); runs wake rules like addComponent.
  Component& attach(std::unique_ptr<Component> c, const ComponentType* type);

 private:
  friend class Engine;
  friend class Transform;
  GameObject(std::string name, Scene& scene);
  std::string name_;
  std::string tag_ = "Untagged";
  Layer layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;
  bool building_ = false;   // created by a loader: not active until Engine::wakeBatch
  Scene* scene_;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::shared_ptr<detail::CoState>> tasks_;
};

// A singleton's published instance: claim in awake; reads none once the holder is destroyed or marked.
template <class T>
class InstanceSlot {
 public:
  bool claim(T& self) {
    T* cur = get();
    if (cur && cur != &self) return false;
    ref_ = Ref<T>(&self);
    return true;
  }
  T* get() const {
    T* p = ref_.get();
    if (!p) return nullptr;
    if (static_cast<const Object*>(detail::objectOfAny(p))->isMarkedForDestroy()) return nullptr;
    return p;
  }
  void release(T& self) {
    if (ref_.get() == &self) ref_.reset();
  }

 private:
  Ref<T> ref_;
};

// ---- templates ----

namespace detail {
const ComponentType* typeFor(const std::type_info&);
}

template <class T, class... A>
T& GameObject::addComponent(A&&... args) {
  auto c = std::unique_ptr<T>(new T(std::forward<A>(args)...));
  T& ref = *c;
  attach(std::move(c), detail::typeFor(typeid(T)));
  return ref;
}

template <class T>
T& GameObject::getOrAddComponent() {
  if (T* c = getComponent<T>()) return *c;
  return addComponent<T>();
}

template <class T>
T* GameObject::getComponent() const {
  for (auto& c : components_) {
    if (c->isMarkedForDestroy()) continue;
    if (auto* p = dynamic_cast<T*>(c.get())) return p;
  }
  return nullptr;
}

template <class T>
void GameObject::getComponents(std::vector<T*>& out) const {
  for (auto& c : components_) {
    if (c->isMarkedForDestroy()) continue;
    if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
  }
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* p = t->gameObject().getComponent<T>()) return p;
  }
  return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* p = getComponent<T>()) return p;
  for (Transform* ch : transform_.children()) {
    if (T* p = ch->gameObject().getComponentInChildren<T>(includeInactive)) return p;
  }
  return nullptr;
}

template <class T>
void GameObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  getComponents<T>(out);
  for (Transform* ch : transform_.children()) ch->gameObject().getComponentsInChildren<T>(out, includeInactive);
}

template <class T> T* Component::getComponent() const { return gameObject_->getComponent<T>(); }
template <class T> T* Component::getComponentInParent() const { return gameObject_->getComponentInParent<T>(); }
template <class T> T* Component::getComponentInChildren(bool inc) const {
  return gameObject_->getComponentInChildren<T>(inc);
}

}  // namespace eng
