#pragma once
// A navigation agent: one member of the engine's crowd. Enabling the component adds it at its transform,
// disabling takes it out. The crowd steps in the Navigation phase with scaled time and writes the agent's
// position (and, unless updateRotation is off, its heading) into the transform.
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace eng {

class NavSystem;

// One crossing of an off-mesh link, in the direction of travel.
struct LinkCrossing {
  vec3 start{0.f}, end{0.f};
  Ref<GameObject> link;   // the NavLink's object; none when the link is gone
};

class NavAgent : public Component {
 public:
  NavAgent() = default;
  ~NavAgent() override;

  static void describe(Fields<NavAgent>& f);

  // Destination. False (and nothing requested) when it is not finite or no open polygon is near it; the
  // request is kept while the agent waits for a mesh or finishes a link crossing.
  bool setDestination(vec3 target);
  vec3 destination() const { return destination_; }
  void resetPath();                      // forgets the destination; the agent slows to a stop
  bool hasPath() const;                  // a destination with a found (or pending) path
  bool pathPending() const;
  bool pathPartial() const;              // the destination is unreachable: the path ends at the closest point
  // Along the path corners where they are known, else the straight line; 0 without a destination.
  float remainingDistance() const;
  vec3 velocity() const;                 // zero while held, crossing a link or out of the crowd
  bool isOnNavMesh() const;              // in the crowd, on a polygon
  bool isCrossingLink() const;           // the link handler's task runs, or the crowd's own crossing

  void setMaxSpeed(float);
  float maxSpeed() const { return speed; }
  void setAcceleration(float);
  void setRadius(float);
  void setHeight(float);
  void setStoppingDistance(float);
  void setAvoidance(bool);
  bool avoidanceEnabled() const { return avoidance; }
  void setUpdateRotation(bool on) { updateRotation = on; }

  // false: hold position (the transform belongs to the game, and the agent follows it) and keep the
  // destination; true again: continue from wherever the transform is now.
  void setCanMove(bool);
  bool canMove() const { return canMove_; }

  // Moves the agent and its transform to the nearest polygon point; false, and no move, when none is
  // within reach. Ends a link crossing in progress. clearPath also forgets the destination.
  bool warp(vec3 position, bool clearPath = false);
  // Game code moved the root (root motion, a vault, a get-up): the agent re-enters at the transform.
  bool resyncFromTransform();

  // Crossing off-mesh links. With a handler, an agent that reaches a link leaves the crowd and the task
  // the handler returns runs, owned by this object, and moves the transform; when it ends or is
  // cancelled the agent re-enters at its transform and asks again for its destination. Without one the
  // crowd crosses in a straight line.
  void setLinkHandler(std::function<Task(LinkCrossing)> handler);
  void clearLinkHandler();
  bool hasLinkHandler() const { return static_cast<bool>(linkHandler_); }

  // Serialized fields. Change them at run time through the setters above, which update the crowd.
  float radius = 0.4f;
  float height = 1.8f;
  float speed = 3.5f;             // maximum speed, m/s
  float acceleration = 8.f;       // m/s²
  float angularSpeed = 720.f;     // degrees per second of the heading that follows the velocity
  float stoppingDistance = 0.f;   // the agent stops this far (along the path) from its destination
  bool avoidance = true;          // steer around other agents
  bool updateRotation = true;     // the heading follows the velocity

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavSystem;

  bool registered_ = false;
  int crowdIndex_ = -1;
  bool canMove_ = true;
  bool hasDestination_ = false;
  vec3 destination_{0.f};
  bool targetRequested_ = false;     // the crowd has a move request for targetPos_
  vec3 targetPos_{0.f};              // the destination snapped to the mesh
  bool pathFailed_ = false;
  bool arrived_ = false;             // within stoppingDistance (or at the end of the path): holding
  bool arrivedPartial_ = false;      // the path it arrived along ended short of the destination
  vec3 arrivedEnd_{0.f};             // the end of that path
  std::function<Task(LinkCrossing)> linkHandler_;
  bool crossing_ = false;
  TaskHandle crossingTask_;
  CancelToken crossingToken_;
  LinkCrossing crossingInfo_;
  std::uint32_t seenLinkRef_ = 0;    // the off-mesh connection at the end of the last corners
};

}  // namespace eng
