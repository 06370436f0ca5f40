/*
 * Runs the crowd of one engine: it owns the active mesh and the Detour crowd, and keeps the lists
 * of agents, links and blockers. Components only set dirty flags or change their own state; step()
 * then rebuilds the mesh for new or moved links, refreshes polygon flags, handles crossings and
 * held agents, updates the crowd and writes the transforms. An agent outside the crowd has
 * crowdIndex_ -1 but keeps its destination, and addToCrowd asks for it again on re-entry. A new
 * Detour mesh makes refs and the crowd stale, so rebuildDetour always replaces the crowd too.
 */
#include "engine/nav/internal/nav_system.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/nav.hpp"

namespace eng {

using namespace navdetail;

namespace {

struct Registration {
  const Engine* engine;
  NavSystem* system;
};
// Maps engines to their systems without owning them; the NavSystem constructor adds an entry and
// the destructor takes it out.
std::vector<Registration>& systems() {
  static std::vector<Registration> r;
  return r;
}

vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }
float dist2D(vec3 a, vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
// The states in which a target is set or being worked on. None, failed and velocity-driven targets
// do not count.
bool activeTarget(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_VALID || state == DT_CROWDAGENT_TARGET_REQUESTING ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// The blocker's box in world space. The absolute value keeps the half extents positive under a
// mirrored scale: size (1, 2, 1) with scale (2, 1, -1) gives (1, 1, 0.5).
CarveBox boxOf(const NavBlocker& b) {
  const Transform& t = b.transform();
  return {t.transformPoint(b.center), glm::abs(b.size * t.lossyScale()) * 0.5f, t.rotation()};
}

// Separating axes of two convex polygons in the floor plane; touching (within eps) is not overlapping.
bool overlaps(const std::vector<vec2>& a, const std::vector<vec2>& b, float eps) {
  // Tests only the edge normals of `p`, so overlaps() has to call it both ways round; either
  // polygon may own the separating axis.
  auto separated = [eps](const std::vector<vec2>& p, const std::vector<vec2>& q) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const vec2 e = p[(i + 1) % p.size()] - p[i];
      const vec2 axis{-e.y, e.x};
      // An edge of almost no length has no direction, and normalizing it would give NaN.
      if (glm::dot(axis, axis) < 1e-12f) continue;
      const vec2 n = glm::normalize(axis);
      float pmin = std::numeric_limits<float>::max(), pmax = std::numeric_limits<float>::lowest();
      float qmin = pmin, qmax = pmax;
      for (vec2 v : p) pmin = std::min(pmin, glm::dot(n, v)), pmax = std::max(pmax, glm::dot(n, v));
      for (vec2 v : q) qmin = std::min(qmin, glm::dot(n, v)), qmax = std::max(qmax, glm::dot(n, v));
      // Spans that overlap by less than eps still count as apart. With eps 0.01, [0, 1] and
      // [0.995, 2] are separated because 1 < 1.005.
      if (pmax < qmin + eps || qmax < pmin + eps) return true;
    }
    return false;
  };
  return !separated(a, b) && !separated(b, a);
}

dtCrowdAgentParams paramsFor(NavAgent& a) {
  dtCrowdAgentParams p;
  std::memset(&p, 0, sizeof p);
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.acceleration;
  p.maxSpeed = a.speed;
  // Without avoidance the agent looks for no neighbours: it neither steers around nor pushes off others.
  p.collisionQueryRange = a.avoidance ? a.radius * 12.f : 0.01f;
  // Both ranges grow with the agent: radius 0.4 gives 4.8 m for the neighbour search above and 12
  // m for path shortcuts.
  p.pathOptimizationRange = a.radius * 30.f;
  p.separationWeight = a.avoidance ? 2.f : 0.f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (a.avoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  // Slot 0 of both tables is the one configureCrowd fills in.
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  p.userData = &a;
  return p;
}

}  // namespace

// Starts from Detour's own avoidance values and changes four of them, so the rest keep their
// defaults.
void navdetail::configureCrowd(dtCrowd& crowd) {
  dtObstacleAvoidanceParams p;
  std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof p);
  p.velBias = 0.5f;
  p.adaptiveDivs = 7;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 3;
  crowd.setObstacleAvoidanceParams(0, &p);
  // The crowd plans with its own filter, not the mesh's. It must pass the same open polygons, or
  // agents would walk through closed ones that findPath avoids.
  dtQueryFilter* f = crowd.getEditableFilter(0);
  f->setIncludeFlags(kFlagOpen);
  f->setExcludeFlags(0);
}

// ---------------- lifetime ----------------

NavSystem::NavSystem(Engine& engine) : engine_(&engine) { systems().push_back({&engine, this}); }

// The components may outlive the system. Clearing their registration and crowd index keeps them
// from acting as members of a system that is gone.
NavSystem::~NavSystem() {
  std::erase_if(systems(), [this](const Registration& r) { return r.system == this; });
  for (NavAgent* a : agents_) {
    a->registered_ = false;
    a->crowdIndex_ = -1;
    a->crossing_ = false;
  }
  for (NavLink* l : links_) l->registered_ = false;
  for (NavBlocker* b : blockers_) b->registered_ = false;
  dtFreeCrowd(crowd_);   // before the mesh it points at
}

NavSystem* NavSystem::of(const Engine& engine) {
  for (const Registration& r : systems())
    if (r.engine == &engine) return r.system;
  return nullptr;
}

// Finds the system of the current engine, installing one if needed. The second lookup works
// because the NavSystem constructor registers itself during the install.
NavSystem* NavSystem::current() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  if (NavSystem* s = of(*e)) return s;
  installNavigation(*e);
  return of(*e);
}

NavSystem* NavSystem::existing() {
  Engine* e = Engine::current();
  return e ? of(*e) : nullptr;
}

// ---------------- the mesh ----------------

NavMesh* NavSystem::setMesh(std::unique_ptr<NavMesh> mesh) {
  if (!mesh) return nullptr;
  // The old mesh is held until the new one has been assembled. If that fails it goes back in and
  // is assembled again, because the crowd that ran on it has already been freed.
  std::unique_ptr<NavMesh> old = std::move(mesh_);
  dtFreeCrowd(crowd_);
  crowd_ = nullptr;
  for (NavAgent* a : agents_) a->crowdIndex_ = -1;
  mesh_ = std::move(mesh);
  if (!rebuildDetour()) {
    mesh_ = std::move(old);
    if (mesh_) rebuildDetour();
    return nullptr;
  }
  return mesh_.get();
}

// Agents stay registered and keep their destinations, so the next setMesh brings them back through
// rebuildCrowd.
void NavSystem::clearMesh() {
  dtFreeCrowd(crowd_);
  crowd_ = nullptr;
  for (NavAgent* a : agents_) a->crowdIndex_ = -1;
  assembled_.clear();
  mesh_.reset();
}

// Assembles the Detour mesh with the registered links, then makes a new crowd on it and sets the
// polygon flags. Disabled links go in as well, closed, so that enabling one later needs no
// rebuild.
bool NavSystem::rebuildDetour() {
  if (!mesh_) return false;
  std::vector<LinkInput> inputs;
  std::vector<Ref<NavLink>> refs;
  for (NavLink* l : links_) {
    Transform* s = l->start.get();
    Transform* e = l->end.get();
    if (!s || !e) {
      log::warnOnce("nav.linkEnds:" + std::to_string(l->id()), "{0}: a NavLink needs both a start and an end; it is left out",
                    l->path());
      continue;
    }
    // `inputs` and `refs` grow in step, skipping the same links, so index i in one is index i in
    // the other; that index comes back from Detour as the connection's user id. The stamps let
    // step() notice when an end moves.
    inputs.push_back({s->position(), e->position(), l->radius, l->bidirectional});
    refs.emplace_back(l);
    l->startStamp_ = s->changeStamp();
    l->endStamp_ = e->changeStamp();
  }
  std::string why;
  if (!mesh_->impl().assemble(inputs, why)) {
    log::error("navmesh: {0}", why);
    return false;
  }
  assembled_ = std::move(refs);
  linksDirty_ = false;

  // A link whose ends miss the mesh is there but leads nowhere: say so once.
  const NavMesh::Impl& m = mesh_->impl();
  // Detour ties a connection's polygon to the ground with one link per end: edge 0 at the start,
  // edge 1 at the end. A connection counts as working only if both are there.
  std::vector<char> connected(assembled_.size(), 0);
  if (const dtMeshTile* t = m.tile()) {
    for (int i = 0; i < t->header->offMeshConCount; ++i) {
      const dtOffMeshConnection& con = t->offMeshCons[i];
      const dtPoly& poly = t->polys[con.poly];
      bool startLinked = false, endLinked = false;
      for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = t->links[k].next) {
        if (t->links[k].edge == 0) startLinked = true;
        if (t->links[k].edge == 1) endLinked = true;
      }
      if (con.userId < connected.size()) connected[con.userId] = startLinked && endLinked;
    }
  }
  for (std::size_t i = 0; i < assembled_.size(); ++i) {
    NavLink* l = assembled_[i].get();
    if (l && !connected[i])
      log::warnOnce("nav.linkOff:" + std::to_string(l->id()),
                    "{0}: an end of this NavLink is farther than its radius ({1}) from the navmesh; it leads nowhere",
                    l->path(), l->radius);
  }
  // assemble() has replaced the mesh the crowd was made on, so the crowd must be remade before
  // anything uses it again. applyFlags then closes what blockers and disabled links cover, since a
  // fresh mesh has every polygon open.
  rebuildCrowd();
  applyFlags();
  return true;
}

void NavSystem::rebuildCrowd() {
  dtFreeCrowd(crowd_);
  crowd_ = nullptr;
  for (NavAgent* a : agents_) {
    a->crowdIndex_ = -1;
    a->seenLinkRef_ = 0;   // refs of the old Detour mesh
  }
  if (!mesh_ || !mesh_->detourMesh()) return;
  crowd_ = dtAllocCrowd();
  // The crowd's largest agent radius is the mesh's, but at least 0.4: a mesh baked for 0.3 gives
  // 0.4, one baked for 0.5 gives 0.5.
  if (!crowd_ || !crowd_->init(kMaxAgents, std::max(mesh_->settings().agentRadius, 0.4f), mesh_->detourMesh())) {
    log::error("navigation: could not create the crowd");
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    return;
  }
  configureCrowd(*crowd_);
  // An agent in the middle of a crossing stays out; endCrossing puts it back.
  for (NavAgent* a : agents_)
    if (!a->crossing_) addToCrowd(*a, a->transform().position());
}

// Works out the flags of all polygons from scratch instead of switching single ones. Overlapping
// blockers thus need no counting: when one opens, a polygon another still covers stays closed.
void NavSystem::applyFlags() {
  flagsDirty_ = false;
  if (!mesh_) return;
  NavMesh::Impl& m = mesh_->impl();
  const dtMeshTile* t = m.tile();
  if (!t) return;
  const int n = t->header->polyCount;
  std::vector<char> closed(static_cast<std::size_t>(n), 0);
  for (NavBlocker* b : blockers_) {
    const CarveBox box = boxOf(*b);
    b->stamp_ = b->transform().changeStamp();
    const std::vector<dtPolyRef> polys = blockedPolys(*b, box);
    b->closed_ = static_cast<int>(polys.size());
    for (dtPolyRef r : polys) closed[m.nav->decodePolyIdPoly(r)] = 1;
    if (polys.empty())
      log::warnOnce("nav.blockerEmpty:" + std::to_string(b->id()), "{0}: this NavBlocker's box covers no navmesh polygon",
                    b->path());
  }
  for (int i = 0; i < t->header->offMeshConCount; ++i) {
    const dtOffMeshConnection& con = t->offMeshCons[i];
    NavLink* l = con.userId < assembled_.size() ? assembled_[con.userId].get() : nullptr;
    // A connection is open only while its link exists and is live. Blockers do not affect
    // connections, since blockedPolys looks at ground polygons alone.
    closed[con.poly] = !(l && l->isLive());
  }
  for (int i = 0; i < n; ++i) m.nav->setPolyFlags(m.refOf(i), closed[static_cast<std::size_t>(i)] ? kFlagClosed : kFlagOpen);
}

// Finds the ground polygons a box closes. If the bake cut out polygons for this box, exactly those
// are returned; otherwise every polygon its footprint overlaps, which may reach well past the box.
std::vector<dtPolyRef> NavSystem::blockedPolys(const NavBlocker&, const CarveBox& box) const {
  std::vector<dtPolyRef> carved, touched;
  const NavMesh::Impl& m = mesh_->impl();
  const dtMeshTile* t = m.tile();
  if (!t) return carved;
  float ymin = 0, ymax = 0;
  const std::vector<vec2> hull = footprint(box, ymin, ymax);
  if (hull.size() < 3) return carved;
  vec2 lo = hull[0], hi = hull[0];
  for (vec2 p : hull) lo = glm::min(lo, p), hi = glm::max(hi, p);
  // Floor polygons lie a little above the surface the box stands on; give the height test some slack.
  const float slack = m.settings.agentClimb + 2.f * m.data.ch;
  // For a unit quaternion the conjugate is the inverse, so this turns world directions into the
  // box's own axes.
  const quat inv = glm::conjugate(box.rotation);
  std::vector<vec2> poly;
  for (int i = 0; i < t->header->offMeshBase; ++i) {
    const dtPoly& p = t->polys[i];
    poly.clear();
    vec2 plo{std::numeric_limits<float>::max()}, phi{std::numeric_limits<float>::lowest()};
    float pymin = std::numeric_limits<float>::max(), pymax = std::numeric_limits<float>::lowest();
    vec3 centroid{0.f};
    for (int j = 0; j < p.vertCount; ++j) {
      const vec3 v = toVec(&t->verts[p.verts[j] * 3]);
      poly.emplace_back(v.x, v.z);
      plo = glm::min(plo, vec2(v.x, v.z));
      phi = glm::max(phi, vec2(v.x, v.z));
      pymin = std::min(pymin, v.y);
      pymax = std::max(pymax, v.y);
      centroid += v;
    }
    if (p.vertCount == 0) continue;
    centroid /= static_cast<float>(p.vertCount);
    // Cheap rejection by bounding rectangle before the exact tests. These are floor-plane vectors,
    // so their y is the world's z.
    if (phi.x < lo.x || plo.x > hi.x || phi.y < lo.y || plo.y > hi.y) continue;
    if (pymax < ymin - slack || pymin > ymax + slack) continue;
    const dtPolyRef ref = m.refOf(i);
    // A carved polygon is judged by its centre, measured in the box's own axes. Its neighbours
    // share edges with the box, and an overlap test alone could close them too; the 0.05 margin
    // absorbs the rounding of vertices to the cell grid.
    if (p.getArea() == kAreaCarved) {
      const vec3 local = inv * (centroid - box.center);
      if (std::abs(local.x) <= box.halfExtents.x + 0.05f && std::abs(local.z) <= box.halfExtents.z + 0.05f &&
          local.y >= -box.halfExtents.y - slack && local.y <= box.halfExtents.y + slack)
        carved.push_back(ref);
    }
    if (overlaps(poly, hull, 0.01f)) touched.push_back(ref);
  }
  return carved.empty() ? touched : carved;
}

// Asks for every walking agent's destination again after the flags changed. Held agents are left
// out and ask when they are released; agents in the crowd's own link crossing are not interrupted.
void NavSystem::replanAll() {
  if (!crowd_) return;
  for (NavAgent* a : agents_) {
    if (a->crowdIndex_ < 0 || !a->canMove_ || !a->hasDestination_) continue;
    if (crowd_->getAgent(a->crowdIndex_)->state != DT_CROWDAGENT_STATE_WALKING) continue;
    // Arrived agents too: a partial path may now go further.
    a->arrived_ = false;
    requestTarget(*a);
  }
}

// ---------------- agents ----------------

bool NavSystem::addToCrowd(NavAgent& a, vec3 pos) {
  // Puts the agent in at the nearest open point. On false its crowdIndex_ stays -1, and step()
  // tries again each frame. An agent that had already arrived gets no new request, so it stays put
  // after a rebuild.
  if (!crowd_ || !mesh_) return false;
  const std::optional<vec3> at = mesh_->nearestPoint(pos);
  if (!at) return false;
  const dtCrowdAgentParams params = paramsFor(a);
  const int idx = crowd_->addAgent(glm::value_ptr(*at), &params);
  if (idx < 0) {
    log::warnOnce("nav.crowdFull", "navigation: the crowd is full ({0} agents); {1} waits for a free place", kMaxAgents,
                  a.path());
    return false;
  }
  a.crowdIndex_ = idx;
  if (a.hasDestination_ && a.canMove_ && !a.arrived_) requestTarget(a);
  return true;
}

// The crowd reuses free slots, so a kept index would soon name some other agent.
void NavSystem::removeFromCrowd(NavAgent& a) {
  if (crowd_ && a.crowdIndex_ >= 0) crowd_->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
}

// Snaps the destination to the mesh as it is now and hands it to the crowd. Afterwards exactly one
// of pathFailed_ and targetRequested_ is true; if no polygon is near, the old target is cleared as
// well, so the agent does not walk on to it.
void NavSystem::requestTarget(NavAgent& a) {
  if (!crowd_ || !mesh_ || a.crowdIndex_ < 0) return;
  dtPolyRef ref = 0;
  vec3 at{0.f};
  mesh_->detourQuery()->findNearestPoly(glm::value_ptr(a.destination_), kDefaultExtents, &mesh_->detourFilter(), &ref,
                                        glm::value_ptr(at));
  if (!ref) {
    a.pathFailed_ = true;
    a.targetRequested_ = false;
    crowd_->resetMoveTarget(a.crowdIndex_);
    return;
  }
  a.pathFailed_ = !crowd_->requestMoveTarget(a.crowdIndex_, ref, glm::value_ptr(at));
  a.targetRequested_ = !a.pathFailed_;
  a.targetPos_ = at;
}

void NavSystem::add(NavAgent& a) {
  if (a.registered_) return;
  agents_.push_back(&a);
  a.registered_ = true;
  if (!a.crossing_) addToCrowd(a, a.transform().position());
}

void NavSystem::remove(NavAgent& a) {
  if (!a.registered_) return;
  // The running task was started with this token, so cancelling is what ends it; dropping the
  // handle comes after. Clearing crossing_ also tells beginCrossing, if it is still on the stack,
  // that the crossing is over.
  if (a.crossing_) {
    a.crossingToken_.cancel();
    a.crossing_ = false;
    a.crossingTask_ = {};
  }
  removeFromCrowd(a);
  std::erase(agents_, &a);
  a.registered_ = false;
}

void NavSystem::paramsChanged(NavAgent& a) {
  if (!crowd_ || a.crowdIndex_ < 0) return;
  const dtCrowdAgentParams params = paramsFor(a);
  crowd_->updateAgentParameters(a.crowdIndex_, &params);
}

// Stores the goal first, whatever happens next, so a waiting agent can ask for it later. The
// result is false only when no open polygon is near the target or the crowd refuses the request.
bool NavSystem::setDestination(NavAgent& a, vec3 target) {
  const bool wasArrived = a.arrived_;
  a.destination_ = target;
  a.hasDestination_ = true;
  a.arrived_ = false;
  a.pathFailed_ = false;
  if (!mesh_) {
    a.targetRequested_ = false;
    return true;   // asked for again when a mesh arrives
  }
  const std::optional<vec3> at = mesh_->nearestPoint(target);
  if (!at) {
    a.pathFailed_ = true;
    a.targetRequested_ = false;
    if (crowd_ && a.crowdIndex_ >= 0) crowd_->resetMoveTarget(a.crowdIndex_);
    return false;
  }
  // The agent cannot walk right now. Only the snapped point is noted; addToCrowd makes the real
  // request when the agent re-enters.
  if (a.crossing_ || !a.canMove_ || a.crowdIndex_ < 0 || !crowd_) {
    a.targetPos_ = *at;
    a.targetRequested_ = true;   // requested when the agent moves again
    return true;
  }
  const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
  // The AI sets its destination every few frames; the same goal keeps the current path (or the stop).
  if (a.targetRequested_ && glm::length(*at - a.targetPos_) < 0.05f && (wasArrived || activeTarget(ag->targetState))) {
    // arrived_ was cleared above, so it is put back. A goal 3 cm from the last one thus neither
    // starts a new search nor wakes an agent that has stopped.
    a.arrived_ = wasArrived;
    return true;
  }
  requestTarget(a);
  return !a.pathFailed_;
}

void NavSystem::resetPath(NavAgent& a) {
  a.hasDestination_ = false;
  a.targetRequested_ = false;
  a.pathFailed_ = false;
  a.arrived_ = false;
  if (crowd_ && a.crowdIndex_ >= 0) crowd_->resetMoveTarget(a.crowdIndex_);
}

void NavSystem::setCanMove(NavAgent& a, bool on) {
  if (a.canMove_ == on) return;
  a.canMove_ = on;
  // Outside the crowd or during a crossing only the flag changes; it takes effect when the agent
  // enters the crowd again.
  if (!a.registered_ || a.crossing_) return;
  if (!on) {
    if (crowd_ && a.crowdIndex_ >= 0) {
      // Clearing the target alone would let the agent slide on while it brakes. Zeroing the
      // actual, the planned and the desired velocity stops it at once.
      crowd_->resetMoveTarget(a.crowdIndex_);
      dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
      std::memset(ag->vel, 0, sizeof ag->vel);
      std::memset(ag->nvel, 0, sizeof ag->nvel);
      std::memset(ag->dvel, 0, sizeof ag->dvel);
    }
    return;
  }
  // The game may have moved the body meanwhile: continue from there.
  removeFromCrowd(a);
  // Re-entry also renews the request for the kept destination, which holding had cleared.
  addToCrowd(a, a.transform().position());
}

// Moves an agent to the nearest open point near `pos`. The point is found before anything changes,
// so a failure leaves both transform and crowd as they were.
bool NavSystem::place(NavAgent& a, vec3 pos, bool moveTransform) {
  if (!mesh_) return false;
  const std::optional<vec3> at = mesh_->nearestPoint(pos);
  if (!at) return false;
  if (moveTransform) a.transform().setPosition(*at);
  // During a crossing the handler owns the body; the agent re-enters where the handler leaves it.
  if (!a.registered_ || a.crossing_) return true;
  removeFromCrowd(a);
  addToCrowd(a, *at);
  return true;
}

const dtCrowdAgent* NavSystem::crowdAgent(const NavAgent& a) const {
  return crowd_ && a.crowdIndex_ >= 0 ? crowd_->getAgent(a.crowdIndex_) : nullptr;
}

float NavSystem::remainingDistance(const NavAgent& a) const {
  if (!a.hasDestination_) return 0;
  // Prefers the point snapped to the mesh, which is where the agent will really stop.
  const vec3 goal = a.targetRequested_ ? a.targetPos_ : a.destination_;
  // The handler's path is unknown, so the estimate is a straight line to the link's far end plus a
  // straight line from there to the goal.
  if (a.crossing_) return glm::length(a.crossingInfo_.end - a.transform().position()) + glm::length(goal - a.crossingInfo_.end);
  const dtCrowdAgent* ag = crowdAgent(a);
  // Without a walkable, valid path the corners mean nothing, so the straight line to the goal is
  // used.
  if (!ag || !a.canMove_ || a.arrived_ || ag->state != DT_CROWDAGENT_STATE_WALKING ||
      ag->targetState != DT_CROWDAGENT_TARGET_VALID)
    return glm::length(goal - (ag ? toVec(ag->npos) : a.transform().position()));
  vec3 prev = toVec(ag->npos);
  float d = 0;
  for (int i = 0; i < ag->ncorners; ++i) {
    const vec3 c = toVec(&ag->cornerVerts[i * 3]);
    d += glm::length(c - prev);
    prev = c;
  }
  // The crowd knows only the next few corners. If the last is not the path's end, the rest is
  // taken as a straight line: legs of 3 and 4 m with the target 5 m further give 12.
  if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
    d += glm::length(toVec(ag->corridor.getTarget()) - prev);
  return d;
}

// ---------------- links and blockers ----------------

void NavSystem::linkEnabled(NavLink& l) {
  // Only the first enabling joins the list and forces a rebuild. A disabled link keeps its place
  // in the list and in the mesh, so later switches need only the flags.
  if (!l.registered_) {
    links_.push_back(&l);
    l.registered_ = true;
    linksDirty_ = true;
  }
  flagsDirty_ = true;
}

void NavSystem::linkDisabled(NavLink&) { flagsDirty_ = true; }

void NavSystem::linkDestroyed(NavLink& l) {
  if (!l.registered_) return;
  std::erase(links_, &l);
  l.registered_ = false;
  flagsDirty_ = true;   // its connection stays in the Detour mesh, closed, until the next rebuild
}

bool NavSystem::linkInMesh(const NavLink& l) const {
  for (const Ref<NavLink>& r : assembled_)
    if (r.get() == &l) return true;
  return false;
}

// Unlike a link, a blocker leaves the list as soon as it is disabled, so `blockers_` holds live
// ones only. Repeated calls with the same state do not add or remove twice.
void NavSystem::blockerChanged(NavBlocker& b, bool live) {
  if (live && !b.registered_) {
    blockers_.push_back(&b);
    b.registered_ = true;
  } else if (!live && b.registered_) {
    std::erase(blockers_, &b);
    b.registered_ = false;
    b.closed_ = 0;
  }
  flagsDirty_ = true;
}

void NavSystem::blockerDestroyed(NavBlocker& b) { blockerChanged(b, false); }

std::vector<CarveBox> NavSystem::carveBoxes() const {
  std::vector<NavBlocker*> all;
  // Searches all blockers rather than using `blockers_`, because a disabled one must be carved too
  // in order to close exactly its box later.
  findAll<NavBlocker>(all, true);
  std::vector<CarveBox> boxes;
  for (NavBlocker* b : all) {
    const CarveBox box = boxOf(*b);
    if (isFinite(box.center) && isFinite(box.halfExtents) && isFinite(box.rotation)) boxes.push_back(box);
  }
  return boxes;
}

Ref<GameObject> NavSystem::linkObject(dtPolyRef connection) const {
  if (!mesh_ || !connection) return {};
  const dtOffMeshConnection* con = mesh_->detourMesh()->getOffMeshConnectionByRef(connection);
  // The user id indexes assembled_, the links as they were at the last rebuild. The entry may be
  // empty if the link has been destroyed since.
  if (!con || con->userId >= assembled_.size()) return {};
  NavLink* l = assembled_[con->userId].get();
  return l ? Ref<GameObject>(&l->gameObject()) : Ref<GameObject>();
}

// ---------------- crossings ----------------

void NavSystem::checkLinkCorner(NavAgent& a, const dtCrowdAgent& ag, float dt) {
  // Looks ahead for a link at the end of the known corners and starts the handler when the agent
  // is near it. The ref is renewed on each call, and step() uses it if the crowd starts the
  // crossing first.
  a.seenLinkRef_ = 0;
  if (ag.ncorners == 0 || !activeTarget(ag.targetState)) return;
  const int last = ag.ncorners - 1;
  if (!(ag.cornerFlags[last] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) return;
  a.seenLinkRef_ = ag.cornerPolys[last];
  const vec3 corner = toVec(&ag.cornerVerts[last * 3]);
  // A little before the crowd's own trigger (2.25 radii), so the crowd never starts its straight crossing.
  const float trigger = ag.params.radius * 2.25f + glm::length(toVec(ag.vel)) * dt + 0.05f;
  // With radius 0.4, speed 3.5 and a frame of 0.02 s the trigger is 0.9 + 0.07 + 0.05 = 1.02 m,
  // against 0.9 m for the crowd's own.
  if (dist2D(toVec(ag.npos), corner) < trigger) beginCrossing(a, a.seenLinkRef_, toVec(ag.npos), corner);
}

// Takes the agent out of the crowd and starts the handler's task. The fallback points serve when
// the connection cannot be looked up; otherwise the stored ends are used, ordered by travel.
void NavSystem::beginCrossing(NavAgent& a, dtPolyRef connection, vec3 fallbackStart, vec3 fallbackEnd) {
  LinkCrossing c{fallbackStart, fallbackEnd, {}};
  const dtOffMeshConnection* con =
      mesh_ && connection ? mesh_->detourMesh()->getOffMeshConnectionByRef(connection) : nullptr;
  if (con) {
    // `pos` holds the start in elements 0 to 2 and the end in 3 to 5. On a two-way link an agent
    // 0.5 m from p1 and 4 m from p0 crosses from p1 to p0; a one-way link always runs from p0 to
    // p1.
    const vec3 p0 = toVec(&con->pos[0]), p1 = toVec(&con->pos[3]);
    // The agent stands at the end it enters by.
    const bool forward = !(con->flags & DT_OFFMESH_CON_BIDIR) ||
                         glm::length(fallbackStart - p0) <= glm::length(fallbackStart - p1);
    c.start = forward ? p0 : p1;
    c.end = forward ? p1 : p0;
    c.link = linkObject(connection);
  }
  // The agent leaves the crowd before any handler code runs, so crowd and handler never both move
  // the transform.
  removeFromCrowd(a);
  a.seenLinkRef_ = 0;
  a.crossing_ = true;
  a.crossingInfo_ = c;
  a.crossingToken_ = CancelToken();
  std::optional<Task> task;
  // The handler is game code; an exception is logged here and then treated like a missing task, so
  // it does not break the frame for other agents.
  try {
    task.emplace(a.linkHandler_(c));
  } catch (const std::exception& ex) {
    log::error("{0}: the link handler threw: {1}", a.path(), ex.what());
  } catch (...) {
    log::error("{0}: the link handler threw", a.path());
  }
  if (!task || !task->valid()) {
    // No crossing to run: land the agent where the link leads.
    log::warnOnce("nav.handlerNoTask:" + std::to_string(a.id()), "{0}: the link handler gave no task; the agent is put at the link's end",
                  a.path());
    a.transform().setPosition(c.end);
    a.crossing_ = false;
    addToCrowd(a, c.end);
    return;
  }
  a.crossingTask_ = runTask(std::move(*task), a.gameObject(), a.crossingToken_);
  // The task may be over by the time runTask returns. It may also have disabled the agent, in
  // which case remove() has cleared crossing_ and there is nothing left to end.
  if (a.crossing_ && a.crossingTask_.done()) endCrossing(a);
}

// Clears the crossing state and lets the agent back in wherever the task left its transform;
// addToCrowd then asks for the destination again. A disabled agent stays out.
void NavSystem::endCrossing(NavAgent& a) {
  a.crossing_ = false;
  a.crossingTask_ = {};
  if (a.registered_) addToCrowd(a, a.transform().position());
}

// ---------------- the frame ----------------

void NavSystem::writeTransform(NavAgent& a, const dtCrowdAgent& ag, float dt) {
  Transform& t = a.transform();
  const vec3 pos = toVec(ag.npos);
  if (glm::length(pos - t.position()) > 1e-6f) t.setPosition(pos);
  if (!a.updateRotation) return;
  const vec2 v{ag.vel[0], ag.vel[2]};
  // Below 5 cm/s the direction of the velocity is mostly noise, so the heading is left as it is.
  if (glm::length(v) < 0.05f) return;
  // Yaw 0 faces +z, hence x before z in atan2; v.y holds the world's z here.
  const float goal = glm::degrees(std::atan2(v.x, v.y));
  const vec3 f = t.forward();
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  const float delta = deltaAngleDeg(yaw, goal);
  // Limits the turn per frame: 720 degrees per second over 0.02 s allows 14.4 degrees, so a 90
  // degree turn takes seven frames. A speed of 0 or less turns at once, since no difference
  // exceeds 360.
  const float step = a.angularSpeed > 0 ? a.angularSpeed * dt : 360.f;
  // The rotation is rebuilt from yaw alone, so any pitch or roll of the transform is dropped.
  t.setRotation(angleAxisDeg(yaw + std::clamp(delta, -step, step), {0, 1, 0}));
}

// One frame. Mesh and flags come first, so that the crowd plans on the current state; then agents
// that are waiting, crossing or held are sorted out, the crowd moves the rest, and the results are
// written back.
void NavSystem::step() {
  if (!mesh_) {
    // Crossings still end (the agents then wait for a mesh, out of the crowd).
    for (NavAgent* a : std::vector<NavAgent*>(agents_))
      if (a->registered_ && a->crossing_ && a->crossingTask_.done()) endCrossing(*a);
    return;
  }
  const float dt = engine_->dt();

  for (NavLink* l : links_) {
    const Transform* s = l->start.get();
    const Transform* e = l->end.get();
    if (s && e && (s->changeStamp() != l->startStamp_ || e->changeStamp() != l->endStamp_)) linksDirty_ = true;
  }
  // The rebuild sets the flags and the blockers' stamps itself, so the check below stays quiet
  // unless something else changed.
  if (linksDirty_) rebuildDetour();
  for (NavBlocker* b : blockers_)
    if (b->transform().changeStamp() != b->stamp_) flagsDirty_ = true;
  if (flagsDirty_) {
    applyFlags();
    replanAll();
  }
  if (!crowd_) return;

  // Handlers run game code, which may enable or disable agents: walk a copy and re-check each one.
  const std::vector<NavAgent*> agents = agents_;
  for (NavAgent* a : agents) {
    if (!a->registered_) continue;
    if (a->crossing_) {
      if (a->crossingTask_.done()) endCrossing(*a);
      continue;
    }
    if (a->crowdIndex_ < 0) {
      // Retries every frame for an agent that found no mesh nearby or no free place earlier.
      addToCrowd(*a, a->transform().position());
      continue;
    }
    const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
    const vec3 at = a->transform().position();
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
      // Its polygon closed under it, or it was pushed off: try again from the transform.
      removeFromCrowd(*a);
      addToCrowd(*a, at);
      continue;
    }
    if (!a->canMove_) {
      // Held: the game moves the body, and the crowd keeps the agent where the body is.
      if (glm::length(at - toVec(ag->npos)) > 0.01f) {
        removeFromCrowd(*a);
        addToCrowd(*a, at);
      }
      continue;
    }
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED && a->targetRequested_) {
      a->pathFailed_ = true;
      a->targetRequested_ = false;
    }
    if (a->linkHandler_ && ag->state == DT_CROWDAGENT_STATE_WALKING) checkLinkCorner(*a, *ag, dt);
  }
  // With time stopped nobody walks, but the loop above has still ended finished crossings and
  // followed held bodies.
  if (dt <= 0) return;

  crowd_->update(dt, nullptr);

  for (NavAgent* a : agents) {
    // Checked again because a handler run in either loop may have disabled, held or moved agents
    // into a crossing.
    if (!a->registered_ || a->crowdIndex_ < 0 || a->crossing_ || !a->canMove_) continue;
    const dtCrowdAgent* ag = crowd_->getAgent(a->crowdIndex_);
    if (ag->state == DT_CROWDAGENT_STATE_OFFMESH && a->linkHandler_) {
      // The crowd got there first (a path that reached the link within one frame): take over now.
      beginCrossing(*a, a->seenLinkRef_, a->transform().position(), toVec(ag->corridor.getPos()));
      continue;
    }
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) continue;
    writeTransform(*a, *ag, dt);
    if (!a->hasDestination_ || !a->targetRequested_) continue;
    if (a->arrived_) {
      // Pushed away from where it stopped: walk back.
      if (glm::length(toVec(ag->npos) - a->arrivedEnd_) > a->stoppingDistance + 0.25f) {
        // With a stopping distance of 1 m this happens beyond 1.25 m from the path's end; the
        // extra 0.25 m keeps small nudges from restarting the walk.
        a->arrived_ = false;
        requestTarget(*a);
      }
      continue;
    }
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
    // Until the path's end is among the known corners there is more route to come, so the agent
    // cannot have arrived.
    if (ag->ncorners > 0 && !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) continue;
    // Brake so as to stand still at the stopping distance; without one, settle once close (the crowd
    // otherwise jitters about a goal that lies against a wall).
    const float speed = glm::length(toVec(ag->vel));
    // speed² / (2 · acceleration) is the braking distance. At 3.5 m/s and 8 m/s² it is about 0.77
    // m, so an agent with a stopping distance of 1 m lets go at 1.77 m. The lower bound of 0.1
    // guards the division.
    const float threshold = a->stoppingDistance > 0
                                ? a->stoppingDistance + speed * speed / (2.f * std::max(a->acceleration, 0.1f))
                                : kArriveRadius;
    if (remainingDistance(*a) > threshold) continue;
    const vec3 end = toVec(ag->corridor.getTarget());
    a->arrived_ = true;
    a->arrivedEnd_ = end;
    // The path fell short if its end differs from the snapped goal by over 0.1 m on the floor or
    // 0.5 m in height. Height gets more room because surface heights on the mesh are coarser.
    a->arrivedPartial_ = std::hypot(end.x - a->targetPos_.x, end.z - a->targetPos_.z) > 0.1f ||
                         std::abs(end.y - a->targetPos_.y) > 0.5f;
    // Clearing the crowd's target makes the agent brake. targetRequested_ and targetPos_ stay set,
    // so setDestination recognizes the same goal and leaves the agent standing.
    crowd_->resetMoveTarget(a->crowdIndex_);
  }
}

}  // namespace eng
