#pragma once
// The player's body: the movement base plus what the game adds on top of it. Touch input through value
// channels (a non-zero stick replaces the "Movement" action, the look pad adds to the look of the
// actions), a slide out of a sprint, the prone pose of a downed or dead player, eye heights per pose,
// sprint hand-off to stamina, a smoothed local speed with movement queries for the arms and sway, the
// stance query, and recoil as tweened look input.
//
// Speed limits come from the movement base's settings and the slide settings only; the held item does not
// scale them.
#include <cstdint>

#include "core/value_channels.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/movement/character_movement.hpp"
#include "engine/tween/ease.hpp"
#include "player/player_character.hpp"

namespace holdout {

class IPlayerHub;
class VKLPlayerLook;

enum class CharacterState : std::int32_t {
  Idle = 0,
  Walking = 1,
  Running = 2,     // never returned by GetStance; kept so stored values line up
  Sprinting = 3,
  Crouching = 4,   // never returned by GetStance
  Sliding = 5,
  InAir = 6,
  CrouchingIdle = 7,
  CrouchWalking = 8,
  Aiming = 9,
};

class VKLPlayerCharacter : public eng::CharacterMovement, public IPlayerCharacter, public IRecoilReceiver {
 public:
  static constexpr float kEyeHeightSpeed = 6;          // units per second
  static constexpr float kMoveSpeedSmoothing = 8;      // per second
  static constexpr float kSprintFullyStoppedDelay = 0.5f;

  // ---- slide settings; setters store at least 0 ----
  float maxWalkSpeedSliding() const { return maxWalkSpeedSliding_; }
  void setMaxWalkSpeedSliding(float v);
  float groundFrictionSliding() const { return groundFrictionSliding_; }
  void setGroundFrictionSliding(float v);
  float brakingDecelerationSliding() const { return brakingDecelerationSliding_; }
  void setBrakingDecelerationSliding(float v);
  float slideImpulse() const { return slideImpulse_; }
  void setSlideImpulse(float v);
  float eyeHeightProne() const { return eyeHeightProne_; }

  // ---- touch channels (shared assets; the on-screen controls write them) ----
  void SetMobileChannels(Vector2Variable* move, Vector2Variable* look, BoolVariable* sprint);
  void OnMobileSprintChanged(bool pressed);

  // ---- sprint ----
  // Stamina back to regeneration after its delay; the sprint counts as fully stopped 0.5 s from now.
  void StopTheSprint() override;
  bool RunningFullyStopped() const;
  float GetLastStoppedRunningTime() const { return lastStoppedRunningTime; }
  float GetLastJumpTime() const { return lastJumpTime; }

  // ---- prone: only the eye height changes, and a crouch ends ----
  void Prone() override;
  void StopProne() override;
  bool IsProne() const { return isProne; }

  // ---- slide ----
  bool IsSliding() const { return isSliding; }
  bool CanSlide() const;
  void TrySlide();
  void UpdateSlide();
  void StopSliding();

  // ---- movement queries ----
  eng::vec3 GetMovementSpeed() const { return moveSpeed; }
  bool MoveSpeedGreaterThanZero() const;
  bool IsMoving() const;            // sideways only counts as not moving
  bool IsMovingForward() const;
  bool IsMovingBackwards() const;   // no speed test, as tuned: a slow step back counts
  eng::vec2 GetMovementValues() const { return movementInput(); }
  eng::vec2 GetLookValues() const { return mouseLookInput(); }   // touch look not included
  CharacterState GetStance() const;

  // ---- recoil: look input from a value tween, scaled to the frame rate ----
  void AddVerticalRecoil(float from, float to, float duration, eng::Ease ease) override;
  void AddHorizontalRecoil(float from, float to, float duration, eng::Ease ease) override;
  // One recoil tween update: the tween's value, scaled by frameTime x 60 so one kick turns the view by
  // the same amount whatever the frame rate (at 60 fps exactly the tween's value).
  static float RecoilStep(float tweenValue, float frameTime) { return tweenValue * frameTime * 60.f; }

  static eng::vec3 Clamp01Negative(eng::vec3 v);

  // ---- IPlayerCharacter ----
  eng::Event<>& OnJumped() override { return jumped; }
  bool IsSprinting() override { return isSprinting(); }
  void StopSprinting() override { stopSprinting(); }
  void SetCanSprint(bool b) override { setCanEverSprint(b); }
  void SetCanJump(bool b) override { setCanEverJump(b); }
  // Off: the character ignores its actions and touch channels, and lets go of sprint and jump.
  void SetInputEnabled(bool enabled) override;
  bool InputEnabled() const { return inputEnabled_; }

  // ---- engine ----
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void lateUpdate() override;
  void validate(eng::LoadReport& r) override;

  static void describe(eng::Fields<VKLPlayerCharacter>& f);

 protected:
  void handleInput() override;
  eng::vec2 movementInput() const override;
  eng::vec3 desiredVelocity() const override;
  float maxSpeed() const override;
  float maxBrakingDeceleration() const override;
  void afterSimulationStep() override { UpdateSlide(); }
  void updateEyeHeight(float dt) override;
  void onJumped() override;
  void onCrouchStarted() override { TrySlide(); }
  void onCrouchEnded() override;
  void onSprintStopped() override { StopTheSprint(); }
  void onMovementHit(const eng::MoveHit& hit) override;

 private:
  void subscribeSprintChannel();
  void unsubscribeSprintChannel();
  float movementDot() const;   // movement direction against facing, both flattened
  void addRecoil(float from, float to, float duration, eng::Ease ease, bool vertical);
  IPlayerHub* hub();
  const VKLPlayerLook* playerLook() const;

  float maxWalkSpeedSliding_ = 12;
  float groundFrictionSliding_ = 0.5f;
  float brakingDecelerationSliding_ = 10;
  float slideImpulse_ = 10;
  float eyeHeightProne_ = 0;
  eng::AssetRef<Vector2Variable> mobileLookInput;
  eng::AssetRef<Vector2Variable> mobileMoveInput;
  eng::AssetRef<BoolVariable> mobileSprintInput;
  eng::vec3 moveSpeed{0.f};
  eng::Ref<IPlayerHub> player;

  bool isSliding = false;
  bool isProne = false;
  float lastJumpTime = 0;
  float lastStoppedRunningTime = 0;
  bool inputEnabled_ = true;
  BoolVariable* subscribedSprint_ = nullptr;   // the channel OnMobileSprintChanged is on, if any
};

}  // namespace holdout
