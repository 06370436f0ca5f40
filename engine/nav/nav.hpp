#pragma once
// The navigation service: its registration, its frame hook, the scene-load bake, the bake cache and the
// debug view.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_link.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace eng {

class Engine;
class Registry;
class Scene;

// Component types for scene files: "eng.NavAgent", "eng.NavLink", "eng.NavBlocker".
void registerNavigation(Registry&);
// The engine's navigation state and its Navigation-phase hook (the crowd step). Idempotent.
void installNavigation(Engine&);
// Forgets the process-wide settings: the geometry source, the cache folder and the bake counters.
void shutdownNavigation();

namespace nav {

// Where the scene bake gets its triangles: the static colliders of the scene on the given layers.
using GeometrySource =
    std::function<void(const Scene&, LayerMask, std::vector<vec3>& verts, std::vector<int>& indices)>;
void setGeometrySource(GeometrySource);

// Reads a scene file's "navigation" object: the NavBuildSettings keys plus "layers" (names; default
// ["Default"]). Bad values warn and keep their defaults.
NavBuildSettings readSettings(const nlohmann::json& navigation, LayerMask& layers);
// Bakes the scene's navigation mesh from its colliders (through the geometry source) and makes it the
// active one. A scene without a navigation object (null) clears the active mesh. False when nothing was
// baked.
bool bakeScene(Scene&, const nlohmann::json& navigation);

// The on-disk bake cache. Empty (the default) turns it off.
void setCacheFolder(std::filesystem::path);
const std::filesystem::path& cacheFolder();
// $XDG_CACHE_HOME/holdout/navmesh, or ~/.cache/holdout/navmesh.
std::filesystem::path defaultCacheFolder();

struct BakeStats {
  int bakes = 0;          // Recast runs
  int cacheHits = 0;      // bakes skipped: the cache had the same geometry and settings
  int cacheWrites = 0;
  int cacheRejects = 0;   // cache files that were unreadable or did not match, then replaced
};
BakeStats bakeStats();
void resetBakeStats();

// ---- debug view, as plain data ----
struct DebugPolygon {
  std::vector<vec3> verts;   // a convex floor polygon, or the two ends of an off-mesh link
  bool offMeshLink = false;
  bool open = true;          // false: closed by a blocker, or a switched-off link
  int area = 0;
};
struct DebugAgent {
  Ref<GameObject> object;
  vec3 position{0.f}, velocity{0.f}, destination{0.f};
  float radius = 0, height = 0;
  bool inCrowd = false, hasPath = false, crossingLink = false;
  std::vector<vec3> path;    // from the agent along its corridor to the (snapped) destination
};
std::vector<DebugPolygon> debugPolygons();
std::vector<DebugAgent> debugAgents();

}  // namespace nav
}  // namespace eng
