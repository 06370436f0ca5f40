/*
 * Turns the colliders that do not move into one triangle soup in world space. The scene is walked
 * from its roots; each usable collider on a chosen layer is tessellated in local space, and
 * Emitter applies the object's matrix and appends to the caller's vectors. The vectors are not
 * cleared, so indices are offset by the vertices already present, and several calls can build up
 * one list.
 */
#include <cmath>

#include "engine/core/math.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics.hpp"

namespace eng::physics {

namespace {

constexpr float kPi = 3.14159265358979f;

// Writes into vectors owned by the caller. The matrix m must be set for the current object before
// any vertex is emitted, and base() must be read before a shape adds its own vertices.
struct Emitter {
  std::vector<vec3>& verts;
  std::vector<int>& indices;
  mat4 m;
  int base() const { return static_cast<int>(verts.size()); }
  void vertex(vec3 local) { verts.push_back(vec3(m * vec4(local, 1.f))); }
  void tri(int a, int b, int c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
};

void emitBox(Emitter& e, vec3 centre, vec3 half) {
  const int b = e.base();
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the sides: bit 0 is +X, bit 1 is +Y, bit 2 is +Z. Corner 5 is therefore
    // (+x, -y, +z), which is how the face table below names its corners.
    e.vertex(centre + vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z));
  }
  // Each face wound so that cross(b - a, c - a) points out of the box.
  const int faces[6][4] = {
      {0, 4, 6, 2},   // -X
      {1, 3, 7, 5},   // +X
      {0, 1, 5, 4},   // -Y
      {2, 6, 7, 3},   // +Y
      {0, 2, 3, 1},   // -Z
      {4, 5, 7, 6},   // +Z
  };
  for (const auto& f : faces) {
    e.tri(b + f[0], b + f[1], b + f[2]);
    e.tri(b + f[0], b + f[2], b + f[3]);
  }
}

// A sphere stretched along `axis` into a capsule when `halfLength` > 0 (the cylinder's half length).
void emitRound(Emitter& e, vec3 centre, float radius, float halfLength, int axis) {
  constexpr int kSeg = 12, kRings = 8;   // rings from top pole to bottom pole
  auto toAxis = [axis](vec3 p) {        // p is in a frame whose +Y is the capsule axis
    if (axis == 0) return vec3(p.y, -p.x, p.z);
    if (axis == 2) return vec3(p.x, -p.z, p.y);
    return p;
  };
  const int b = e.base();
  for (int r = 0; r <= kRings; ++r) {
    const float phi = kPi * static_cast<float>(r) / static_cast<float>(kRings);
    // The upper rings, up to and including the equator, move up by halfLength and the rest move
    // down, so the band between rings 4 and 5 spans the cylinder.
    const float y = std::cos(phi) * radius + (r <= kRings / 2 ? halfLength : -halfLength);
    const float ring = std::sin(phi) * radius;
    for (int s = 0; s < kSeg; ++s) {
      const float th = 2.f * kPi * static_cast<float>(s) / static_cast<float>(kSeg);
      e.vertex(centre + toAxis(vec3(std::cos(th) * ring, y, std::sin(th) * ring)));
    }
  }
  // With +Y up and theta turning from +X towards +Z, this order faces out; the axis remaps keep handedness.
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSeg; ++s) {
      const int s1 = (s + 1) % kSeg;
      const int a = b + r * kSeg + s, bb = b + r * kSeg + s1;
      const int c = b + (r + 1) * kSeg + s, d = b + (r + 1) * kSeg + s1;
      // The pole rings have all 12 vertices at one point, so one triangle of each quad there would
      // have no area and is left out. That leaves 168 triangles: 12 at each pole and 24 in each of
      // the 6 bands between.
      if (r > 0) e.tri(a, bb, c);
      if (r < kRings - 1) e.tri(bb, d, c);
    }
  }
}

bool isStaticCollider(const Collider& c) {
  if (!c.isLive() || c.isTrigger()) return false;
  // A Rigidbody on the same object means that the collider can move, even if the body is
  // kinematic.
  return c.gameObject().getComponent<Rigidbody>() == nullptr;
}

void collect(const GameObject& go, LayerMask layers, Emitter& e, std::vector<Collider*>& tmp) {
  // An inactive object ends the walk for its whole subtree, whereas one on an unwanted layer only
  // loses its own colliders.
  if (!go.activeInHierarchy()) return;
  if (layers & layerBit(go.layer())) {
    tmp.clear();
    go.getComponents<Collider>(tmp);
    const Transform& t = go.transform();
    const vec3 s = t.lossyScale();
    // The same limit as kMinScale in the physics world, which takes colliders on such flattened
    // objects out.
    bool usable = std::abs(s.x) >= 1e-4f && std::abs(s.y) >= 1e-4f && std::abs(s.z) >= 1e-4f;
    for (Collider* c : tmp) {
      if (!usable || !isStaticCollider(*c)) continue;
      e.m = t.localToWorld();
      switch (c->kind()) {
        case ColliderKind::Box:
          emitBox(e, c->center(), static_cast<const BoxCollider*>(c)->size() * 0.5f);
          break;
        case ColliderKind::Sphere:
          emitRound(e, c->center(), static_cast<const SphereCollider*>(c)->radius(), 0.f, 1);
          break;
        case ColliderKind::Capsule: {
          const auto* cap = static_cast<const CapsuleCollider*>(c);
          // The height includes both caps: height 2 and radius 0.5 leave a half length of 0.5. A
          // height below the diameter gives 0, a plain sphere.
          const float half = std::max(0.f, cap->height() * 0.5f - cap->radius());
          emitRound(e, c->center(), cap->radius(), half, cap->direction());
          break;
        }
        case ColliderKind::Mesh: {
          const TriangleMesh* tm = c->sharedMesh();
          if (!tm || !validTriangleMesh(*tm, nullptr)) break;
          const int b = e.base();
          for (vec3 v : tm->vertices) e.vertex(v);
          for (std::size_t i = 0; i + 2 < tm->indices.size(); i += 3)
            e.tri(b + tm->indices[i], b + tm->indices[i + 1], b + tm->indices[i + 2]);
          break;
        }
      }
    }
  }
  // tmp can be shared down the recursion because this level has finished reading it.
  for (const Transform* ch : go.transform().children()) collect(ch->gameObject(), layers, e, tmp);
}

}  // namespace

void collectStaticTriangles(const Scene& scene, LayerMask layers, std::vector<vec3>& verts, std::vector<int>& indices) {
  Emitter e{verts, indices, mat4(1.f)};
  std::vector<Collider*> tmp;
  for (const GameObject* root : scene.roots()) collect(*root, layers, e, tmp);
}

}  // namespace eng::physics
