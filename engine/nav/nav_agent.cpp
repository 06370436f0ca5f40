/*
 * Gives game code a per-object handle on the crowd: the agent holds its settings and path flags,
 * while NavSystem does the pathing and movement. Enabling adds the agent to the system, and
 * disabling or destroying it removes it again. Commands are checked here first, then passed on.
 * Queries combine the agent's own flags with the state of its Detour crowd agent, and fall back to
 * false or zero when there is none.
 */
#include "engine/nav/nav_agent.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/nav/internal/nav_system.hpp"

namespace eng {

namespace {
vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

// Setters take finite values at or above `lo` (strictly above when `strict`); others are ignored, logged.
bool acceptable(const NavAgent& a, const char* what, float v, float lo, bool strict) {
  // The finite test comes first because an infinite value would pass either comparison. With lo =
  // 0, a value of 0 passes for a speed but not for a radius, which is strict.
  if (std::isfinite(v) && (strict ? v > lo : v >= lo)) return true;
  log::warning("{0}: {1}({2}) ignored: the value must be {3} {4}", a.path(), what, v, strict ? "above" : "at least", lo);
  return false;
}
}  // namespace

NavAgent::~NavAgent() {
  // Uses existing() rather than current(), so that destroying an agent during teardown cannot
  // install a new system.
  if (registered_)
    if (NavSystem* s = NavSystem::existing()) s->remove(*this);
}

void NavAgent::describe(Fields<NavAgent>& f) {
  // These bounds agree with the setters below: radius and height must be above 0, the other
  // numbers may be 0.
  f.field("radius", &NavAgent::radius).greater(0);
  f.field("height", &NavAgent::height).greater(0);
  f.field("speed", &NavAgent::speed).min(0);
  f.field("acceleration", &NavAgent::acceleration).min(0);
  f.field("angularSpeed", &NavAgent::angularSpeed).min(0);
  f.field("stoppingDistance", &NavAgent::stoppingDistance).min(0);
  f.field("avoidance", &NavAgent::avoidance);
  f.field("updateRotation", &NavAgent::updateRotation);
}

void NavAgent::onEnable() {
  if (NavSystem* s = NavSystem::current()) s->add(*this);
}

void NavAgent::onDisable() {
  if (NavSystem* s = NavSystem::existing()) s->remove(*this);
  // A pooled agent comes back with no old errand.
  hasDestination_ = false;
  targetRequested_ = false;
  pathFailed_ = false;
  arrived_ = false;
}

bool NavAgent::setDestination(vec3 target) {
  if (!isFinite(target)) {
    log::warning("{0}: setDestination ignored a non-finite point", path());
    return false;
  }
  if (!registered_) {
    log::debug("{0}: setDestination on an agent that is not live", path());
    return false;
  }
  NavSystem* s = NavSystem::existing();
  return s && s->setDestination(*this, target);
}

void NavAgent::resetPath() {
  if (NavSystem* s = registered_ ? NavSystem::existing() : nullptr) {
    s->resetPath(*this);
  } else {
    // With no system to do it, the flags are cleared here, so a later hasPath() finds no old
    // destination.
    hasDestination_ = targetRequested_ = pathFailed_ = arrived_ = false;
  }
}

bool NavAgent::hasPath() const {
  if (!registered_ || !hasDestination_ || pathFailed_) return false;
  if (crossing_) return true;
  // A stopped or arrived agent is not judged by its crowd target state; the request flag alone
  // answers.
  if (!canMove_ || arrived_) return targetRequested_;
  const NavSystem* s = NavSystem::existing();
  const dtCrowdAgent* ag = s ? s->crowdAgent(*this) : nullptr;
  if (!ag) return false;
  return ag->targetState == DT_CROWDAGENT_TARGET_VALID || ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavAgent::pathPending() const {
  const NavSystem* s = registered_ ? NavSystem::existing() : nullptr;
  const dtCrowdAgent* ag = s ? s->crowdAgent(*this) : nullptr;
  return ag && canMove_ && !arrived_ &&
         (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
          ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
          ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
}

bool NavAgent::pathPartial() const {
  const NavSystem* s = registered_ ? NavSystem::existing() : nullptr;
  const dtCrowdAgent* ag = s ? s->crowdAgent(*this) : nullptr;
  // After arrival the answer is the stored one, since the crowd target is no longer consulted.
  if (arrived_) return arrivedPartial_;
  if (!ag || !targetRequested_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return false;
  const vec3 end = toVec(ag->corridor.getTarget());
  // Height gets a looser limit than the ground distance. A corridor ending 0.05 to the side and
  // 0.3 above the target still counts as complete; one ending 0.2 to the side is partial.
  return std::hypot(end.x - targetPos_.x, end.z - targetPos_.z) > 0.1f || std::abs(end.y - targetPos_.y) > 0.5f;
}

float NavAgent::remainingDistance() const {
  const NavSystem* s = registered_ ? NavSystem::existing() : nullptr;
  // Zero also means that the agent is not registered, so it does not prove arrival by itself.
  return s ? s->remainingDistance(*this) : 0.f;
}

vec3 NavAgent::velocity() const {
  if (!canMove_ || crossing_) return vec3(0.f);
  const NavSystem* s = registered_ ? NavSystem::existing() : nullptr;
  const dtCrowdAgent* ag = s ? s->crowdAgent(*this) : nullptr;
  return ag && ag->state != DT_CROWDAGENT_STATE_INVALID ? toVec(ag->vel) : vec3(0.f);
}

bool NavAgent::isOnNavMesh() const {
  const NavSystem* s = registered_ ? NavSystem::existing() : nullptr;
  const dtCrowdAgent* ag = s ? s->crowdAgent(*this) : nullptr;
  return ag && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavAgent::isCrossingLink() const {
  // A crossing shows up in two ways: the agent's own flag, or Detour's off-mesh state on the crowd
  // agent.
  if (crossing_) return true;
  const NavSystem* s = registered_ ? NavSystem::existing() : nullptr;
  const dtCrowdAgent* ag = s ? s->crowdAgent(*this) : nullptr;
  return ag && ag->state == DT_CROWDAGENT_STATE_OFFMESH;
}

namespace {
void pushParams(NavAgent& a) {
  // Callers store the new value first, because only the agent is passed on. Registration is not
  // tested here.
  if (NavSystem* s = NavSystem::existing()) s->paramsChanged(a);
}
}  // namespace

void NavAgent::setMaxSpeed(float v) {
  if (!acceptable(*this, "setMaxSpeed", v, 0, false)) return;
  speed = v;
  pushParams(*this);
}

void NavAgent::setAcceleration(float v) {
  if (!acceptable(*this, "setAcceleration", v, 0, false)) return;
  acceleration = v;
  pushParams(*this);
}

void NavAgent::setRadius(float v) {
  if (!acceptable(*this, "setRadius", v, 0, true)) return;
  radius = v;
  pushParams(*this);
}

void NavAgent::setHeight(float v) {
  if (!acceptable(*this, "setHeight", v, 0, true)) return;
  height = v;
  pushParams(*this);
}

void NavAgent::setStoppingDistance(float v) {
  if (!acceptable(*this, "setStoppingDistance", v, 0, false)) return;
  // Unlike the setters above, this one does not notify the system.
  stoppingDistance = v;
}

void NavAgent::setAvoidance(bool on) {
  avoidance = on;
  pushParams(*this);
}

void NavAgent::setCanMove(bool on) {
  // A registered agent's canMove_ is left to the system, which thus sees the old value and the new
  // one together.
  if (NavSystem* s = registered_ ? NavSystem::existing() : nullptr) s->setCanMove(*this, on);
  else canMove_ = on;
}

bool NavAgent::warp(vec3 position, bool clearPath) {
  if (!isFinite(position)) {
    log::warning("{0}: warp ignored a non-finite point", path());
    return false;
  }
  NavSystem* s = NavSystem::current();
  // Placement comes before the path reset, so a failed warp keeps the current destination.
  if (!s || !s->place(*this, position, true)) return false;
  if (clearPath) resetPath();
  return true;
}

bool NavAgent::resyncFromTransform() {
  NavSystem* s = NavSystem::existing();
  // The reverse of warp: the transform is the source here, so place is told not to move it.
  return s && s->place(*this, transform().position(), false);
}

void NavAgent::setLinkHandler(std::function<Task(LinkCrossing)> handler) { linkHandler_ = std::move(handler); }

void NavAgent::clearLinkHandler() { linkHandler_ = nullptr; }

}  // namespace eng
