#pragma once
// Triangle meshes on the CPU: the built-in primitives and meshes written inline in scene files. The GPU
// copy is made on first draw and keyed by the mesh's uid, never by its address.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace eng {

template <class T> class Fields;
class LoadReport;

struct Submesh {
  int start = 0;   // first index
  int count = 0;   // number of indices (a multiple of 3)
};

struct Bounds {
  vec3 min{0.f}, max{0.f};
  vec3 center() const { return (min + max) * 0.5f; }
  vec3 extents() const { return (max - min) * 0.5f; }
};

// Front faces wind clockwise seen from outside (left-handed coordinates): cross(b - a, c - a) points out.
class Mesh {
 public:
  Mesh();
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<vec3> positions;
  std::vector<vec3> normals;            // one per position after finish()
  std::vector<vec2> uvs;                // one per position after finish()
  std::vector<std::uint32_t> indices;
  std::vector<Submesh> submeshes;       // at least one after finish()
  // Skinned meshes only: up to four joints per vertex and their weights, which finish() makes sum to 1
  // (a vertex with no weight follows its first joint).
  std::vector<glm::ivec4> joints;
  std::vector<vec4> weights;

  // Checks indices and submeshes, fills missing normals, uvs and the single default submesh, computes the
  // bounds. False (with `why`) when the mesh cannot be drawn; it is then emptied.
  bool finish(std::string& why);
  void recalculateNormals();
  void recalculateBounds();
  const Bounds& bounds() const { return bounds_; }
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  bool isSkinned() const { return !weights.empty(); }
  // The submesh (material slot) that holds a triangle; -1 when out of range.
  int submeshOfTriangle(int triangle) const;

  std::uint64_t uid() const { return uid_; }
  // Bumped by finish(); the GPU copy is re-uploaded when it changes.
  std::uint32_t revision() const { return revision_; }

  // The built-in shapes: "box" (1 m cube), "sphere" (1 m across), "capsule" (2 m tall, 0.5 m radius),
  // "cylinder" (2 m tall, 0.5 m radius), "plane" (10 m square facing +Y), "quad" (1 m square facing -Z).
  // Null for any other name.
  static const Mesh* primitive(std::string_view name);
  static bool isPrimitiveName(std::string_view name);

 private:
  Bounds bounds_;
  std::uint64_t uid_;
  std::uint32_t revision_ = 0;
};

// A mesh as written in data: "meshData": {"vertices": [[x, y, z], ...], "normals": [...], "uvs": [...],
// "indices": [0, 1, 2, ...], "submeshes": [{"start": 0, "count": 3}]}.
struct SubmeshData {
  std::int32_t start = 0, count = 0;
  static void describe(Fields<SubmeshData>& f);
};
struct MeshData {
  std::vector<vec3> vertices, normals;
  std::vector<vec2> uvs;
  std::vector<std::int32_t> indices;
  std::vector<SubmeshData> submeshes;
  bool empty() const { return vertices.empty() && indices.empty(); }
  static void describe(Fields<MeshData>& f);
};

// Builds a mesh from data; null (with `why`) when the data is not a drawable mesh.
std::shared_ptr<Mesh> buildMesh(const MeshData& data, std::string name, std::string& why);

}  // namespace eng
