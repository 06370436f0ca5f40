#pragma once
// Colliders: the shapes of the physics world. A collider with no Rigidbody on its object is static (it
// follows its transform when moved, but nothing pushes it). With a live Rigidbody on the same object, the
// first enabled non-trigger collider shapes that body; triggers and further colliders on the object follow
// the object's transform. Colliders on child objects do not join a parent's body.
//
// A disabled collider, or one on an inactive object, raises nothing and is hit by nothing. A collider whose
// world scale falls below 1e-4 on an axis is taken out of the world (one log line) until it grows again.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/object.hpp"
#include "engine/core/types.hpp"

namespace eng {

class Collider;
class Rigidbody;
namespace physics::detail {
class World;
struct ColliderEntry;
}

enum class ColliderKind { Box, Sphere, Capsule, Mesh };

// One contact, as a collision callback sees it from the receiver's side.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  vec3 point{0.f};                 // world contact point
  vec3 normal{0.f};                // from the other collider towards the receiver
  vec3 relativeVelocity{0.f};      // receiver's velocity minus the other's, at the contact
  float separation = 0.f;          // signed distance of the deepest point; negative while penetrating
};

// Implemented by components that want trigger overlaps. Both objects of an overlap hear it: the trigger's
// object with the other collider, the other's object with the trigger. Only live components are called.
class ITriggerReceiver {
 public:
  virtual ~ITriggerReceiver() = default;
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}     // every fixed step after the enter, while touching
  virtual void onTriggerExit(Collider& /*other*/) {}
};

// Implemented by components that want solid contacts that involve a dynamic body.
class ICollisionReceiver {
 public:
  virtual ~ICollisionReceiver() = default;
  virtual void onCollisionEnter(const Collision& /*contact*/) {}
  virtual void onCollisionExit(Collider& /*other*/) {}
};

// Triangles for mesh colliders. submeshStarts holds the first index (into `indices`) of each submesh in
// ascending order; empty means one submesh.
struct TriangleMesh {
  std::vector<vec3> vertices;
  std::vector<std::int32_t> indices;
  std::vector<std::int32_t> submeshStarts;
};
int submeshOfTriangle(std::span<const std::int32_t> submeshStarts, int triangle, int triangleCount);

// An asset that can give triangles to a mesh collider (the renderer's meshes may implement it too).
class ITriangleSource {
 public:
  virtual ~ITriangleSource() = default;
  virtual const TriangleMesh* triangleMesh() const = 0;
};

// A data asset of triangles: {"type": "TriangleMesh", "fields": {"vertices", "indices", "submeshes"}}.
class TriangleMeshAsset : public Asset, public ITriangleSource {
 public:
  const TriangleMesh* triangleMesh() const override { return &mesh; }
  void validate(LoadReport& r) override;
  static void describe(Fields<TriangleMeshAsset>& f);
  TriangleMesh mesh;   // filled by validate() after loading; set directly for meshes made in code

 private:
  std::vector<vec3> loadedVertices_;
  std::vector<std::int32_t> loadedIndices_;
  std::vector<std::int32_t> loadedSubmeshes_;
};

class Collider : public Component {
 public:
  ~Collider() override;

  virtual ColliderKind kind() const = 0;
  virtual bool convex() const { return true; }
  // The triangles of a mesh collider; null for the primitive shapes.
  virtual const TriangleMesh* sharedMesh() const { return nullptr; }

  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool t);
  vec3 center() const { return center_; }   // in the object's local space, scaled with it
  void setCenter(vec3 c);

  // The live Rigidbody this collider shapes, or null (static, trigger or secondary collider).
  Rigidbody* attachedRigidbody() const;
  // In the simulation right now: live, with a usable shape and scale, and a world to be in.
  bool inWorld() const;
  // World bounding box of the shape; false when it is not in the world.
  bool worldBounds(vec3& min, vec3& max) const;

  // Moved by code every step (a character's capsule): simulated as a kinematic body, which pushes
  // dynamic bodies and meets static triggers.
  void setKinematicProxy(bool k);
  bool kinematicProxy() const { return kinematicProxy_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  template <class S>
  static void describe(Fields<S>& f) {
    f.field("center", &Collider::center_);
    f.field("isTrigger", &Collider::isTrigger_);
  }

 protected:
  Collider() = default;
  // Subclasses call this when a shape parameter changes; the world rebuilds the shape before its next use.
  void shapeChanged();

 private:
  friend class physics::detail::World;
  vec3 center_{0.f};
  bool isTrigger_ = false;
  bool kinematicProxy_ = false;
  physics::detail::World* world_ = nullptr;
  physics::detail::ColliderEntry* entry_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  ColliderKind kind() const override { return ColliderKind::Box; }
  vec3 size() const { return size_; }
  void setSize(vec3 s);
  void validate(LoadReport& r) override;
  static void describe(Fields<BoxCollider>& f);

 private:
  vec3 size_{1.f};
};

class SphereCollider : public Collider {
 public:
  ColliderKind kind() const override { return ColliderKind::Sphere; }
  float radius() const { return radius_; }
  void setRadius(float r);
  static void describe(Fields<SphereCollider>& f);

 private:
  float radius_ = 0.5f;
};

// Height is the full length, caps included; it is never less than twice the radius.
class CapsuleCollider : public Collider {
 public:
  ColliderKind kind() const override { return ColliderKind::Capsule; }
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }   // axis of the capsule: 0 X, 1 Y, 2 Z
  void setDirection(int axis);
  void set(float radius, float height, vec3 center);   // one rebuild for all three
  void validate(LoadReport& r) override;
  static void describe(Fields<CapsuleCollider>& f);

 private:
  float radius_ = 0.5f;
  float height_ = 2.f;
  std::int32_t direction_ = 1;
};

// Level geometry: triangles given inline ("vertices", "indices", "submeshes") or by an asset that is an
// ITriangleSource ("mesh"). Inline triangles win when both are given. Non-convex meshes only make static
// or kinematic colliders; "convex" wraps the vertices in their hull, which dynamic bodies can use.
// The inline triangles live in a private TriangleMesh base, so that fields load straight into them.
class MeshCollider : public Collider, private TriangleMesh {
 public:
  ColliderKind kind() const override { return ColliderKind::Mesh; }
  bool convex() const override { return convex_; }
  void setConvex(bool c);
  const TriangleMesh* sharedMesh() const override;
  void setMesh(TriangleMesh mesh);              // inline triangles
  void setMeshAsset(const Asset* source);       // an ITriangleSource; null clears it
  // The submesh (material slot) of a triangle of sharedMesh(); -1 when out of range.
  int submeshOf(int triangleIndex) const;
  void validate(LoadReport& r) override;
  static void describe(Fields<MeshCollider>& f);

 private:
  bool convex_ = false;
  AssetRef<Asset> mesh_;
};

// Checks indices against the vertex count and the submesh list; `why` names the first problem.
bool validTriangleMesh(const TriangleMesh& m, std::string* why);

}  // namespace eng
