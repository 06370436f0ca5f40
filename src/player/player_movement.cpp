/*
 * Extends the base character movement with sliding, prone, touch input, recoil and a stance query.
 * The base's hooks for speed, braking and steering read isSliding, so setting that flag in
 * TrySlide changes how the character moves until StopSliding clears it; in between, UpdateSlide
 * has to be called repeatedly to feed the slope's pull and end a slow slide. Touch channels are
 * polled for move and look, while sprint arrives as an event. lateUpdate smooths the local
 * velocity into moveSpeed, which the movement queries and GetStance rely on.
 */
#include "player/player_movement.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/services.hpp"
#include "engine/tween/tween.hpp"
#include "player/player_equipable.hpp"
#include "player/player_hub.hpp"
#include "player/player_inventory.hpp"
#include "player/player_look.hpp"
#include "player/player_vitals.hpp"

namespace holdout {

void VKLPlayerCharacter::describe(eng::Fields<VKLPlayerCharacter>& f) {
  eng::CharacterMovement::describe(f);
  f.field("maxWalkSpeedSliding", &VKLPlayerCharacter::maxWalkSpeedSliding_).min(0);
  f.field("groundFrictionSliding", &VKLPlayerCharacter::groundFrictionSliding_).min(0);
  f.field("brakingDecelerationSliding", &VKLPlayerCharacter::brakingDecelerationSliding_).min(0);
  f.field("slideImpulse", &VKLPlayerCharacter::slideImpulse_).min(0);
  f.field("eyeHeightProne", &VKLPlayerCharacter::eyeHeightProne_).min(0);
  f.field("mobileLookInput", &VKLPlayerCharacter::mobileLookInput);
  f.field("mobileMoveInput", &VKLPlayerCharacter::mobileMoveInput);
  f.field("mobileSprintInput", &VKLPlayerCharacter::mobileSprintInput);
  f.field("moveSpeed", &VKLPlayerCharacter::moveSpeed);
  f.field("player", &VKLPlayerCharacter::player);
}

namespace {
// Negative and non-finite values become 0: -3 gives 0, infinity gives 0, 2.5 stays 2.5.
float atLeastZero(float v) { return std::isfinite(v) ? std::max(0.f, v) : 0.f; }
}  // namespace

// ---- settings ----

void VKLPlayerCharacter::setMaxWalkSpeedSliding(float v) { maxWalkSpeedSliding_ = atLeastZero(v); }
void VKLPlayerCharacter::setGroundFrictionSliding(float v) { groundFrictionSliding_ = atLeastZero(v); }
void VKLPlayerCharacter::setBrakingDecelerationSliding(float v) { brakingDecelerationSliding_ = atLeastZero(v); }
void VKLPlayerCharacter::setSlideImpulse(float v) { slideImpulse_ = atLeastZero(v); }

void VKLPlayerCharacter::validate(eng::LoadReport& r) {
  eng::CharacterMovement::validate(r);
  // The field rules already clamp; this covers values that reach the members another way.
  maxWalkSpeedSliding_ = atLeastZero(maxWalkSpeedSliding_);
  groundFrictionSliding_ = atLeastZero(groundFrictionSliding_);
  brakingDecelerationSliding_ = atLeastZero(brakingDecelerationSliding_);
  slideImpulse_ = atLeastZero(slideImpulse_);
  // A warning is enough, because each reader checks its own channel for null before using it.
  if (!mobileMoveInput || !mobileLookInput || !mobileSprintInput)
    r.warning("mobileMoveInput", "the touch channels (mobileMoveInput, mobileLookInput, mobileSprintInput) are not "
                                 "all set; touch input is ignored where one is missing");
}

// ---- lifecycle ----

void VKLPlayerCharacter::awake() {
  // The runner's input script and the rest of the game drive the shared action asset.
  if (!inputActions()) setInputActions(eng::gameActions());
  // The action asset is assigned before the base wakes, so the base finds it in place. One set
  // earlier is kept.
  eng::CharacterMovement::awake();
  if (!player) player = eng::Ref<IPlayerHub>(FindPlayerHub(*this));
}

void VKLPlayerCharacter::onEnable() {
  eng::CharacterMovement::onEnable();
  subscribeSprintChannel();
}

void VKLPlayerCharacter::onDisable() {
  // Undone in the reverse order of onEnable: the channel goes first, then the base.
  unsubscribeSprintChannel();
  eng::CharacterMovement::onDisable();
}

void VKLPlayerCharacter::subscribeSprintChannel() {
  // subscribedSprint_ is both the guard against a second subscription and the record of which
  // channel holds the handler.
  if (subscribedSprint_) return;
  if (BoolVariable* channel = mobileSprintInput.get()) {
    channel->OnValueChanged.subscribe(*this, &VKLPlayerCharacter::OnMobileSprintChanged);
    subscribedSprint_ = channel;
  }
}

void VKLPlayerCharacter::unsubscribeSprintChannel() {
  if (!subscribedSprint_) return;
  // Uses the remembered channel, not mobileSprintInput, since that field may name another channel
  // by now.
  subscribedSprint_->OnValueChanged.unsubscribe(*this, &VKLPlayerCharacter::OnMobileSprintChanged);
  subscribedSprint_ = nullptr;
}

void VKLPlayerCharacter::SetMobileChannels(Vector2Variable* move, Vector2Variable* look, BoolVariable* sprint) {
  // Read first, because unsubscribing clears the pointer this tests.
  const bool wasSubscribed = subscribedSprint_ != nullptr;
  unsubscribeSprintChannel();
  mobileMoveInput = eng::AssetRef<Vector2Variable>(move);
  mobileLookInput = eng::AssetRef<Vector2Variable>(look);
  mobileSprintInput = eng::AssetRef<BoolVariable>(sprint);
  // isLive covers a component that was enabled without a sprint channel: it had nothing to
  // subscribe to, yet must listen to the new one.
  if (wasSubscribed || isLive()) subscribeSprintChannel();
}

void VKLPlayerCharacter::OnMobileSprintChanged(bool pressed) {
  // A release that arrives while input is off can be ignored, as SetInputEnabled has already
  // stopped the sprint.
  if (!inputEnabled_) return;
  if (pressed) sprint();
  else stopSprinting();
}

void VKLPlayerCharacter::SetInputEnabled(bool enabled) {
  inputEnabled_ = enabled;
  // Turning input on restarts nothing; a sprint needs a new press or event.
  if (enabled) return;
  // A held button must not keep acting once input is off.
  stopSprinting();
  stopJumping();
}

// ---- input hooks ----

void VKLPlayerCharacter::handleInput() {
  if (!inputEnabled_) return;
  eng::CharacterMovement::handleInput();
  // Touch look: per frame, like the pointer, so no frame-time factor.
  const Vector2Variable* channel = mobileLookInput.get();
  if (!channel) return;
  const eng::vec2 touch = channel->Value();
  if (glm::dot(touch, touch) <= 0.f) return;
  // With a plain base look there are no touch sensitivities, and the raw touch value is used with
  // factor 1.
  const VKLPlayerLook* look = playerLook();
  if (touch.x != 0.f) addYawInput(touch.x * (look ? look->MobileHorizontalSensitivity() : 1.f));
  if (touch.y != 0.f) addEyePitchInput(touch.y * (look ? look->MobileVerticalSensitivity() : 1.f));
}

// A touch stick off its centre replaces the base's input instead of adding to it: a stick at (0.2,
// 0) is returned as it is, whatever the keys say. A centred or missing stick hands over to the
// base.
eng::vec2 VKLPlayerCharacter::movementInput() const {
  if (!inputEnabled_) return eng::vec2(0.f);
  if (const Vector2Variable* channel = mobileMoveInput.get()) {
    const eng::vec2 stick = channel->Value();
    if (glm::dot(stick, stick) > 0.f) return stick;
  }
  return eng::CharacterMovement::movementInput();
}

eng::vec3 VKLPlayerCharacter::desiredVelocity() const {
  if (isSliding) return eng::vec3(0.f);   // a slide is not steered
  return eng::CharacterMovement::desiredVelocity();
}

float VKLPlayerCharacter::maxSpeed() const {
  return isSliding ? maxWalkSpeedSliding_ : eng::CharacterMovement::maxSpeed();
}

float VKLPlayerCharacter::maxBrakingDeceleration() const {
  return isSliding ? brakingDecelerationSliding_ : eng::CharacterMovement::maxBrakingDeceleration();
}

// ---- events of the base ----

void VKLPlayerCharacter::onJumped() { lastJumpTime = static_cast<float>(eng::time::now()); }

void VKLPlayerCharacter::onCrouchEnded() {
  // A slide does not outlast the crouch. StopSliding leaves the crouch itself alone.
  if (isSliding) StopSliding();
}

void VKLPlayerCharacter::onMovementHit(const eng::MoveHit& hit) {
  // Only a hit on a walkable surface ends the slide; bumping into a wall does not.
  if (isSliding && hit.isWalkable) StopSliding();
}

// ---- sprint ----

void VKLPlayerCharacter::StopTheSprint() {
  if (IPlayerHub* h = hub()) {
    if (VKLPlayerVitals* vitals = h->GetPlayerVitals()) vitals->OnSprintEnded();
  }
  // The stored time lies in the future: it is the moment from which RunningFullyStopped turns
  // true. Stopping at 10 s stores 10 plus the delay, and each further call pushes it back again.
  lastStoppedRunningTime = static_cast<float>(eng::time::now()) + kSprintFullyStoppedDelay;
}

bool VKLPlayerCharacter::RunningFullyStopped() const {
  return static_cast<float>(eng::time::now()) >= lastStoppedRunningTime;
}

// ---- prone ----

void VKLPlayerCharacter::Prone() {
  isProne = true;
  // updateEyeHeight puts crouching ahead of prone, so the view sinks to the prone height only once
  // the crouch is over.
  stopCrouching();
}

void VKLPlayerCharacter::StopProne() {
  isProne = false;
  stopCrouching();
}

// ---- slide ----

bool VKLPlayerCharacter::CanSlide() const {
  const eng::vec3 dir = movementDirection();
  // Compares a squared length, so a direction shorter than 0.00001 counts as none.
  return !isSliding && isGrounded() && isSprinting() && glm::dot(dir, dir) >= 1e-10f;
}

// Starts a slide from a grounded sprint and does nothing when CanSlide refuses. The impulse
// follows the direction of travel: a velocity of (3, 0, 4) and an impulse of 5 launch with (3, 0,
// 4). At zero velocity there is no direction, and the launch adds nothing.
void VKLPlayerCharacter::TrySlide() {
  if (!CanSlide()) return;
  isSliding = true;
  // The slide brakes with its own friction; StopSliding has to switch this off again or walking
  // would keep it.
  setUseSeparateBrakingFriction(true);
  setBrakingFriction(groundFrictionSliding_);
  // Added along the current velocity: neither the vertical nor the lateral part is replaced.
  launch(eng::normalizeOrZero(velocity()) * slideImpulse_);
}

void VKLPlayerCharacter::UpdateSlide() {
  if (!isSliding) return;
  // Leaving the ground skips the speed test and ends the slide at once.
  if (isOnGround()) {
    // Gravity along the slope keeps a downhill slide going.
    addForce(eng::projectOnPlane(gravity(), groundNormal()));
    // Squares are compared to avoid a root. With a sliding speed of 6 and a crouch modifier of 0.5
    // the limit is 3: a speed of 3 goes on (9 >= 9), 2.9 stops (8.41 < 9).
    const float limit = maxWalkSpeedSliding_ * crouchingSpeedModifier();
    const eng::vec3 v = velocity();
    if (glm::dot(v, v) >= limit * limit) return;
  }
  StopSliding();
}

void VKLPlayerCharacter::StopSliding() {
  isSliding = false;
  setUseSeparateBrakingFriction(false);
}

// ---- movement queries ----

eng::vec3 VKLPlayerCharacter::Clamp01Negative(eng::vec3 v) { return glm::clamp(v, eng::vec3(-1.f), eng::vec3(1.f)); }

// Tests the smoothed value from lateUpdate, so it lags a little behind the real velocity when
// starting and stopping.
bool VKLPlayerCharacter::MoveSpeedGreaterThanZero() const { return glm::length(moveSpeed) > 0.5f; }

// Cosine of the angle between the movement direction and the facing, both flattened against the
// character's up: 1 straight ahead, about 0.71 on a forward diagonal, -1 straight back, 0 when
// there is no direction or it is exactly sideways.
float VKLPlayerCharacter::movementDot() const {
  const eng::vec3 up = transform().up();
  eng::vec3 dir = movementDirection();
  eng::vec3 fwd = transform().forward();
  // A near-zero up vector defines no plane, so the projection is left out then.
  if (glm::dot(up, up) >= FLT_EPSILON) {
    dir = eng::projectOnPlane(dir, up);
    fwd = eng::projectOnPlane(fwd, up);
  }
  return glm::dot(eng::normalizeOrZero(dir), eng::normalizeOrZero(fwd));
}

bool VKLPlayerCharacter::IsMoving() const { return MoveSpeedGreaterThanZero() && movementDot() != 0.f; }
bool VKLPlayerCharacter::IsMovingForward() const { return MoveSpeedGreaterThanZero() && movementDot() > 0.f; }
// Has no speed threshold, unlike its forward counterpart: it turns true as soon as the direction
// points back, before any speed has built up.
bool VKLPlayerCharacter::IsMovingBackwards() const { return movementDot() < 0.f; }

// Later tests overwrite earlier ones, so their order is the priority. Crouching and moving without
// a sprint passes through Walking and CrouchingIdle and ends as CrouchWalking; a slide beats them
// all. With the movement mode off, the answer is Idle, even while aiming.
CharacterState VKLPlayerCharacter::GetStance() const {
  if (mode() == Mode::None) return CharacterState::Idle;
  const bool falling = isFalling(), sprinting = isSprinting(), crouching = isCrouching();
  const bool moving = IsMoving();
  CharacterState s = moving && !falling && !sprinting && !isSliding ? CharacterState::Walking : CharacterState::Idle;
  if (falling) s = CharacterState::InAir;
  if (sprinting && !falling && !crouching && !isSliding && speed() > 0.1f) s = CharacterState::Sprinting;
  if (crouching && !sprinting) s = CharacterState::CrouchingIdle;
  if (crouching && moving) s = CharacterState::CrouchWalking;
  if (isSliding) s = CharacterState::Sliding;

  // Reached through the hub; const here only because the hub's accessors are not.
  IPlayerHub* h = player.get();
  VKLPlayerInventory* inventory = h ? h->GetInventory() : nullptr;
  VKLPlayerEquipable* item = inventory ? inventory->GetCurrentEquipable() : nullptr;
  // Aiming replaces Idle, Walking and InAir, but never a sprint, slide or crouch.
  if (item && item->IsAiming() && !sprinting && !isSliding && !crouching) return CharacterState::Aiming;
  return s;
}

// ---- late frame ----

void VKLPlayerCharacter::lateUpdate() {
  eng::CharacterMovement::lateUpdate();   // the eye height
  // Expressed in the character's own axes, each clamped to -1..1, so a forward speed of 5 counts
  // as 1 and moveSpeed tells direction more than pace.
  const eng::vec3 local = Clamp01Negative(transform().inverseTransformDirection(velocity()));
  // Share of the gap closed this frame: from 0.4 towards 1 with k at 0.5 gives 0.7. The cap at 1
  // keeps a long frame from overshooting the target.
  const float k = std::clamp(kMoveSpeedSmoothing * eng::time::dt(), 0.f, 1.f);
  moveSpeed += (local - moveSpeed) * k;
}

// Moves the eye pivot at a constant speed towards the height of the current posture. Crouching
// wins over prone, and the standing height is the default.
void VKLPlayerCharacter::updateEyeHeight(float dt) {
  eng::Transform* pivot = eyePivot();
  if (!pivot) return;
  float target = eyeHeight();
  if (isCrouching()) target = crouchedEyeHeight();
  else if (isProne) target = eyeHeightProne_;
  const eng::vec3 goal(0.f, target, 0.f);
  const eng::vec3 local = pivot->localPosition();
  if (local == goal) return;
  // moveTowards lands on the goal once it is within a step.
  pivot->setLocalPosition(eng::moveTowards(local, goal, kEyeHeightSpeed * std::max(dt, 0.f)));
}

// ---- recoil ----

void VKLPlayerCharacter::AddVerticalRecoil(float from, float to, float duration, eng::Ease ease) {
  addRecoil(from, to, duration, ease, true);
}

void VKLPlayerCharacter::AddHorizontalRecoil(float from, float to, float duration, eng::Ease ease) {
  addRecoil(from, to, duration, ease, false);
}

void VKLPlayerCharacter::addRecoil(float from, float to, float duration, eng::Ease ease, bool vertical) {
  // The gun's recoil settings are loaded data, finite by the time they get here.
  ENG_ASSERT(std::isfinite(from) && std::isfinite(to), "a non-finite recoil");
  // Each update adds the tween's current value (not its change), so the kick of one shot is the sum of
  // its updates; scaling by the frame time keeps that sum the same at any frame rate.
  eng::Ref<VKLPlayerCharacter> self(this);
  eng::TweenOptions options;
  options.ease = ease;
  // The callback holds a handle instead of a raw pointer, so an update that comes after the
  // character is gone does nothing.
  eng::tween::value(
      gameObject(), from, to, duration,
      [self, vertical](float v) {
        VKLPlayerCharacter* c = self.get();
        if (!c) return;
        const float step = RecoilStep(v, eng::time::dt());
        if (vertical) c->addEyePitchInput(step);
        else c->addYawInput(step);
      },
      options);
}

// ---- parts ----

IPlayerHub* VKLPlayerCharacter::hub() {
  // Searches again while the reference is empty, so a hub that awake did not find can still be
  // picked up later.
  if (!player) player = eng::Ref<IPlayerHub>(FindPlayerHub(*this));
  return player.get();
}

// Null when the look component is missing or is not a VKLPlayerLook; handleInput covers both with
// its factor of 1.
const VKLPlayerLook* VKLPlayerCharacter::playerLook() const { return dynamic_cast<const VKLPlayerLook*>(look()); }

}  // namespace holdout
