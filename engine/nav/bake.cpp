/*
 * Turns level triangles into a navigation polygon mesh with Recast and keeps the result in a
 * binary cache file. The bake runs as a chain of stages, from heightfield through regions and
 * contours to polygons and height detail, and any failing stage ends it with a reason in `why`.
 * The cache key hashes all the input, so changed geometry, settings or carve boxes ask for another
 * key. Fresh and cached meshes pass the same consistency check before they are returned. The
 * reader and writer share one field order and one checksum, so they must change together.
 */
#include "engine/nav/internal/bake.hpp"

#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/core/text.hpp"

namespace eng::navdetail {

namespace {

// Recast reports through a context; its warnings and errors become our log lines.
class BakeContext : public rcContext {
 public:
  BakeContext() : rcContext(true) { enableTimer(false); }
  // Holds only the latest error, since each new one overwrites it; bake uses it as the reason when
  // building polygons fails.
  std::string lastError;

 protected:
  // The text is built from the given length, with a negative one taken as zero.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_PROGRESS) return;
    std::string text(msg, static_cast<std::size_t>(std::max(0, len)));
    if (category == RC_LOG_ERROR) lastError = text;
    log::debug("navmesh bake: {0}", text);
  }
};

// Recast objects must go back through Recast's own free functions. Held in unique_ptr with these
// deleters, they are released on every early return of bake.
struct HfDeleter { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct ChfDeleter { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct CsetDeleter { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PmeshDeleter { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DmeshDeleter { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };

}  // namespace

// Projects the eight box corners onto the ground plane and returns their convex hull, with world z
// stored in vec2's y; the height range goes out through ymin and ymax. An unrotated box gives each
// ground point twice, and the hull reduces the eight to four. A box whose shadow is only a line
// gives two points, which bake skips.
std::vector<vec2> footprint(const CarveBox& box, float& ymin, float& ymax) {
  std::vector<vec2> pts;
  ymin = std::numeric_limits<float>::max();
  ymax = std::numeric_limits<float>::lowest();
  for (int i = 0; i < 8; ++i) {
    // Each of the three low bits picks the sign on one axis: i = 5 is binary 101 and gives (1, -1,
    // 1).
    const vec3 s{(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f};
    const vec3 p = box.center + box.rotation * (s * box.halfExtents);
    pts.emplace_back(p.x, p.z);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
  // Monotone chain.
  std::sort(pts.begin(), pts.end(), [](vec2 a, vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Positive when o, a, b turn left. The loops drop a point on zero too, which removes duplicates
  // and points in the middle of an edge.
  auto cross = [](vec2 o, vec2 a, vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<vec2> hull(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The way back starts beside the last sorted point, already on the hull. The bound t stops this
  // pass from popping points of the finished first chain.
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  // The second pass ends on the starting point again, so the repeated last entry is cut off.
  hull.resize(k > 0 ? k - 1 : 0);
  return hull;
}

namespace {

// ---- hashing: two independent 64-bit hashes, so that a collision needs both ----
struct Hasher {
  std::uint64_t fnv = 0xcbf29ce484222325ull;
  std::uint64_t mix = 0x9e3779b97f4a7c15ull;
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      fnv = (fnv ^ p[i]) * 0x100000001b3ull;
      // The byte's offset is mixed in along with its value, so this hash differs from fnv in more
      // than its constants. Both rely on unsigned arithmetic wrapping at 64 bits.
      mix = (mix ^ (static_cast<std::uint64_t>(p[i]) + (i & 0xff))) * 0xff51afd7ed558ccdull;
      mix ^= mix >> 29;
    }
  }
  // Hashes the raw memory of the object, so T must have no padding: padding bytes have no fixed
  // value and would make equal objects hash differently.
  template <class T> void value(const T& v) { bytes(&v, sizeof(T)); }
};

constexpr std::uint32_t kCacheMagic = 0x56414e48;   // "HNAV"
// Stands both in the file header and in the key, so raising it retires every older cache file.
// Raise it when the file layout changes.
constexpr std::uint32_t kCacheVersion = 1;

// Over the payload, so that a flipped byte is caught even where every index stays in range.
std::uint64_t checksum(const PolyData& d) {
  // Covers what the file holds after its key. The magic, version and key are left out because
  // readCache compares those directly.
  Hasher h;
  h.value(d.nvp);
  h.bytes(d.bmin.data(), sizeof(float) * 3);
  h.bytes(d.bmax.data(), sizeof(float) * 3);
  h.value(d.cs);
  h.value(d.ch);
  h.bytes(d.verts.data(), d.verts.size() * sizeof(std::uint16_t));
  h.bytes(d.polys.data(), d.polys.size() * sizeof(std::uint16_t));
  h.bytes(d.areas.data(), d.areas.size());
  h.bytes(d.detailMeshes.data(), d.detailMeshes.size() * sizeof(std::uint32_t));
  h.bytes(d.detailVerts.data(), d.detailVerts.size() * sizeof(float));
  h.bytes(d.detailTris.data(), d.detailTris.size());
  return h.fnv ^ (h.mix << 1);
}

template <class T>
void writeArray(std::ostream& out, const std::vector<T>& v) {
  // An array is stored as a 32-bit element count followed by the raw elements; an empty one is
  // just the zero count.
  const auto n = static_cast<std::uint32_t>(v.size());
  out.write(reinterpret_cast<const char*>(&n), sizeof n);
  if (n) out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(sizeof(T) * v.size()));
}

template <class T>
bool readArray(std::istream& in, std::vector<T>& v, std::uintmax_t remaining) {
  // `remaining` is an upper bound, and readCache passes the whole file size. That is enough to
  // stop a huge resize: a count of 4,000,000,000 floats in a 1 MB file is refused before any
  // allocation. A smaller false count fails at the read instead.
  std::uint32_t n = 0;
  if (!in.read(reinterpret_cast<char*>(&n), sizeof n)) return false;
  if (static_cast<std::uintmax_t>(n) * sizeof(T) > remaining) return false;   // a lying count
  v.resize(n);
  if (n && !in.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(sizeof(T) * n))) return false;
  return true;
}

}  // namespace

// Array sizes are checked first, because the loops below index by them. `why` is written only on
// failure.
bool PolyData::consistent(std::string& why) const {
  auto bad = [&why](const char* what) {
    why = what;
    return false;
  };
  const int nv = vertCount();
  const int np = polyCount();
  if (nvp < 3 || nvp > 6) return bad("bad vertices per polygon");
  // 0xffff is Recast's null index, so a vertex count must stay below it for every index to be
  // distinct from null.
  if (verts.size() % 3 != 0 || nv < 3 || nv >= 0xffff) return bad("bad vertex count");
  if (np < 1) return bad("no polygons");
  // Each polygon takes nvp vertex indices followed by nvp neighbour entries, so 12 values when nvp
  // is 6.
  if (polys.size() != static_cast<std::size_t>(np) * 2 * static_cast<std::size_t>(nvp)) return bad("bad polygon array");
  if (detailMeshes.size() != static_cast<std::size_t>(np) * 4) return bad("bad detail mesh array");
  if (detailVerts.size() % 3 != 0 || detailTris.size() % 4 != 0) return bad("bad detail arrays");
  // Written as !(x > 0) so that NaN, for which every comparison is false, is refused as well.
  if (!(cs > 0) || !(ch > 0) || !std::isfinite(cs) || !std::isfinite(ch)) return bad("bad cell size");
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(bmin[static_cast<std::size_t>(i)]) || !std::isfinite(bmax[static_cast<std::size_t>(i)]))
      return bad("bad bounds");
  for (float f : detailVerts)
    if (!std::isfinite(f)) return bad("non-finite detail vertex");
  for (int p = 0; p < np; ++p) {
    const std::uint16_t* poly = &polys[static_cast<std::size_t>(p * 2 * nvp)];
    int count = 0;
    for (int j = 0; j < nvp; ++j) {
      // A polygon with fewer than nvp corners is padded with nulls: a quad with nvp 6 has four
      // indices and then two nulls.
      if (poly[j] == RC_MESH_NULL_IDX) break;
      if (poly[j] >= nv) return bad("polygon vertex out of range");
      ++count;
    }
    if (count < 3) return bad("degenerate polygon");
    for (int j = 0; j < nvp; ++j) {
      // An entry with the high bit set is not a polygon index, so only the others are held against
      // the polygon count.
      const std::uint16_t nei = poly[nvp + j];
      if (nei != RC_MESH_NULL_IDX && !(nei & 0x8000) && nei >= np) return bad("neighbour out of range");
    }
    const std::uint32_t* dm = &detailMeshes[static_cast<std::size_t>(p * 4)];
    // Vertex base and count, then triangle base and count. They are widened to 64 bits because a
    // 32-bit sum could wrap: 0xffffffff + 1 would become 0 and pass the range test.
    const std::uint64_t vb = dm[0], vc = dm[1], tb = dm[2], tc = dm[3];
    if (vb + vc > detailVerts.size() / 3 || tb + tc > detailTris.size() / 4) return bad("detail mesh out of range");
    // Detail triangles index their sub-mesh's vertices, the polygon's own corners first.
    if (vc < static_cast<std::uint64_t>(count)) return bad("detail mesh smaller than its polygon");
    // Only the first three of a detail triangle's four bytes are vertex indices; the fourth holds
    // edge flags.
    for (std::uint64_t t = tb; t < tb + tc; ++t)
      for (std::uint64_t j = 0; j < 3; ++j)
        if (detailTris[static_cast<std::size_t>(t * 4 + j)] >= vc) return bad("detail triangle out of range");
  }
  return true;
}

// `verts` holds x, y, z triples and `tris` index triples into them; the indices are used
// unchecked, so each must be below the vertex count. Every failure returns nullopt with the reason
// in `why`.
std::optional<PolyData> bake(const std::vector<float>& verts, const std::vector<int>& tris, const NavBuildSettings& s,
                             const std::vector<CarveBox>& carves, std::string& why) {
  const int nv = static_cast<int>(verts.size() / 3);
  const int nt = static_cast<int>(tris.size() / 3);
  if (nv < 3 || nt < 1) {
    why = "no triangles";
    return std::nullopt;
  }
  BakeContext ctx;

  rcConfig cfg;
  // Fields not set below stay zero, among them the tile and border sizes, which fits a single tile
  // without a border.
  std::memset(&cfg, 0, sizeof cfg);
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.walkableSlopeDeg;
  // Sizes in world units become whole cells, rounded to the cautious side: height and radius up,
  // climb down. With cells 0.25 high, an agent 1.8 tall needs 8 cells (7.2 rounded up), and a
  // climb of 0.35 gives 1 (1.4 rounded down).
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;      // cells: islands smaller than this go (tops of crates, ledges)
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6.f;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width < 1 || cfg.height < 1) {
    why = "the triangles have no horizontal extent";
    return std::nullopt;
  }
  // One tile: refuse grids that would take gigabytes rather than swap the machine to death.
  if (static_cast<std::int64_t>(cfg.width) * cfg.height > 40'000'000) {
    // The product above is taken in 64 bits, since 50,000 x 50,000 cells would overflow an int. A
    // 6,000 x 6,000 grid passes with 36 million cells; 7,000 x 7,000 does not.
    why = eng::format("the level is too large for one tile at this cell size ({0} x {1} cells)", cfg.width, cfg.height);
    return std::nullopt;
  }

  // Walkable by slope, whichever way the triangle winds: colliders are two-sided.
  const float cosSlope = std::cos(glm::radians(s.walkableSlopeDeg));
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
  for (int i = 0; i < nt; ++i) {
    const float* a = &verts[static_cast<std::size_t>(tris[static_cast<std::size_t>(i * 3)]) * 3];
    const float* b = &verts[static_cast<std::size_t>(tris[static_cast<std::size_t>(i * 3 + 1)]) * 3];
    const float* c = &verts[static_cast<std::size_t>(tris[static_cast<std::size_t>(i * 3 + 2)]) * 3];
    const vec3 n = glm::cross(vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]), vec3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
    const float len = glm::length(n);
    // |n.y| / len is the cosine of the tilt. With a 45 degree limit (0.707), a 30 degree slope
    // passes at 0.866 and a 60 degree one fails at 0.5. The length test keeps degenerate triangles
    // from dividing by zero. Triangles left at RC_NULL_AREA are still rasterized, so walls remain
    // obstacles.
    if (len > 1e-12f && std::abs(n.y) / len > cosSlope) areas[static_cast<std::size_t>(i)] = RC_WALKABLE_AREA;
  }

  std::unique_ptr<rcHeightfield, HfDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    why = "out of memory for the heightfield";
    return std::nullopt;
  }
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb)) {
    why = "rasterizing failed";
    return std::nullopt;
  }
  // The order matters: this filter makes low obstacles such as kerbs walkable again, and the ledge
  // filter must come after it or its removals could be undone.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, ChfDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    why = "building the compact heightfield failed";
    return std::nullopt;
  }
  // The compact heightfield has its own data, so the solid one is freed early to lower the peak
  // memory use.
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
    why = "eroding by the agent radius failed";
    return std::nullopt;
  }
  // Carving comes after the erosion, so a box marks its own footprint without an added agent
  // radius, and before the regions, which are built from the area marks.
  for (const CarveBox& box : carves) {
    float ymin = 0, ymax = 0;
    const std::vector<vec2> hull = footprint(box, ymin, ymax);
    if (hull.size() < 3) continue;
    std::vector<float> pts;
    // Recast wants x, y, z triples but takes the height range separately, so y is simply 0 here.
    for (vec2 p : hull) pts.insert(pts.end(), {p.x, 0.f, p.y});
    // A little below the box: its bottom usually sits exactly on the floor.
    rcMarkConvexPolyArea(&ctx, pts.data(), static_cast<int>(hull.size()), ymin - 2.f * cfg.ch, ymax, kAreaCarved, *chf);
  }
  // The region builder reads the distance field, so that must be built first.
  if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    why = "building regions failed";
    return std::nullopt;
  }
  std::unique_ptr<rcContourSet, CsetDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset, RC_CONTOUR_TESS_WALL_EDGES)) {
    why = "building contours failed";
    return std::nullopt;
  }
  // An empty contour set is no failure to Recast, so it is caught here and given a reason of its
  // own.
  if (cset->nconts == 0) {
    why = "nothing is walkable (check the agent size, the slope and the layers)";
    return std::nullopt;
  }
  std::unique_ptr<rcPolyMesh, PmeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    why = ctx.lastError.empty() ? "building polygons failed" : ctx.lastError;
    return std::nullopt;
  }
  if (pmesh->npolys == 0) {
    why = "nothing is walkable (check the agent size, the slope and the layers)";
    return std::nullopt;
  }
  if (pmesh->nverts >= 0xffff) {
    why = "too many vertices for one tile";
    return std::nullopt;
  }
  std::unique_ptr<rcPolyMeshDetail, DmeshDeleter> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    why = "building the height detail failed";
    return std::nullopt;
  }

  // Copies everything out of Recast's memory, which the deleters free on return. Only the used
  // counts are copied, not the allocated capacity.
  PolyData d;
  d.nvp = pmesh->nvp;
  d.cs = pmesh->cs;
  d.ch = pmesh->ch;
  for (int i = 0; i < 3; ++i) {
    d.bmin[static_cast<std::size_t>(i)] = pmesh->bmin[i];
    d.bmax[static_cast<std::size_t>(i)] = pmesh->bmax[i];
  }
  const auto np = static_cast<std::size_t>(pmesh->npolys);
  d.verts.assign(pmesh->verts, pmesh->verts + static_cast<std::size_t>(pmesh->nverts) * 3);
  d.polys.assign(pmesh->polys, pmesh->polys + np * 2 * static_cast<std::size_t>(pmesh->nvp));
  d.areas.assign(pmesh->areas, pmesh->areas + np);
  d.detailMeshes.assign(dmesh->meshes, dmesh->meshes + static_cast<std::size_t>(dmesh->nmeshes) * 4);
  d.detailVerts.assign(dmesh->verts, dmesh->verts + static_cast<std::size_t>(dmesh->nverts) * 3);
  d.detailTris.assign(dmesh->tris, dmesh->tris + static_cast<std::size_t>(dmesh->ntris) * 4);
  if (!d.consistent(why)) {
    why = "Recast returned an inconsistent mesh: " + why;
    return std::nullopt;
  }
  return d;
}

std::string CacheKey::hex() const {
  char buf[40];
  // Both halves are padded to 16 digits, so the name always has 32 and different keys cannot run
  // together into the same text.
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
  return buf;
}

CacheKey cacheKey(const std::vector<float>& verts, const std::vector<int>& tris, const NavBuildSettings& s,
                  const std::vector<CarveBox>& carves) {
  Hasher h;
  // The fixed numbers in bake, such as the edge length and region sizes, are not hashed. Changing
  // one needs a new kCacheVersion, or old results would still match.
  h.value(kCacheVersion);
  h.value(s.cellSize);
  h.value(s.cellHeight);
  h.value(s.agentRadius);
  h.value(s.agentHeight);
  h.value(s.agentClimb);
  h.value(s.walkableSlopeDeg);
  // Each count goes in ahead of its data, so elements cannot shift from one array to the next
  // unnoticed. The hash is over exact bytes in order: the same triangles listed differently give
  // another key and so a new bake.
  h.value(verts.size());
  h.bytes(verts.data(), verts.size() * sizeof(float));
  h.value(tris.size());
  h.bytes(tris.data(), tris.size() * sizeof(int));
  h.value(carves.size());
  for (const CarveBox& c : carves) {
    h.value(c.center);
    h.value(c.halfExtents);
    h.value(c.rotation);
  }
  return {h.fnv, h.mix};
}

// A missing file is an ordinary miss: nullopt with `rejected` false and `why` untouched. A file
// that exists but cannot be used sets `rejected` and gives the reason.
std::optional<PolyData> readCache(const std::filesystem::path& file, const CacheKey& key, bool& rejected,
                                  std::string& why) {
  rejected = false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    rejected = true;
    why = "cannot open";
    return std::nullopt;
  }
  std::uint32_t magic = 0, version = 0;
  CacheKey stored;
  PolyData d;
  std::int32_t nvp = 0;
  // The reads follow the order of the writes in writeCache, and the chain stops at the first one
  // that fails.
  const bool headerOk = in.read(reinterpret_cast<char*>(&magic), sizeof magic) &&
                        in.read(reinterpret_cast<char*>(&version), sizeof version) &&
                        in.read(reinterpret_cast<char*>(&stored.a), sizeof stored.a) &&
                        in.read(reinterpret_cast<char*>(&stored.b), sizeof stored.b) &&
                        in.read(reinterpret_cast<char*>(&nvp), sizeof nvp) &&
                        in.read(reinterpret_cast<char*>(d.bmin.data()), sizeof(float) * 3) &&
                        in.read(reinterpret_cast<char*>(d.bmax.data()), sizeof(float) * 3) &&
                        in.read(reinterpret_cast<char*>(&d.cs), sizeof d.cs) &&
                        in.read(reinterpret_cast<char*>(&d.ch), sizeof d.ch);
  if (!headerOk || magic != kCacheMagic || version != kCacheVersion) {
    rejected = true;
    why = "not a navmesh cache file of this version";
    return std::nullopt;
  }
  if (!(stored == key)) {
    rejected = true;
    why = "its key does not match its name";
    return std::nullopt;
  }
  d.nvp = nvp;
  const bool arraysOk = readArray(in, d.verts, size) && readArray(in, d.polys, size) && readArray(in, d.areas, size) &&
                        readArray(in, d.detailMeshes, size) && readArray(in, d.detailVerts, size) &&
                        readArray(in, d.detailTris, size);
  std::uint64_t sum = 0;
  if (!arraysOk || !in.read(reinterpret_cast<char*>(&sum), sizeof sum)) {
    rejected = true;
    why = "truncated";
    return std::nullopt;
  }
  if (sum != checksum(d)) {
    rejected = true;
    why = "damaged (checksum)";
    return std::nullopt;
  }
  // The checksum shows only that the bytes are those written; this check also makes sure that the
  // indices stay in range. It fills in `why` itself.
  if (!d.consistent(why)) {
    rejected = true;
    return std::nullopt;
  }
  return d;
}

// Writes to a temporary file beside the target and renames it at the end, so a failed write leaves
// an earlier cache file as it was.
bool writeCache(const std::filesystem::path& file, const CacheKey& key, const PolyData& d, std::string& why) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    // The enclosing block closes the stream before the rename, as Windows can refuse to rename a
    // file that is still open.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      why = "cannot write " + tmp.string();
      return false;
    }
    const std::int32_t nvp = d.nvp;
    out.write(reinterpret_cast<const char*>(&kCacheMagic), sizeof kCacheMagic);
    out.write(reinterpret_cast<const char*>(&kCacheVersion), sizeof kCacheVersion);
    out.write(reinterpret_cast<const char*>(&key.a), sizeof key.a);
    out.write(reinterpret_cast<const char*>(&key.b), sizeof key.b);
    out.write(reinterpret_cast<const char*>(&nvp), sizeof nvp);
    out.write(reinterpret_cast<const char*>(d.bmin.data()), sizeof(float) * 3);
    out.write(reinterpret_cast<const char*>(d.bmax.data()), sizeof(float) * 3);
    out.write(reinterpret_cast<const char*>(&d.cs), sizeof d.cs);
    out.write(reinterpret_cast<const char*>(&d.ch), sizeof d.ch);
    writeArray(out, d.verts);
    writeArray(out, d.polys);
    writeArray(out, d.areas);
    writeArray(out, d.detailMeshes);
    writeArray(out, d.detailVerts);
    writeArray(out, d.detailTris);
    const std::uint64_t sum = checksum(d);
    out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    // Flushing first brings errors from buffered data into the stream state, which the next line
    // tests once for all the writes.
    out.flush();
    if (!out) {
      why = "writing " + tmp.string() + " failed";
      out.close();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    why = ec.message();
    // The message was taken before this call because remove overwrites ec.
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace eng::navdetail
