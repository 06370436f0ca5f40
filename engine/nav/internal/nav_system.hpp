#pragma once
// The per-engine navigation state: the active mesh, the crowd and the registered agents, links and
// blockers. Created by installNavigation (or on first use); owned by its Navigation-phase hook, so it
// lives exactly as long as its engine.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/nav/internal/bake.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace eng {

class Engine;
class GameObject;
class NavAgent;
class NavLink;
class NavBlocker;

static_assert(sizeof(dtPolyRef) == sizeof(std::uint32_t), "Detour must be built with 32-bit polygon refs");

namespace navdetail {
inline constexpr int kMaxAgents = 256;
inline constexpr int kQueryNodes = 2048;
inline constexpr float kArriveRadius = 0.15f;   // an agent this close to the end of its path has arrived
inline constexpr float kDefaultExtents[3] = {2.f, 4.f, 2.f};

struct LinkInput {
  vec3 a{0.f}, b{0.f};
  float radius = 0.5f;
  bool bidirectional = true;
};

// The obstacle avoidance and agent settings the crowd uses (the benchmark's floor mirrors them).
void configureCrowd(dtCrowd& crowd);
}  // namespace navdetail

struct NavMesh::Impl {
  NavBuildSettings settings;
  navdetail::PolyData data;
  bool fromCache = false;
  dtNavMesh* nav = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;      // open polygons
  dtQueryFilter anyFilter;   // open and closed
  std::uint64_t revision = 0;
  int offMeshCount = 0;

  Impl();
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Rebuilds the Detour mesh from the polygons and these connections (user id = index). On failure the
  // old Detour mesh stays.
  bool assemble(const std::vector<navdetail::LinkInput>& links, std::string& why);
  const dtMeshTile* tile() const;
  dtPolyRef refOf(int polyIndex) const;
};

class NavSystem {
 public:
  explicit NavSystem(Engine& engine);
  ~NavSystem();
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  static NavSystem* of(const Engine& engine);
  // The current engine's system, installed on first use; null without an engine.
  static NavSystem* current();
  // The current engine's system, or null; never installs (for teardown paths).
  static NavSystem* existing();

  NavMesh* mesh() const { return mesh_.get(); }
  NavMesh* setMesh(std::unique_ptr<NavMesh> mesh);
  void clearMesh();
  dtCrowd* crowd() const { return crowd_; }
  void step();

  // ---- agents ----
  void add(NavAgent& a);
  void remove(NavAgent& a);
  void paramsChanged(NavAgent& a);
  bool setDestination(NavAgent& a, vec3 target);
  void resetPath(NavAgent& a);
  void setCanMove(NavAgent& a, bool on);
  bool place(NavAgent& a, vec3 pos, bool moveTransform);
  const dtCrowdAgent* crowdAgent(const NavAgent& a) const;
  float remainingDistance(const NavAgent& a) const;

  // ---- links and blockers ----
  void linkEnabled(NavLink& l);
  void linkDisabled(NavLink& l);
  void linkDestroyed(NavLink& l);
  bool linkInMesh(const NavLink& l) const;
  void blockerChanged(NavBlocker& b, bool live);
  void blockerDestroyed(NavBlocker& b);
  // The boxes of every blocker in the engine, live or not (the bake carves them).
  std::vector<navdetail::CarveBox> carveBoxes() const;

  // ---- debug ----
  const std::vector<NavAgent*>& agents() const { return agents_; }
  Ref<GameObject> linkObject(dtPolyRef connection) const;

 private:
  bool rebuildDetour();
  void rebuildCrowd();
  void applyFlags();
  void replanAll();
  bool addToCrowd(NavAgent& a, vec3 pos);
  void checkLinkCorner(NavAgent& a, const dtCrowdAgent& ag, float dt);
  void removeFromCrowd(NavAgent& a);
  void requestTarget(NavAgent& a);
  void beginCrossing(NavAgent& a, dtPolyRef connection, vec3 fallbackStart, vec3 fallbackEnd);
  void endCrossing(NavAgent& a);
  void writeTransform(NavAgent& a, const dtCrowdAgent& ag, float dt);
  std::vector<dtPolyRef> blockedPolys(const NavBlocker& b, const navdetail::CarveBox& box) const;

  Engine* engine_;
  std::unique_ptr<NavMesh> mesh_;
  dtCrowd* crowd_ = nullptr;
  std::vector<NavAgent*> agents_;
  std::vector<NavLink*> links_;              // enabled at least once; in the mesh after the next rebuild
  std::vector<Ref<NavLink>> assembled_;      // the current Detour mesh's connections, by user id
  std::vector<NavBlocker*> blockers_;        // live blockers
  bool linksDirty_ = false;
  bool flagsDirty_ = false;
};

}  // namespace eng
