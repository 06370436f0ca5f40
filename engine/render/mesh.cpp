/*
 * Builds triangle meshes, either from a primitive's name or from MeshData, and brings them into a
 * consistent state. Both paths fill the public arrays first and then call finish(), which checks
 * them, fills what is missing and computes the bounds. The helpers in the unnamed namespace append
 * to a Mesh, and addTriangle settles the winding, so the shape builders need not care about vertex
 * order. Code that edits the arrays later has to call finish() again, as that is what raises the
 * revision.
 */
#include "engine/render/mesh.hpp"

#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/core/fields.hpp"
#include "engine/render/internal/gpu_cache.hpp"

namespace eng {

namespace {
// Atomic, so meshes created on different threads still get different uids. A uid is not reused
// when its mesh dies, unlike an address.
std::atomic<std::uint64_t> g_nextMeshUid{1};

constexpr float kPi = std::numbers::pi_v<float>;

// Appends a triangle, turning it so that it faces `outward` (the primitives are built from rings and
// grids whose order is easier to write one way round).
void addTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, vec3 outward) {
  // The cross product points out of the front face; a negative dot means it looks away from
  // outward, and swapping b and c reverses it. For makeQuad the first triangle has cross (0, 0, 1)
  // against outward (0, 0, -1), so a, b, c is stored as a, c, b.
  const vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  if (glm::dot(n, outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

std::uint32_t addVertex(Mesh& m, vec3 p, vec3 n, vec2 uv) {
  // The three arrays grow together, which keeps one normal and one uv per position and makes the
  // returned index valid in all of them.
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<std::uint32_t>(m.positions.size() - 1);
}

// A quad split in two, each triangle facing along the quad's normal.
void addQuad(Mesh& m, vec3 corner, vec3 u, vec3 v, vec3 normal) {
  // Each quad gets four vertices of its own, so quads that meet at an edge keep separate normals
  // and the edge looks sharp.
  const auto a = addVertex(m, corner, normal, {0, 0});
  const auto b = addVertex(m, corner + u, normal, {1, 0});
  const auto c = addVertex(m, corner + u + v, normal, {1, 1});
  const auto d = addVertex(m, corner + v, normal, {0, 1});
  addTriangle(m, a, b, c, normal);
  addTriangle(m, a, c, d, normal);
}

void makeBox(Mesh& m) {
  const vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    for (float s : {1.f, -1.f}) {
      const vec3 n = axes[i] * s;
      // The other two axes span the face. For +X the corner is (0.5, -0.5, -0.5), with u along Y
      // and v along Z. The -X face uses the same u and v, and addTriangle turns its triangles
      // round. In all, 24 vertices and 36 indices.
      const vec3 u = axes[(i + 1) % 3], v = axes[(i + 2) % 3];
      addQuad(m, n * 0.5f - u * 0.5f - v * 0.5f, u, v, n);
    }
  }
}

void makePlane(Mesh& m, float size, int cells) {
  const float step = size / static_cast<float>(cells);
  const float half = size * 0.5f;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      addVertex(m, {-half + step * static_cast<float>(x), 0, -half + step * static_cast<float>(z)}, {0, 1, 0},
                {static_cast<float>(x) / static_cast<float>(cells), static_cast<float>(z) / static_cast<float>(cells)});
  // There is one more vertex than cells along a side: 10 cells give rows of 11. The cell at x 2, z
  // 1 has a = 13, b = 14, c = 25 and d = 24.
  const auto row = static_cast<std::uint32_t>(cells + 1);
  for (std::uint32_t z = 0; z < static_cast<std::uint32_t>(cells); ++z)
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(cells); ++x) {
      const std::uint32_t a = z * row + x, b = a + 1, c = a + row + 1, d = a + row;
      addTriangle(m, a, b, c, {0, 1, 0});
      addTriangle(m, a, c, d, {0, 1, 0});
    }
}

void makeQuad(Mesh& m) { addQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}); }

// A sphere (straightHalf 0) or a capsule: latitude rows from the top pole to the bottom one. For a capsule
// the equator row appears twice, lifted and lowered by straightHalf, which makes the straight part.
void makeRoundedColumn(Mesh& m, float radius, float straightHalf, int segments, int rings) {
  struct Row {
    float phi, offset;
  };
  std::vector<Row> rows;
  for (int r = 0; r <= rings; ++r) {
    const float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);
    // rings must be even for a row to fall exactly on the equator: with 16, r = 8 gives phi = pi /
    // 2. A capsule then has 18 rows, a sphere 17.
    if (straightHalf > 0 && r == rings / 2) {
      rows.push_back({phi, straightHalf});
      rows.push_back({phi, -straightHalf});
    } else {
      rows.push_back({phi, r < rings / 2 ? straightHalf : -straightHalf});
    }
  }
  const float total = 2 * (radius + straightHalf);
  const auto first = static_cast<std::uint32_t>(m.positions.size());
  for (const Row& row : rows) {
    // The last column repeats the first one's position with u = 1. Sharing the vertices instead
    // would squeeze the whole texture backwards into the last segment.
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const vec3 dir{std::sin(theta) * std::sin(row.phi), std::cos(row.phi), std::cos(theta) * std::sin(row.phi)};
      const vec3 p = dir * radius + vec3(0, row.offset, 0);
      // The normal is dir, without the offset, so the straight part is shaded as a cylinder. v
      // runs with height: the capsule has total 2, so y = 1 gives v = 1 and y = -1 gives v = 0.
      addVertex(m, p, dir, {static_cast<float>(s) / static_cast<float>(segments), (p.y + total * 0.5f) / total});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r + 1 < rows.size(); ++r)
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = first + r * stride + s, b = a + 1, c = a + stride + 1, d = a + stride;
      // The triangles are tested one by one, because at a pole just one of the two collapses: a
      // and b coincide at the top, c and d at the bottom.
      for (auto [x, y, z] : {std::array<std::uint32_t, 3>{a, b, c}, std::array<std::uint32_t, 3>{a, c, d}}) {
        const vec3 area = glm::cross(m.positions[y] - m.positions[x], m.positions[z] - m.positions[x]);
        if (glm::dot(area, area) < 1e-14f) continue;   // the slivers at the poles
        // The summed vertex normals point away from the middle of the shape, which is enough to
        // choose the winding.
        addTriangle(m, x, y, z, m.normals[x] + m.normals[y] + m.normals[z]);
      }
    }
}

void makeCylinder(Mesh& m, float radius, float halfHeight, int segments) {
  for (int s = 0; s < segments; ++s) {
    const float t0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float t1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    const vec3 d0{std::sin(t0), 0, std::cos(t0)}, d1{std::sin(t1), 0, std::cos(t1)};
    const float u0 = static_cast<float>(s) / static_cast<float>(segments);
    const float u1 = static_cast<float>(s + 1) / static_cast<float>(segments);
    const auto a = addVertex(m, d0 * radius + vec3(0, -halfHeight, 0), d0, {u0, 0});
    const auto b = addVertex(m, d1 * radius + vec3(0, -halfHeight, 0), d1, {u1, 0});
    const auto c = addVertex(m, d1 * radius + vec3(0, halfHeight, 0), d1, {u1, 1});
    const auto d = addVertex(m, d0 * radius + vec3(0, halfHeight, 0), d0, {u0, 1});
    // The direction halfway between both edges serves to orient the triangles. The vertices keep
    // the radial normals d0 and d1, so neighbouring segments shade smoothly.
    const vec3 out = (d0 + d1) * 0.5f;
    addTriangle(m, a, b, c, out);
    addTriangle(m, a, c, d, out);
  }
  // The caps do not reuse the side's rim vertices, since those have radial normals and a cap needs
  // a flat one along Y. The uvs map a cap to the circle of radius 0.5 around (0.5, 0.5).
  for (float side : {1.f, -1.f}) {
    const vec3 n{0, side, 0};
    const auto centre = addVertex(m, {0, side * halfHeight, 0}, n, {0.5f, 0.5f});
    for (int s = 0; s < segments; ++s) {
      const float t0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float t1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
      const auto a = addVertex(m, {std::sin(t0) * radius, side * halfHeight, std::cos(t0) * radius}, n,
                               {0.5f + std::sin(t0) * 0.5f, 0.5f + std::cos(t0) * 0.5f});
      const auto b = addVertex(m, {std::sin(t1) * radius, side * halfHeight, std::cos(t1) * radius}, n,
                               {0.5f + std::sin(t1) * 0.5f, 0.5f + std::cos(t1) * 0.5f});
      addTriangle(m, centre, a, b, n);
    }
  }
}

std::unique_ptr<Mesh> makePrimitive(std::string_view name) {
  auto m = std::make_unique<Mesh>();
  m->name = std::string(name);
  if (name == "box") makeBox(*m);
  else if (name == "plane") makePlane(*m, 10.f, 10);
  else if (name == "quad") makeQuad(*m);
  else if (name == "sphere") makeRoundedColumn(*m, 0.5f, 0.f, 24, 16);
  else if (name == "capsule") makeRoundedColumn(*m, 0.5f, 0.5f, 24, 16);
  else if (name == "cylinder") makeCylinder(*m, 0.5f, 1.f, 24);
  else return nullptr;
  std::string why;
  // Adds the single submesh and the bounds, which the builders above leave out.
  m->finish(why);
  return m;
}
}  // namespace

Mesh::Mesh() : uid_(g_nextMeshUid.fetch_add(1)) {}

Mesh::~Mesh() { render::detail::meshDestroyed(uid_); }

bool Mesh::finish(std::string& why) {
  // Raised before the checks, so a mesh that fails and is emptied also counts as changed.
  ++revision_;
  const std::size_t n = positions.size();
  // Empties all the arrays together, so no index is left pointing at a vertex that is gone. The
  // name and uid stay.
  auto fail = [&](std::string w) {
    why = std::move(w);
    positions.clear();
    normals.clear();
    uvs.clear();
    indices.clear();
    submeshes.clear();
    joints.clear();
    weights.clear();
    bounds_ = {};
    return false;
  };
  for (const vec3& p : positions)
    if (!isFinite(p)) return fail("a vertex position is not finite");
  if (indices.size() % 3 != 0) return fail(eng::format("{0} indices is not a whole number of triangles", indices.size()));
  // This has to pass before normals are computed or anything is drawn, as indices are used
  // directly to address the vertex arrays.
  for (std::uint32_t i : indices)
    if (i >= n) return fail(eng::format("index {0} is past the {1} vertices", i, n));
  if (submeshes.empty()) submeshes.push_back({0, static_cast<int>(indices.size())});
  for (const Submesh& s : submeshes) {
    // The signs are tested first because a negative int cast to size_t becomes huge. Adding as
    // size_t avoids int overflow with large values. Submeshes may overlap or leave gaps.
    if (s.start < 0 || s.count < 0 || s.count % 3 != 0 || s.start % 3 != 0 ||
        static_cast<std::size_t>(s.start) + static_cast<std::size_t>(s.count) > indices.size())
      return fail(eng::format("submesh {0}+{1} does not fit the {2} indices in whole triangles", s.start, s.count,
                              indices.size()));
  }
  if (!weights.empty() || !joints.empty()) {
    // Joints and weights come as a pair: one without the other fails, as does a count that differs
    // from the vertices.
    if (weights.size() != n || joints.size() != n)
      return fail(eng::format("{0} joint and {1} weight entries for {2} vertices", joints.size(), weights.size(), n));
    for (std::size_t i = 0; i < n; ++i) {
      vec4& w = weights[i];
      float sum = 0;
      for (int k = 0; k < 4; ++k) {
        // Written as !(w > 0) so that NaN is caught as well. Weights (2, NaN, 1, 1) become (2, 0,
        // 1, 1) and, divided by their sum 4, (0.5, 0, 0.25, 0.25).
        if (!(w[k] > 0) || !std::isfinite(w[k]) || joints[i][k] < 0) w[k] = 0;
        sum += w[k];
      }
      if (sum > 0) w /= sum;
      else w = {1, 0, 0, 0};
      // Must follow the weight pass, which uses the negative joint to drop its weight. Setting it
      // to 0 earlier would hand that weight to joint 0.
      for (int k = 0; k < 4; ++k)
        if (joints[i][k] < 0) joints[i][k] = 0;
    }
  }
  // One bad normal replaces the whole set, including the good ones.
  bool badNormals = normals.size() != n;
  for (const vec3& v : normals) badNormals = badNormals || !isFinite(v);
  if (badNormals) recalculateNormals();
  if (uvs.size() != n) uvs.assign(n, vec2(0.f));
  recalculateBounds();
  return true;
}

void Mesh::recalculateNormals() {
  normals.assign(positions.size(), vec3(0.f));
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const auto a = indices[t], b = indices[t + 1], c = indices[t + 2];
    // This method is public and can run before finish() has checked the indices, so triangles that
    // point past the vertices are skipped.
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Left unnormalised on purpose: its length is twice the triangle's area, so larger triangles
    // pull a shared normal more.
    const vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (vec3& v : normals) {
    v = normalizeOrZero(v, 1e-12f);
    // A vertex with no usable triangle, or whose faces cancel out, gets an upward normal instead
    // of zero.
    if (v == vec3(0.f)) v = {0, 1, 0};
  }
}

void Mesh::recalculateBounds() {
  if (positions.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from a real vertex, not from zero: a mesh lying around (5, 5, 5) would otherwise get
  // bounds that stretch to the origin.
  bounds_.min = bounds_.max = positions.front();
  for (const vec3& p : positions) {
    bounds_.min = glm::min(bounds_.min, p);
    bounds_.max = glm::max(bounds_.max, p);
  }
}

int Mesh::submeshOfTriangle(int triangle) const {
  if (triangle < 0) return -1;
  // Submeshes hold whole triangles after finish(), so the first index decides. With submeshes 0+6
  // and 6+12, triangle 4 starts at index 12 and is in submesh 1. Where submeshes overlap, the
  // first one wins; a triangle in a gap gives -1.
  const int index = triangle * 3;
  for (std::size_t i = 0; i < submeshes.size(); ++i)
    if (index >= submeshes[i].start && index < submeshes[i].start + submeshes[i].count) return static_cast<int>(i);
  return -1;
}

bool Mesh::isPrimitiveName(std::string_view name) {
  return name == "box" || name == "sphere" || name == "capsule" || name == "cylinder" || name == "plane" ||
         name == "quad";
}

const Mesh* Mesh::primitive(std::string_view name) {
  // Keeps unknown names out of the cache. The list in isPrimitiveName() must match the branches of
  // makePrimitive(): a name found just in the list would be cached as null.
  if (!isPrimitiveName(name)) return nullptr;
  // Built once and kept for the program: renderers and colliders point at them.
  static std::map<std::string, std::unique_ptr<Mesh>, std::less<>> cache;
  // std::less<> lets the lookup take the string_view directly; a std::string is made when the
  // shape is first built.
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(std::string(name), makePrimitive(name)).first;
  return it->second.get();
}

void SubmeshData::describe(Fields<SubmeshData>& f) {
  f.field("start", &SubmeshData::start).min(0);
  f.field("count", &SubmeshData::count).min(0);
}

void MeshData::describe(Fields<MeshData>& f) {
  f.field("vertices", &MeshData::vertices);
  f.field("normals", &MeshData::normals);
  f.field("uvs", &MeshData::uvs);
  f.field("indices", &MeshData::indices);
  f.field("submeshes", &MeshData::submeshes);
}

std::shared_ptr<Mesh> buildMesh(const MeshData& data, std::string name, std::string& why) {
  auto m = std::make_shared<Mesh>();
  m->name = std::move(name);
  m->positions = data.vertices;
  m->normals = data.normals;
  m->uvs = data.uvs;
  m->indices.reserve(data.indices.size());
  for (std::int32_t i : data.indices) {
    // Tested before the cast, which would turn -1 into 4294967295, so the message can show the
    // number as written.
    if (i < 0) {
      why = eng::format("negative index {0}", i);
      return nullptr;
    }
    m->indices.push_back(static_cast<std::uint32_t>(i));
  }
  for (const SubmeshData& s : data.submeshes) m->submeshes.push_back({s.start, s.count});
  // finish() accepts a mesh with nothing in it, so emptiness has to be refused here.
  if (m->positions.empty() || m->indices.empty()) {
    why = "no vertices or no indices";
    return nullptr;
  }
  // Index range, submesh fit and missing normals or uvs are left to finish(), which also sets why
  // on failure.
  if (!m->finish(why)) return nullptr;
  return m;
}

}  // namespace eng
