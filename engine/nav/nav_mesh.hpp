#pragma once
// The navigation mesh: a Recast bake of a triangle soup, searched with Detour. One mesh is active per engine;
// the crowd, the agents, the links and the blockers all work on it.
//
// The bake is the slow part, so it is cached on disk (nav::setCacheFolder) under a hash of the triangles,
// the settings and the blocker boxes; the Detour mesh itself is rebuilt from the cached polygons whenever
// the set of off-mesh links changes, which takes a millisecond.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace eng {

struct NavBuildSettings {
  float cellSize = 0.2f, cellHeight = 0.1f, agentRadius = 0.4f, agentHeight = 1.8f, agentClimb = 0.4f,
        walkableSlopeDeg = 45;
  bool operator==(const NavBuildSettings&) const = default;
};

// Out-of-range values (non-finite, not positive, a slope outside [0, 90)) go back to the defaults, one
// warning line each, naming `where`.
NavBuildSettings validated(NavBuildSettings s, std::string_view where = "navigation settings");

class NavMesh {
 public:
  struct Impl;
  explicit NavMesh(std::unique_ptr<Impl>);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // The current engine's mesh; null before a bake, or without an engine.
  static NavMesh* active();
  // Bakes the triangles (world space, three indices each; winding does not matter) or loads the same bake
  // from the cache, and makes it the current engine's active mesh. Every NavBlocker that exists at this
  // point (live or not) is carved into polygons of its own, so that it later closes exactly its box; every
  // NavLink that has been enabled becomes an off-mesh connection. Bad triangles (indices out of range,
  // non-finite corners) are dropped with one warning. Returns null, and keeps the old mesh, when nothing
  // walkable is left.
  static NavMesh* build(const std::vector<vec3>& verts, const std::vector<int>& indices,
                        const NavBuildSettings& settings = {});
  // Drops the active mesh (a scene without navigation). Agents wait, out of the crowd, for the next one.
  static void clearActive();

  // The closest point of an open polygon within the box of half `extents` around pos.
  std::optional<vec3> nearestPoint(vec3 pos, vec3 extents = {2, 4, 2}) const;
  // The corners of the shortest path over open polygons, from the nearest mesh point of `from` to that of
  // `to` (or the closest reachable point); empty when either end has no polygon near it.
  std::vector<vec3> findPath(vec3 from, vec3 to) const;

  const NavBuildSettings& settings() const;
  bool loadedFromCache() const;
  int polygonCount() const;        // ground polygons, without off-mesh connections
  int offMeshLinkCount() const;    // connections in the current Detour mesh
  // Bumped each time the Detour mesh is rebuilt (links added or moved): polygon refs change then.
  std::uint64_t revision() const;

  // The Detour objects, for tools and benchmarks; valid until the next revision. The filter passes open
  // polygons only.
  dtNavMesh* detourMesh() const;
  dtNavMeshQuery* detourQuery() const;
  const dtQueryFilter& detourFilter() const;

  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
