#pragma once
// The character movement base: a kinematic capsule that collides and slides on Bullet convex sweeps.
// The object's transform is the character's feet; the capsule (a CapsuleCollider on the same object,
// added when missing) stands on them, on the layer "Player", and is a kinematic body to the physics world
// (it pushes dynamic bodies and meets triggers). Movement input is read in the frame update (handleInput);
// the motion is simulated once per fixed step, before Bullet steps, and afterSimulationStep runs after each.
//
// Walking: accelerate towards desiredVelocity, brake without input, step up obstacles up to stepHeight,
// stick to walkable ground (slope up to walkableSlope) within stepHeight below. Anything steeper is a wall
// while walking and a slide while falling. Crouching shrinks the capsule from the top; standing up waits
// for headroom. A sprint request sprints only while there is movement input and the character is not
// crouched. A teleport leaves the view alone.
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/event.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/input/action.hpp"
#include "engine/movement/look.hpp"
#include "engine/physics/physics.hpp"

namespace eng {

class Engine;
class Registry;
namespace movement::detail {
struct System;
}

// A surface met by the movement's sweeps (not its ground probes).
struct MoveHit {
  vec3 point{0.f};
  vec3 normal{0.f};
  Collider* collider = nullptr;
  bool isWalkable = false;
  vec3 velocity{0.f};   // the character's velocity before the hit
};

class CharacterMovement : public Component {
 public:
  enum class Mode { None, Walking, Falling };   // None: not simulated

  CharacterMovement();
  ~CharacterMovement() override;

  // ---- state ----
  Mode mode() const { return mode_; }
  void setMovementMode(Mode m);
  vec3 velocity() const { return velocity_; }
  void setVelocity(vec3 v);
  float speed() const;
  vec3 movementDirection() const { return movementDirection_; }   // world space, length up to 1
  vec3 gravity() const { return gravity_ * gravityScale_; }
  vec3 groundNormal() const { return onGround_ ? groundNormal_ : vec3(0.f); }
  vec3 groundPoint() const { return groundPoint_; }
  Collider* groundCollider() const { return onGround_ ? groundCollider_.get() : nullptr; }
  bool isGrounded() const { return grounded_; }     // on walkable ground
  bool isOnGround() const { return onGround_; }     // touching ground, walkable or not
  bool wasGrounded() const { return wasGrounded_; } // grounded before the last step
  bool isWalking() const { return mode_ == Mode::Walking; }
  bool isFalling() const { return mode_ == Mode::Falling; }
  bool isJumping() const { return jumping_; }       // from take-off to landing
  bool isSprinting() const { return sprinting_; }
  bool isCrouching() const { return crouching_; }

  // ---- requests ----
  void sprint();
  void stopSprinting();
  void crouch();
  void stopCrouching();
  void jump();
  void stopJumping();
  // Added to the velocity at the next step; an override replaces that part instead.
  void launch(vec3 addedVelocity, bool overrideVertical = false, bool overrideLateral = false);
  void addForce(vec3 acceleration);   // acts over the next step
  void move(vec3 displacement);       // collide and slide now, velocity untouched
  // Straight there, no sweep. `interpolate` is accepted for callers that expect it; there is nothing to
  // smooth in this engine. updateGround probes the ground at once.
  void teleport(vec3 position, std::optional<quat> rotation = {}, bool interpolate = true, bool updateGround = false);
  void addYawInput(float deg);        // through the look component when there is one
  void addEyePitchInput(float deg);   // degrees, positive looks up

  // ---- settings ----
  bool canEverSprint() const { return canEverSprint_; }
  void setCanEverSprint(bool b);
  bool canEverJump() const { return canEverJump_; }
  void setCanEverJump(bool b) { canEverJump_ = b; }
  bool canEverCrouch() const { return canEverCrouch_; }
  void setCanEverCrouch(bool b) { canEverCrouch_ = b; }
  float maxWalkSpeed() const { return maxWalkSpeed_; }
  void setMaxWalkSpeed(float v);
  float maxSprintSpeed() const { return maxSprintSpeed_; }
  void setMaxSprintSpeed(float v);
  float crouchingSpeedModifier() const { return crouchingSpeedModifier_; }
  void setCrouchingSpeedModifier(float v);
  float maxWalkSpeedCrouched() const { return maxWalkSpeed_ * crouchingSpeedModifier_; }
  float groundFriction() const { return groundFriction_; }
  float brakingFriction() const { return brakingFriction_; }
  void setBrakingFriction(float f);
  bool useSeparateBrakingFriction() const { return useSeparateBrakingFriction_; }
  void setUseSeparateBrakingFriction(bool b) { useSeparateBrakingFriction_ = b; }
  float jumpImpulse() const { return jumpImpulse_; }
  void setJumpImpulse(float v);
  float stepHeight() const { return stepHeight_; }
  void setStepHeight(float h);
  float walkableSlope() const { return walkableSlope_; }
  void setWalkableSlope(float deg);
  float radius() const { return radius_; }
  float height() const { return height_; }
  float crouchedHeight() const { return crouchedHeight_; }
  float currentHeight() const { return crouching_ ? crouchedHeight_ : height_; }
  void setCapsule(float radius, float height, float crouchedHeight);
  float eyeHeight() const { return eyeHeight_; }
  float crouchedEyeHeight() const { return crouchedEyeHeight_; }
  void setEyeHeights(float standing, float crouched);
  float rotationRate() const { return rotationRate_; }   // degrees per second at full stick
  Transform* eyePivot() const { return eyePivot_.get(); }
  vec3 eyeForward() const;                                // the view direction, pitch included
  LookBase* look() const { return look_.get(); }
  void setLook(LookBase* l);
  CapsuleCollider* capsule() const { return capsule_.get(); }
  InputActionAsset* inputActions() const { return inputActions_.get(); }
  void setInputActions(InputActionAsset* a);
  InputAction* action(std::string_view name) const;      // from inputActions; null when missing
  vec2 mouseLookInput() const;                            // the "Mouse Look" action
  vec2 controllerLookInput() const;                       // the "Controller Look" action

  Event<> jumped, landed, crouchStarted, crouchEnded, sprintStopped;
  Event<const MoveHit&> movementHit;

  // ---- engine ----
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;       // handleInput
  void lateUpdate() override;   // updateEyeHeight
  void validate(LoadReport& r) override;
  // One simulation step, then afterSimulationStep. The movement hook calls it every fixed step.
  void step(float dt);

  template <class S>
  static void describe(Fields<S>& f) {
    f.field("inputActions", &CharacterMovement::inputActions_);
    f.field("eyePivot", &CharacterMovement::eyePivot_);
    f.field("look", &CharacterMovement::look_);
    f.field("maxWalkSpeed", &CharacterMovement::maxWalkSpeed_).min(0);
    f.field("maxSprintSpeed", &CharacterMovement::maxSprintSpeed_).min(0);
    f.field("crouchingSpeedModifier", &CharacterMovement::crouchingSpeedModifier_).min(0);
    f.field("maxAcceleration", &CharacterMovement::maxAcceleration_).min(0);
    f.field("groundFriction", &CharacterMovement::groundFriction_).min(0);
    f.field("brakingDecelerationWalking", &CharacterMovement::brakingDecelerationWalking_).min(0);
    f.field("brakingDecelerationFalling", &CharacterMovement::brakingDecelerationFalling_).min(0);
    f.field("brakingFriction", &CharacterMovement::brakingFriction_).min(0);
    f.field("useSeparateBrakingFriction", &CharacterMovement::useSeparateBrakingFriction_);
    f.field("airControl", &CharacterMovement::airControl_).min(0).max(1);
    f.field("fallingLateralFriction", &CharacterMovement::fallingLateralFriction_).min(0);
    f.field("jumpImpulse", &CharacterMovement::jumpImpulse_).min(0);
    f.field("gravity", &CharacterMovement::gravity_);
    f.field("gravityScale", &CharacterMovement::gravityScale_).min(0);
    f.field("maxFallSpeed", &CharacterMovement::maxFallSpeed_).greater(0);
    f.field("walkableSlope", &CharacterMovement::walkableSlope_).min(0).max(89);
    f.field("stepHeight", &CharacterMovement::stepHeight_).min(0);
    f.field("radius", &CharacterMovement::radius_).greater(0);
    f.field("height", &CharacterMovement::height_).greater(0);
    f.field("crouchedHeight", &CharacterMovement::crouchedHeight_).greater(0);
    f.field("eyeHeight", &CharacterMovement::eyeHeight_).min(0);
    f.field("crouchedEyeHeight", &CharacterMovement::crouchedEyeHeight_).min(0);
    f.field("eyeHeightSpeed", &CharacterMovement::eyeHeightSpeed_).min(0);
    f.field("rotationRate", &CharacterMovement::rotationRate_).min(0);
    f.field("canEverSprint", &CharacterMovement::canEverSprint_);
    f.field("canEverJump", &CharacterMovement::canEverJump_);
    f.field("canEverCrouch", &CharacterMovement::canEverCrouch_);
  }

 protected:
  // ---- hooks ----
  // Frame update: buttons of the action asset become requests; pointer and gamepad look turn the view.
  virtual void handleInput();
  virtual vec2 movementInput() const;           // the "Movement" action
  virtual vec3 desiredVelocity() const;         // movementDirection × maxSpeed
  virtual float maxSpeed() const;               // by stance: crouched, sprinting, walking
  virtual float maxAcceleration() const { return maxAcceleration_; }
  virtual float maxBrakingDeceleration() const;
  virtual bool canJumpNow() const;
  virtual void afterSimulationStep() {}
  virtual void updateEyeHeight(float dt);       // late frame: the eye pivot follows the stance
  virtual void onJumped() {}
  virtual void onLanded() {}
  virtual void onCrouchStarted() {}
  virtual void onCrouchEnded() {}
  virtual void onSprintStopped() {}
  virtual void onMovementHit(const MoveHit&) {}

 private:
  friend struct movement::detail::System;
  struct Sweep {
    bool hit = false;
    float distance = 0.f;
    vec3 normal{0.f}, point{0.f};
    Collider* collider = nullptr;
  };
  Sweep sweep(vec3 feet, vec3 delta) const;
  QueryFilter sweepFilter() const;
  bool walkableNormal(vec3 n) const;
  bool walkableGround(Sweep& hit, vec3 feet) const;
  // Collide and slide. Hits go to `hits` when given (raised later by the caller), else are raised at once.
  // `blocked` receives the first hit that is no walkable ground; `landing` (falling) the walkable one that
  // ends the move.
  vec3 slide(vec3 feet, vec3 delta, bool walking, Sweep* landing, Sweep* blocked = nullptr,
             std::vector<MoveHit>* hits = nullptr);
  void raiseHits(const std::vector<MoveHit>& hits);
  void simulateWalking(float dt, vec3& feet);
  void simulateFalling(float dt, vec3& feet);
  void calcLateralVelocity(float dt, float friction, bool falling);
  void resolvePenetration(vec3& feet);
  void setGround(const Sweep& s, bool walkable);
  void clearGround();
  void land(const Sweep& s);
  void doJump();
  void updateSprint();
  bool tryStandUp();
  bool hasHeadroom() const;
  void applyCapsule();
  void enableActions();
  vec3 computeMovementDirection(vec2 input) const;

  // fields
  AssetRef<InputActionAsset> inputActions_;
  Ref<Transform> eyePivot_;
  Ref<LookBase> look_;
  float maxWalkSpeed_ = 4.f;
  float maxSprintSpeed_ = 7.f;
  float crouchingSpeedModifier_ = 0.5f;
  float maxAcceleration_ = 20.f;
  float groundFriction_ = 8.f;
  float brakingDecelerationWalking_ = 20.f;
  float brakingDecelerationFalling_ = 0.f;
  float brakingFriction_ = 0.f;
  bool useSeparateBrakingFriction_ = false;
  float airControl_ = 0.3f;
  float fallingLateralFriction_ = 0.f;
  float jumpImpulse_ = 5.f;
  vec3 gravity_{0.f, -9.81f, 0.f};
  float gravityScale_ = 1.5f;
  float maxFallSpeed_ = 40.f;
  float walkableSlope_ = 45.f;
  float stepHeight_ = 0.35f;
  float radius_ = 0.35f;
  float height_ = 1.8f;
  float crouchedHeight_ = 1.2f;
  float eyeHeight_ = 1.6f;
  float crouchedEyeHeight_ = 1.0f;
  float eyeHeightSpeed_ = 6.f;
  float rotationRate_ = 180.f;
  bool canEverSprint_ = true;
  bool canEverJump_ = true;
  bool canEverCrouch_ = true;

  // state
  Ref<CapsuleCollider> capsule_;
  Mode mode_ = Mode::Falling;
  vec3 velocity_{0.f};
  vec3 movementDirection_{0.f};
  vec3 pendingAcceleration_{0.f};
  vec3 pendingLaunch_{0.f};
  bool launchOverridesVertical_ = false, launchOverridesLateral_ = false, launchPending_ = false;
  bool grounded_ = false, onGround_ = false, wasGrounded_ = false;
  vec3 groundNormal_{0.f, 1.f, 0.f}, groundPoint_{0.f};
  Ref<Collider> groundCollider_;
  bool jumping_ = false, jumpHeld_ = false, jumpQueued_ = false, jumpConsumed_ = false;
  bool sprintRequested_ = false, sprinting_ = false;
  bool crouchRequested_ = false, crouching_ = false;
  float ownPitch_ = 0.f;   // without a look component
  bool settled_ = false;   // the first step finds the ground without a landing
  movement::detail::System* system_ = nullptr;
};

void registerMovement(Registry& reg);
// Adds the per-step hook (Phase::FixedStep, before the physics step). A second call for the same engine
// does nothing.
void installMovement(Engine& engine);
void shutdownMovement();

}  // namespace eng
