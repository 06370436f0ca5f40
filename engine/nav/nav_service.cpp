/*
 * Connects navigation to the rest of the engine: component registration, the per-frame hook, scene
 * baking, and debug snapshots. The geometry source, cache folder and bake counters are shared by
 * the whole process, while each engine gets a NavSystem of its own from installNavigation.
 * bakeScene reads the settings, asks the geometry source for triangles and passes them to
 * NavMesh::build. The debug functions copy the state out, so their results stay valid after the
 * mesh changes.
 */
#include <cstdlib>
#include <glm/gtc/type_ptr.hpp>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/internal/nav_system.hpp"
#include "engine/nav/internal/service.hpp"
#include "engine/nav/nav.hpp"

namespace eng {

using namespace navdetail;

namespace {

struct Globals {
  nav::GeometrySource geometry;
  std::filesystem::path cacheFolder;
  nav::BakeStats stats;
};
// A function-local static is built on first use, so it is ready even for a caller that runs during
// static initialization.
Globals& globals() {
  static Globals g;
  return g;
}

vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

}  // namespace

nav::BakeStats& navdetail::stats() { return globals().stats; }

void registerNavigation(Registry& reg) {
  reg.component<NavAgent>("eng.NavAgent");
  reg.component<NavLink>("eng.NavLink");
  reg.component<NavBlocker>("eng.NavBlocker");
}

// Calling it again for the same engine does nothing, so one engine never steps two systems.
void installNavigation(Engine& engine) {
  if (NavSystem::of(engine)) return;
  // The hook owns the system, so it goes when the engine clears its hooks, after its scenes.
  auto sys = std::make_shared<NavSystem>(engine);
  engine.addHook(Phase::Navigation, [sys] { sys->step(); });
}

// Resets the geometry source, the cache folder and the counters, but touches no NavSystem; those
// live and die with their engines.
void shutdownNavigation() { globals() = Globals(); }

namespace nav {

void setGeometrySource(GeometrySource source) { globals().geometry = std::move(source); }

void setCacheFolder(std::filesystem::path folder) { globals().cacheFolder = std::move(folder); }
const std::filesystem::path& cacheFolder() { return globals().cacheFolder; }

std::filesystem::path defaultCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // The XDG rules tell programs to ignore a relative cache path, hence the is_absolute test. Next
  // comes the home directory, and last a folder relative to the working directory.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / "holdout" / "navmesh";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "holdout" / "navmesh";
  return std::filesystem::path(".cache") / "holdout" / "navmesh";
}

BakeStats bakeStats() { return globals().stats; }
void resetBakeStats() { globals().stats = BakeStats(); }

// Starts from the defaults and overrides what the JSON names; a bad entry costs a warning and only
// that entry. `layers` is written on every path, so the caller need not set it first.
NavBuildSettings readSettings(const nlohmann::json& j, LayerMask& layers) {
  NavBuildSettings s;
  const int def = eng::layers::index("Default");
  // Without a layer called "Default" the mask falls back to bit 0.
  layers = def >= 0 ? (LayerMask{1} << def) : LayerMask{1};
  if (!j.is_object()) {
    if (!j.is_null()) log::warning("navigation: expected an object of settings; using the defaults");
    return s;
  }
  const std::pair<const char*, float*> keys[] = {
      {"cellSize", &s.cellSize},       {"cellHeight", &s.cellHeight}, {"agentRadius", &s.agentRadius},
      {"agentHeight", &s.agentHeight}, {"agentClimb", &s.agentClimb}, {"walkableSlopeDeg", &s.walkableSlopeDeg}};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "layers") {
      if (!it->is_array()) {
        log::warning("navigation: 'layers' must be an array of layer names; baking 'Default'");
        continue;
      }
      // The list replaces the default mask instead of adding to it. Layers with indices 0 and 3
      // give 1 | 8 = 9; an empty list, or one of unknown names only, gives 0.
      LayerMask mask = 0;
      for (const auto& name : *it) {
        const int idx = name.is_string() ? eng::layers::index(name.get<std::string>()) : -1;
        if (idx < 0) {
          log::warning("navigation: 'layers' names an unknown layer {0}; it is left out", name.dump());
          continue;
        }
        mask |= LayerMask{1} << idx;
      }
      layers = mask;
      continue;
    }
    bool known = false;
    for (auto& [name, field] : keys) {
      if (key != name) continue;
      known = true;
      if (it->is_number()) *field = it->get<float>();
      else log::warning("navigation: '{0}' must be a number (got {1}); keeping {2}", key, it->dump(), *field);
    }
    if (!known) log::warning("navigation: unknown key '{0}' ignored", key);
  }
  // Ranges are checked last, after the types, so a value such as -1 is read as a number first and
  // then put back to its default.
  return validated(s, "navigation");
}

// Returns true only when a new mesh became active. A null `navigation` means a scene without a
// navmesh and drops the current one; the other early returns leave the active mesh alone.
bool bakeScene(Scene& scene, const nlohmann::json& navigation) {
  if (navigation.is_null()) {
    NavMesh::clearActive();
    return false;
  }
  LayerMask mask = 0;
  const NavBuildSettings settings = readSettings(navigation, mask);
  if (!globals().geometry) {
    log::warnOnce("nav.noGeometry", "navigation: no geometry source is installed; scene '{0}' gets no navmesh",
                  scene.name());
    return false;
  }
  std::vector<vec3> verts;
  std::vector<int> indices;
  globals().geometry(scene, mask, verts, indices);
  if (indices.empty()) {
    log::warning("navigation: scene '{0}' has no static collider triangles on its navigation layers", scene.name());
    return false;
  }
  return NavMesh::build(verts, indices, settings) != nullptr;
}

std::vector<DebugPolygon> debugPolygons() {
  std::vector<DebugPolygon> out;
  const NavMesh* mesh = NavMesh::active();
  const dtMeshTile* t = mesh ? mesh->impl().tile() : nullptr;
  if (!t) return out;
  // polyCount includes the off-mesh connections, which follow the ground polygons and have two
  // vertices each.
  for (int i = 0; i < t->header->polyCount; ++i) {
    const dtPoly& p = t->polys[i];
    DebugPolygon d;
    d.offMeshLink = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
    d.open = (p.flags & kFlagOpen) != 0;
    d.area = p.getArea();
    for (int j = 0; j < p.vertCount; ++j) d.verts.push_back(toVec(&t->verts[p.verts[j] * 3]));
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<DebugAgent> debugAgents() {
  std::vector<DebugAgent> out;
  const NavSystem* sys = NavSystem::existing();
  if (!sys) return out;
  const NavMesh* mesh = sys->mesh();
  for (NavAgent* a : sys->agents()) {
    DebugAgent d;
    d.object = Ref<GameObject>(&a->gameObject());
    d.position = a->transform().position();
    d.velocity = a->velocity();
    d.destination = a->destination();
    d.radius = a->radius;
    d.height = a->height;
    d.hasPath = a->hasPath();
    d.crossingLink = a->isCrossingLink();
    const dtCrowdAgent* ag = sys->crowdAgent(*a);
    d.inCrowd = ag != nullptr;
    // The corridor leads to the goal only while the target is valid; in other states the path is
    // left empty.
    if (ag && mesh && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0) {
      constexpr int kMax = 256;
      float pts[kMax * 3];
      int n = 0;
      // The crowd keeps just the next few corners of each agent, so the whole line is computed
      // again from its corridor, up to kMax corners.
      mesh->detourQuery()->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                            ag->corridor.getPathCount(), pts, nullptr, nullptr, &n, kMax);
      for (int i = 0; i < n; ++i) d.path.push_back(toVec(&pts[i * 3]));
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace nav
}  // namespace eng
