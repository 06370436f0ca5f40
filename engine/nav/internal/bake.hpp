#pragma once
// The Recast half of the navigation mesh: triangles in, convex polygons with height detail out, and the
// cache file that stores them. Nothing here touches the engine, so a worker thread may run it.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace eng::navdetail {

// Polygon flags and areas. Closed polygons keep a flag bit so that queries with the all-pass filter still
// find them (a polygon with no flag at all passes no filter).
inline constexpr unsigned short kFlagOpen = 0x01;
inline constexpr unsigned short kFlagClosed = 0x02;
inline constexpr unsigned char kAreaGround = 63;    // Recast's walkable area
inline constexpr unsigned char kAreaCarved = 2;     // under a blocker box at bake time
inline constexpr unsigned char kAreaLink = 3;       // off-mesh connections

struct CarveBox {
  vec3 center{0.f}, halfExtents{0.f};
  quat rotation{1.f, 0.f, 0.f, 0.f};
};

// The box's floor print: the convex hull of its eight corners seen from above, and its height range.
std::vector<vec2> footprint(const CarveBox& box, float& ymin, float& ymax);

// What Recast made, in the layout dtNavMeshCreateParams takes.
struct PolyData {
  std::vector<std::uint16_t> verts;          // 3 per vertex, in cells
  std::vector<std::uint16_t> polys;          // 2 * nvp per polygon: vertices, then neighbours
  std::vector<std::uint8_t> areas;           // 1 per polygon
  std::vector<std::uint32_t> detailMeshes;   // 4 per polygon
  std::vector<float> detailVerts;            // 3 per vertex, world units
  std::vector<std::uint8_t> detailTris;      // 4 per triangle
  int nvp = 6;
  std::array<float, 3> bmin{}, bmax{};
  float cs = 0, ch = 0;

  int vertCount() const { return static_cast<int>(verts.size() / 3); }
  int polyCount() const { return static_cast<int>(areas.size()); }
  // Every index within its array; false names the first problem.
  bool consistent(std::string& why) const;
};

// Recast from a clean soup (finite corners, indices in range). Empty with `why` when nothing is walkable
// or Recast gives up.
std::optional<PolyData> bake(const std::vector<float>& verts, const std::vector<int>& tris, const NavBuildSettings&,
                             const std::vector<CarveBox>& carves, std::string& why);

struct CacheKey {
  std::uint64_t a = 0, b = 0;
  std::string hex() const;
  bool operator==(const CacheKey&) const = default;
};
CacheKey cacheKey(const std::vector<float>& verts, const std::vector<int>& tris, const NavBuildSettings&,
                  const std::vector<CarveBox>& carves);

// Empty when the file is missing. A file that is unreadable, of another key or inconsistent sets `rejected`.
std::optional<PolyData> readCache(const std::filesystem::path& file, const CacheKey& key, bool& rejected,
                                  std::string& why);
// Written beside the target and renamed over it. False with `why` on failure.
bool writeCache(const std::filesystem::path& file, const CacheKey& key, const PolyData& data, std::string& why);

}  // namespace eng::navdetail
