/*
 * Turns a triangle soup into a searchable navigation mesh and answers point and path queries on
 * it. build() cleans the input, takes the polygons from the disk cache or bakes them, and hands a
 * filled Impl to the NavSystem, which calls assemble() to make the Detour objects. The polygon
 * data stays in Impl, so assemble() can run again with another set of links without a new bake.
 * Each successful assemble() replaces the Detour mesh and query, so pointers and polygon refs
 * taken earlier are dead afterwards.
 */
#include "engine/nav/nav_mesh.hpp"

#include <DetourNavMeshBuilder.h>

#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/internal/nav_system.hpp"
#include "engine/nav/internal/service.hpp"
#include "engine/nav/nav.hpp"

namespace eng {

using namespace navdetail;

// Works on its own copy and returns it. The finiteness test comes first because a NaN compares
// false with everything and would slip past `v <= 0`.
NavBuildSettings validated(NavBuildSettings s, std::string_view where) {
  const NavBuildSettings d;
  auto positive = [&](float& v, float def, const char* key) {
    if (!std::isfinite(v) || v <= 0) {
      log::warning("{0}: {1} must be a positive number (got {2}); using {3}", where, key, v, def);
      v = def;
    }
  };
  positive(s.cellSize, d.cellSize, "cellSize");
  positive(s.cellHeight, d.cellHeight, "cellHeight");
  positive(s.agentRadius, d.agentRadius, "agentRadius");
  positive(s.agentHeight, d.agentHeight, "agentHeight");
  // Zero is a legal climb (no steps at all), so this field cannot go through positive().
  if (!std::isfinite(s.agentClimb) || s.agentClimb < 0) {
    log::warning("{0}: agentClimb must be 0 or more (got {1}); using {2}", where, s.agentClimb, d.agentClimb);
    s.agentClimb = d.agentClimb;
  }
  if (!std::isfinite(s.walkableSlopeDeg) || s.walkableSlopeDeg < 0 || s.walkableSlopeDeg >= 90) {
    log::warning("{0}: walkableSlopeDeg must be in [0, 90) (got {1}); using {2}", where, s.walkableSlopeDeg,
                 d.walkableSlopeDeg);
    s.walkableSlopeDeg = d.walkableSlopeDeg;
  }
  return s;
}

// ---------------- Impl ----------------

NavMesh::Impl::Impl() {
  // Detour passes a polygon when it has at least one include flag and no exclude flag. Each
  // polygon carries either the open or the closed flag, so `filter` sees open ones only and
  // `anyFilter` sees both.
  filter.setIncludeFlags(kFlagOpen);
  filter.setExcludeFlags(0);
  anyFilter.setIncludeFlags(kFlagOpen | kFlagClosed);
  anyFilter.setExcludeFlags(0);
}

// The query points into the mesh, so it goes first. Both Detour calls accept null, which covers an
// Impl that was never assembled.
NavMesh::Impl::~Impl() {
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(nav);
}

// The whole mesh is one tile, so tile 0 is all there is. The const pointer is needed because
// Detour's non-const getTile is private. Null means nothing has been assembled yet.
const dtMeshTile* NavMesh::Impl::tile() const {
  if (!nav) return nullptr;
  const dtNavMesh* cnav = nav;
  const dtMeshTile* t = cnav->getTile(0);
  return t && t->header ? t : nullptr;
}

// A Detour ref packs salt, tile and polygon index, with the index in the low bits, so OR-ing it
// onto the tile's base gives the full ref. 0 is Detour's "no polygon".
dtPolyRef NavMesh::Impl::refOf(int polyIndex) const {
  const dtMeshTile* t = tile();
  return t ? (nav->getPolyRefBase(t) | static_cast<dtPolyRef>(polyIndex)) : 0;
}

// Builds a new Detour mesh and query from `data`, `settings` and the links; data and settings must
// be filled in before. The new pair replaces the old one only once both exist, so on failure the
// old pair stays usable and `why` tells the reason.
bool NavMesh::Impl::assemble(const std::vector<LinkInput>& links, std::string& why) {
  const int np = data.polyCount();
  // Every ground polygon starts open here; NavSystem::applyFlags closes the blocked ones after
  // each rebuild.
  std::vector<unsigned short> flags(static_cast<std::size_t>(np), kFlagOpen);
  std::vector<float> conVerts, conRad;
  std::vector<unsigned short> conFlags;
  std::vector<unsigned char> conAreas, conDir;
  std::vector<unsigned int> conIds;
  for (std::size_t i = 0; i < links.size(); ++i) {
    const LinkInput& l = links[i];
    conVerts.insert(conVerts.end(), {l.a.x, l.a.y, l.a.z, l.b.x, l.b.y, l.b.z});
    conRad.push_back(l.radius);
    conFlags.push_back(kFlagOpen);
    conAreas.push_back(kAreaLink);
    conDir.push_back(l.bidirectional ? static_cast<unsigned char>(DT_OFFMESH_CON_BIDIR) : 0);
    // The user id is the link's index in `links`. NavSystem keeps its list of links in the same
    // order and finds the component through this number, so the two orders must not drift apart.
    conIds.push_back(static_cast<unsigned int>(i));
  }

  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof p);
  p.verts = data.verts.data();
  p.vertCount = data.vertCount();
  p.polys = data.polys.data();
  p.polyAreas = data.areas.data();
  p.polyFlags = flags.data();
  p.polyCount = np;
  p.nvp = data.nvp;
  p.detailMeshes = data.detailMeshes.data();
  p.detailVerts = data.detailVerts.data();
  // Detail vertices are three floats each; detail triangles are four bytes each, three corner
  // indices and a flag byte.
  p.detailVertsCount = static_cast<int>(data.detailVerts.size() / 3);
  p.detailTris = data.detailTris.data();
  p.detailTriCount = static_cast<int>(data.detailTris.size() / 4);
  if (!links.empty()) {
    p.offMeshConVerts = conVerts.data();
    p.offMeshConRad = conRad.data();
    p.offMeshConFlags = conFlags.data();
    p.offMeshConAreas = conAreas.data();
    p.offMeshConDir = conDir.data();
    p.offMeshConUserID = conIds.data();
    p.offMeshConCount = static_cast<int>(links.size());
  }
  p.walkableHeight = settings.agentHeight;
  p.walkableRadius = settings.agentRadius;
  p.walkableClimb = settings.agentClimb;
  for (int i = 0; i < 3; ++i) {
    p.bmin[i] = data.bmin[static_cast<std::size_t>(i)];
    p.bmax[i] = data.bmax[static_cast<std::size_t>(i)];
  }
  p.cs = data.cs;
  p.ch = data.ch;
  p.buildBvTree = true;

  unsigned char* out = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &out, &size)) {
    why = "Detour refused the polygons";
    return false;
  }
  dtNavMesh* newNav = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the loaded tile owns `out`, so it must not be freed by hand after a
  // successful init.
  if (!newNav || dtStatusFailed(newNav->init(out, size, DT_TILE_FREE_DATA))) {
    if (newNav) dtFreeNavMesh(newNav);
    else dtFree(out);
    why = "Detour could not load the tile";
    return false;
  }
  dtNavMeshQuery* newQuery = dtAllocNavMeshQuery();
  if (!newQuery || dtStatusFailed(newQuery->init(newNav, kQueryNodes))) {
    dtFreeNavMeshQuery(newQuery);
    dtFreeNavMesh(newNav);
    why = "Detour could not make a query";
    return false;
  }
  // From here on nothing can fail. Refs into the old mesh are now meaningless; the revision tells
  // holders so, and the caller has to rebuild the crowd, which still points at the old mesh.
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(nav);
  nav = newNav;
  query = newQuery;
  ++revision;
  const dtMeshTile* t = tile();
  offMeshCount = t ? t->header->offMeshConCount : 0;
  return true;
}

// ---------------- NavMesh ----------------

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

NavMesh* NavMesh::active() {
  NavSystem* s = NavSystem::existing();
  return s ? s->mesh() : nullptr;
}

void NavMesh::clearActive() {
  if (NavSystem* s = NavSystem::existing()) s->clearMesh();
}

// Cleans the soup, looks for a cached bake under a hash of all its inputs, bakes if there is none,
// and makes the result active through setMesh. A failed bake returns before setMesh is reached,
// which is what keeps the previous mesh in place.
NavMesh* NavMesh::build(const std::vector<vec3>& verts, const std::vector<int>& indices,
                        const NavBuildSettings& requested) {
  NavSystem* sys = NavSystem::current();
  if (!sys) {
    log::error("navmesh: no engine to build for");
    return nullptr;
  }
  const NavBuildSettings settings = validated(requested);

  // A clean soup: whole triangles over finite corners with indices in range, and only the corners they use
  // (a stray corner would stretch the bounds, or poison them with a NaN).
  std::vector<int> remap(verts.size(), -1);
  std::vector<float> flat;
  std::vector<int> tris;
  tris.reserve(indices.size());
  std::size_t dropped = 0;
  // Integer division cuts off a trailing partial triangle: 8 indices give 8 / 3 * 3 = 6, so two
  // triangles are read and the last two indices are ignored.
  const std::size_t whole = indices.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    bool ok = true;
    for (std::size_t j = 0; j < 3; ++j) {
      const int v = indices[i + j];
      // The order of the tests matters: a negative index must be caught before the cast to an
      // unsigned type, and the range checked before the vertex is read.
      ok = ok && v >= 0 && static_cast<std::size_t>(v) < verts.size() && isFinite(verts[static_cast<std::size_t>(v)]);
    }
    if (!ok) {
      ++dropped;
      continue;
    }
    for (std::size_t j = 0; j < 3; ++j) {
      const auto v = static_cast<std::size_t>(indices[i + j]);
      // A corner gets its new number on first use, read from the size of `flat` before its
      // coordinates go in. Indices 4 7 9 and 9 7 2 become 0 1 2 and 2 1 3, with four corners kept.
      if (remap[v] < 0) {
        remap[v] = static_cast<int>(flat.size() / 3);
        flat.insert(flat.end(), {verts[v].x, verts[v].y, verts[v].z});
      }
      tris.push_back(remap[v]);
    }
  }
  if (dropped > 0 || whole != indices.size()) {
    log::warning("navmesh: dropped {0} bad triangles of {1}{2}", dropped, indices.size() / 3,
                 whole != indices.size() ? " and a trailing partial triangle" : "");
  }

  // The blocker boxes shape the polygons, so they are part of the key: moving a blocker between
  // two builds must not find the old bake.
  const std::vector<CarveBox> carves = sys->carveBoxes();
  const CacheKey key = cacheKey(flat, tris, settings, carves);
  std::optional<PolyData> data;
  bool fromCache = false;
  const std::filesystem::path& folder = nav::cacheFolder();
  const std::filesystem::path file = folder.empty() ? std::filesystem::path() : folder / (key.hex() + ".navmesh");
  if (!file.empty()) {
    bool rejected = false;
    std::string why;
    // A file that is merely absent leaves `rejected` false and is passed over silently; only a
    // file that was found unfit is worth a warning.
    data = readCache(file, key, rejected, why);
    if (data) {
      fromCache = true;
      navdetail::stats().cacheHits++;
      log::info("navmesh: loaded the bake from the cache ({0})", file.string());
    } else if (rejected) {
      navdetail::stats().cacheRejects++;
      log::warning("navmesh: ignoring cache file {0}: {1}; baking again", file.string(), why);
    }
  }
  if (!data) {
    std::string why;
    navdetail::stats().bakes++;
    data = bake(flat, tris, settings, carves, why);
    if (!data) {
      log::warning("navmesh: bake failed: {0}; keeping the previous mesh", why);
      return nullptr;
    }
    log::debug("navmesh: baked {0} polygons from {1} triangles", data->polyCount(), tris.size() / 3);
    if (!file.empty()) {
      // A failed write costs only the next start a bake; the polygons in memory are used all the
      // same.
      if (writeCache(file, key, *data, why)) navdetail::stats().cacheWrites++;
      else log::warning("navmesh: could not write the cache file {0}: {1}", file.string(), why);
    }
  }
  auto impl = std::make_unique<Impl>();
  // setMesh calls assemble(), which reads both settings and data, so they must be in place before
  // the hand-over.
  impl->settings = settings;
  impl->data = std::move(*data);
  impl->fromCache = fromCache;
  return sys->setMesh(std::make_unique<NavMesh>(std::move(impl)));
}

std::optional<vec3> NavMesh::nearestPoint(vec3 pos, vec3 extents) const {
  if (!isFinite(pos) || !impl_->query) return std::nullopt;
  if (!isFinite(extents) || extents.x <= 0 || extents.y <= 0 || extents.z <= 0) {
    log::warnOnce("nav.extents", "NavMesh::nearestPoint: extents must be positive; using (2, 4, 2)");
    extents = {2, 4, 2};
  }
  // Detour reports success even when the box holds no polygon and leaves the ref at 0, so status
  // and ref are both checked.
  dtPolyRef ref = 0;
  vec3 out{0.f};
  if (dtStatusFailed(impl_->query->findNearestPoly(glm::value_ptr(pos), glm::value_ptr(extents), &impl_->filter, &ref,
                                                    glm::value_ptr(out))) ||
      ref == 0)
    return std::nullopt;
  return out;
}

std::vector<vec3> NavMesh::findPath(vec3 from, vec3 to) const {
  std::vector<vec3> corners;
  dtNavMeshQuery* q = impl_->query;
  if (!q || !isFinite(from) || !isFinite(to)) return corners;
  // The statuses of the two lookups need no test: a lookup that fails or finds nothing leaves its
  // ref at 0.
  dtPolyRef a = 0, b = 0;
  vec3 pa{0.f}, pb{0.f};
  q->findNearestPoly(glm::value_ptr(from), kDefaultExtents, &impl_->filter, &a, glm::value_ptr(pa));
  q->findNearestPoly(glm::value_ptr(to), kDefaultExtents, &impl_->filter, &b, glm::value_ptr(pb));
  if (!a || !b) return corners;
  constexpr int kMaxPath = 512;
  std::vector<dtPolyRef> path(kMaxPath);
  int n = 0;
  if (dtStatusFailed(q->findPath(a, b, glm::value_ptr(pa), glm::value_ptr(pb), &impl_->filter, path.data(), &n, kMaxPath)) ||
      n == 0)
    return corners;
  // A partial path ends at the closest point of its last polygon.
  vec3 end = pb;
  // The last polygon differs from `b` when the goal is cut off, or when the path is longer than
  // the buffer. The goal is then pulled onto that last polygon, since the corner search needs an
  // end point inside the corridor.
  if (path[static_cast<std::size_t>(n - 1)] != b)
    q->closestPointOnPoly(path[static_cast<std::size_t>(n - 1)], glm::value_ptr(pb), glm::value_ptr(end), nullptr);
  std::vector<float> pts(static_cast<std::size_t>(kMaxPath) * 3);
  int count = 0;
  q->findStraightPath(glm::value_ptr(pa), glm::value_ptr(end), path.data(), n, pts.data(), nullptr, nullptr, &count,
                      kMaxPath);
  for (int i = 0; i < count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i) * 3;
    corners.emplace_back(pts[k], pts[k + 1], pts[k + 2]);
  }
  return corners;
}

const NavBuildSettings& NavMesh::settings() const { return impl_->settings; }
bool NavMesh::loadedFromCache() const { return impl_->fromCache; }
int NavMesh::polygonCount() const { return impl_->data.polyCount(); }
int NavMesh::offMeshLinkCount() const { return impl_->offMeshCount; }
std::uint64_t NavMesh::revision() const { return impl_->revision; }
dtNavMesh* NavMesh::detourMesh() const { return impl_->nav; }
dtNavMeshQuery* NavMesh::detourQuery() const { return impl_->query; }
const dtQueryFilter& NavMesh::detourFilter() const { return impl_->filter; }

}  // namespace eng
