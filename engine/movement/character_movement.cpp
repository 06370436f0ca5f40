/*
 * Moves characters as capsules swept through the world: per-frame input becomes requests, and a
 * fixed-step hook turns those into motion. update() reads the actions and sets flags such as the
 * queued jump; step() then pushes the capsule out of overlaps, applies launches, forces and jumps,
 * and runs the walking or the falling simulation, both of which move through slide(). The
 * transform's position is the feet, and the capsule floats kSkin above them. The stages share
 * velocity_, mode_ and the ground fields, so their order in step() matters. Characters are listed
 * per engine, joining on enable and leaving on disable.
 */
#include "engine/movement/character_movement.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"

namespace eng {

namespace {

constexpr vec3 kUp{0.f, 1.f, 0.f};
constexpr float kSkin = 0.01f;         // gap kept between the capsule and what it touches
constexpr int kMaxSlides = 4;
constexpr float kLandingProbe = 0.03f;  // how far below a falling capsule ground still counts
// A walking character rising faster than this is switched to falling before the step is simulated.
// Walking zeroes the vertical speed, so an upward launch would otherwise be lost.
constexpr float kLeaveGroundSpeed = 0.01f;

vec3 horizontal(vec3 v) { return {v.x, 0.f, v.z}; }

}  // namespace

// ---- the per-engine list of characters, stepped by the movement hook ----

namespace movement::detail {

// Characters and System hold raw pointers to each other, so both ends clear the link: a destroyed
// character removes itself, and a destroyed System nulls system_ in the characters still listed.
struct System {
  Engine* engine = nullptr;
  std::vector<CharacterMovement*> characters;   // in registration order; sorted before each step
  ~System() {
    for (CharacterMovement* c : characters) c->system_ = nullptr;
  }
  void add(CharacterMovement& c) {
    // The search keeps a character that is added twice from being stepped twice per fixed step.
    if (std::find(characters.begin(), characters.end(), &c) == characters.end()) characters.push_back(&c);
    c.system_ = this;
  }
  void remove(CharacterMovement& c) {
    std::erase(characters, &c);
    c.system_ = nullptr;
  }
  void stepAll() {
    // Iterates over a copy, because a step runs callbacks that may enable or disable characters
    // and so change the member list. A character added meanwhile gets its first step the next time
    // round.
    std::vector<CharacterMovement*> list = characters;
    std::sort(list.begin(), list.end(), [](const CharacterMovement* a, const CharacterMovement* b) {
      // Ties on execution order are settled by the sequence number, so the result does not depend
      // on who was enabled first.
      if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
      return a->sequence() < b->sequence();
    });
    const float dt = engine->fixedDt();
    for (CharacterMovement* c : list) {
      if (c->system_ != this || !c->isLive()) continue;   // removed by an earlier character's step
      engine->guarded(*c, "movement step", [&] { c->step(dt); });
    }
  }
};

namespace {
std::map<Engine*, std::unique_ptr<System>>& systems() {
  static std::map<Engine*, std::unique_ptr<System>> s;
  return s;
}
// Owned by the hook's lambda through a shared_ptr: when the last copy of the hook is destroyed,
// the engine's System is erased with it.
struct SystemLifetime {
  Engine* engine;
  explicit SystemLifetime(Engine* e) : engine(e) {}
  ~SystemLifetime() { systems().erase(engine); }
  SystemLifetime(const SystemLifetime&) = delete;
  SystemLifetime& operator=(const SystemLifetime&) = delete;
};
System* currentSystem() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  auto it = systems().find(e);
  return it == systems().end() ? nullptr : it->second.get();
}
}  // namespace

}  // namespace movement::detail

void registerMovement(Registry& reg) {
  reg.component<CharacterMovement>("eng.CharacterMovement");
  reg.component<LookBase>("eng.LookBase");
  reg.enumType<CharacterMovement::Mode>({{"None", CharacterMovement::Mode::None},
                                         {"Walking", CharacterMovement::Mode::Walking},
                                         {"Falling", CharacterMovement::Mode::Falling}});
}

// A second install on the same engine does nothing. The hook looks its System up on each run
// instead of keeping a pointer, so it finds nothing and returns once shutdownMovement() has
// emptied the map.
void installMovement(Engine& engine) {
  auto& all = movement::detail::systems();
  if (all.count(&engine)) return;
  auto sys = std::make_unique<movement::detail::System>();
  sys->engine = &engine;
  all[&engine] = std::move(sys);
  auto life = std::make_shared<movement::detail::SystemLifetime>(&engine);
  Engine* e = &engine;
  engine.addHook(
      Phase::FixedStep,
      [life, e] {
        auto it = movement::detail::systems().find(e);
        if (it != movement::detail::systems().end()) it->second->stepAll();
      },
      physics::kMovementHookPriority);
}

void shutdownMovement() {
  // The Systems leave the map before they are destroyed; their destructors then unlink the
  // characters that are still registered.
  auto all = std::move(movement::detail::systems());
  movement::detail::systems().clear();
  all.clear();
}

// ---- construction and lifecycle ----

CharacterMovement::CharacterMovement() = default;

CharacterMovement::~CharacterMovement() {
  if (system_) system_->remove(*this);
}

// Reuses a capsule collider, eye pivot and look component that are already there. Only layer 0 is
// replaced by the player layer, so any other layer is kept. The capsule has to exist before
// applyCapsule(), and the pivot before the look component can get it as its pitch target.
void CharacterMovement::awake() {
  GameObject& go = gameObject();
  if (go.layer() == 0) go.setLayer(kPlayerLayer);
  CapsuleCollider* cap = go.getComponent<CapsuleCollider>();
  if (!cap) cap = &go.addComponent<CapsuleCollider>();
  capsule_ = Ref<CapsuleCollider>(cap);
  cap->setKinematicProxy(true);
  cap->setTrigger(false);
  cap->setDirection(1);
  applyCapsule();
  if (!eyePivot_) {
    GameObject& pivot = createObject("Eye Pivot");
    pivot.setLayer(go.layer());
    pivot.transform().setParent(&transform(), false);
    pivot.transform().setLocalPosition(vec3(0.f, eyeHeight_, 0.f));
    eyePivot_ = Ref<Transform>(&pivot.transform());
  }
  if (!look_) look_ = Ref<LookBase>(go.getComponent<LookBase>());
  if (LookBase* l = look_.get()) {
    if (!l->pitchTarget()) l->setPitchTarget(eyePivot_.get());
  }
}

void CharacterMovement::onEnable() {
  // The character joins the System of whichever engine is current at this moment. Without one it
  // still reads input but is not stepped.
  if (auto* sys = movement::detail::currentSystem()) {
    sys->add(*this);
  } else {
    log::warnOnce("movement-not-installed", "movement is not installed; characters do not move");
  }
  enableActions();
}

void CharacterMovement::enableActions() {
  InputActionAsset* a = inputActions_.get();
  if (!a) return;
  for (const char* name : {"Movement", "Sprint", "Crouch", "Jump", "Mouse Look", "Controller Look", "Cursor Lock",
                           "Cursor Unlock"}) {
    // An asset may lack some of these actions, and those are skipped; one that is already enabled
    // is left alone.
    if (InputAction* act = a->find(name); act && !act->enabled()) act->enable();
  }
}

void CharacterMovement::onDisable() {
  if (system_) system_->remove(*this);
}

void CharacterMovement::update() { handleInput(); }

void CharacterMovement::lateUpdate() { updateEyeHeight(time::dt()); }

void CharacterMovement::validate(LoadReport& r) {
  // The order of the three checks matters, as each uses the value corrected before it. With radius
  // 0.5, height 0.8, crouched height 1.2 and step height 1.0, the height becomes 1.0, the crouched
  // height is clamped to 1.0, and the step height drops to 0.5.
  if (height_ < 2.f * radius_) {
    r.warning("height", "is less than twice the radius; raised to it");
    height_ = 2.f * radius_;
  }
  if (crouchedHeight_ < 2.f * radius_ || crouchedHeight_ > height_) {
    r.warning("crouchedHeight", "must lie between twice the radius and the height; clamped");
    crouchedHeight_ = std::clamp(crouchedHeight_, 2.f * radius_, height_);
  }
  if (stepHeight_ >= crouchedHeight_) {
    r.warning("stepHeight", "must be below the crouched height; lowered");
    stepHeight_ = 0.5f * crouchedHeight_;
  }
}

// ---- settings ----

namespace {
// Gate for the setters: a negative, infinite or NaN value is logged under the setter's name and
// the old value stays.
bool settable(float v, const Component& c, const char* what) {
  if (std::isfinite(v) && v >= 0.f) return true;
  log::warning("CharacterMovement.{0} on '{1}' ignored {2}", what, c.gameObject().path(), v);
  return false;
}
}  // namespace

void CharacterMovement::setMaxWalkSpeed(float v) {
  if (settable(v, *this, "setMaxWalkSpeed")) maxWalkSpeed_ = v;
}
void CharacterMovement::setMaxSprintSpeed(float v) {
  if (settable(v, *this, "setMaxSprintSpeed")) maxSprintSpeed_ = v;
}
void CharacterMovement::setCrouchingSpeedModifier(float v) {
  if (settable(v, *this, "setCrouchingSpeedModifier")) crouchingSpeedModifier_ = v;
}
void CharacterMovement::setBrakingFriction(float f) {
  if (settable(f, *this, "setBrakingFriction")) brakingFriction_ = f;
}
void CharacterMovement::setJumpImpulse(float v) {
  if (settable(v, *this, "setJumpImpulse")) jumpImpulse_ = v;
}
void CharacterMovement::setStepHeight(float h) {
  // Kept under the crouched height, the same rule validate() applies: with a crouched height of
  // 1.0, a request for 1.5 stores 0.9.
  if (settable(h, *this, "setStepHeight")) stepHeight_ = std::min(h, 0.9f * crouchedHeight_);
}
void CharacterMovement::setWalkableSlope(float deg) {
  // At 90 degrees the cosine in walkableNormal() would be 0 and a vertical wall would pass as
  // ground, hence the cap.
  if (settable(deg, *this, "setWalkableSlope")) walkableSlope_ = std::min(deg, 89.f);
}

void CharacterMovement::setCapsule(float radius, float height, float crouchedHeight) {
  if (!std::isfinite(radius) || !std::isfinite(height) || !std::isfinite(crouchedHeight) || radius <= 0.f) {
    log::warning("CharacterMovement.setCapsule on '{0}' ignored a bad size", gameObject().path());
    return;
  }
  radius_ = radius;
  // A capsule cannot be lower than two radii, where it becomes a sphere. Radius 0.4 with heights
  // 0.5 and 0.6 gives 0.8 for both, and the step height is then held to 0.72.
  height_ = std::max(height, 2.f * radius);
  crouchedHeight_ = std::clamp(crouchedHeight, 2.f * radius, height_);
  stepHeight_ = std::min(stepHeight_, 0.9f * crouchedHeight_);
  applyCapsule();
}

void CharacterMovement::setEyeHeights(float standing, float crouched) {
  // Both values are checked before either is stored, so a bad second one leaves the pair as it
  // was.
  if (!settable(standing, *this, "setEyeHeights") || !settable(crouched, *this, "setEyeHeights")) return;
  eyeHeight_ = standing;
  crouchedEyeHeight_ = crouched;
}

void CharacterMovement::setCanEverSprint(bool b) {
  canEverSprint_ = b;
  updateSprint();
}

void CharacterMovement::setLook(LookBase* l) {
  look_ = Ref<LookBase>(l);
  if (l && !l->pitchTarget()) l->setPitchTarget(eyePivot_.get());
}

void CharacterMovement::setInputActions(InputActionAsset* a) {
  inputActions_ = AssetRef<InputActionAsset>(a);
  if (isLive()) enableActions();
}

void CharacterMovement::setMovementMode(Mode m) {
  if (m == mode_) return;
  mode_ = m;
  // step() skips the simulation in this mode, so speed, ground and jump state are dropped here;
  // otherwise they would come back stale when another mode is set.
  if (m == Mode::None) {
    velocity_ = vec3(0.f);
    clearGround();
    jumping_ = false;
  }
  updateSprint();
}

void CharacterMovement::setVelocity(vec3 v) {
  if (!isFinite(v)) {
    log::warning("CharacterMovement.setVelocity on '{0}' ignored a non-finite value", gameObject().path());
    return;
  }
  velocity_ = v;
}

float CharacterMovement::speed() const { return glm::length(velocity_); }

vec3 CharacterMovement::eyeForward() const {
  if (Transform* p = eyePivot_.get()) return p->forward();
  return transform().forward();
}

InputAction* CharacterMovement::action(std::string_view name) const {
  InputActionAsset* a = inputActions_.get();
  return a ? a->find(name) : nullptr;
}

vec2 CharacterMovement::mouseLookInput() const {
  InputAction* a = action("Mouse Look");
  return a ? a->readValue<vec2>() : vec2(0.f);
}

vec2 CharacterMovement::controllerLookInput() const {
  InputAction* a = action("Controller Look");
  return a ? a->readValue<vec2>() : vec2(0.f);
}

// ---- requests ----

// A held sprint only sprints while the character stands and is asked to move: standing still or crouched
// it would spend stamina (and hold back shots) for no speed. It resumes by itself once both hold again.
void CharacterMovement::updateSprint() {
  const vec2 input = movementInput();
  const bool moving = isFinite(input) && glm::dot(input, input) > 0.f;
  // sprintRequested_ is the wish and sprinting_ the outcome. The wish survives a crouch or a stop,
  // which is what lets the sprint resume.
  const bool should = sprintRequested_ && canEverSprint_ && mode_ != Mode::None && !crouching_ && moving;
  // Only a change gets past this line, so sprintStopped is raised once when a sprint ends and not
  // on each step without one.
  if (should == sprinting_) return;
  sprinting_ = should;
  if (!should) {
    onSprintStopped();
    sprintStopped.raise();
  }
}

void CharacterMovement::sprint() {
  sprintRequested_ = true;
  updateSprint();
}

void CharacterMovement::stopSprinting() {
  sprintRequested_ = false;
  updateSprint();
}

void CharacterMovement::crouch() {
  // Stored even when already crouched: if a stand-up is still waiting for headroom, a new request
  // cancels it, since step() only retries while this flag is off.
  crouchRequested_ = true;
  if (crouching_ || !canEverCrouch_ || mode_ == Mode::None) return;
  crouching_ = true;
  applyCapsule();
  onCrouchStarted();   // still sprinting here: a sprint into a crouch may start a slide
  crouchStarted.raise();
  updateSprint();
}

void CharacterMovement::stopCrouching() {
  crouchRequested_ = false;
  // Under a low ceiling the character stays crouched, and step() tries again until there is room.
  if (crouching_) tryStandUp();
}

bool CharacterMovement::tryStandUp() {
  if (!hasHeadroom()) return false;
  // The flag and the capsule change before the callbacks, so listeners find the character already
  // standing.
  crouching_ = false;
  applyCapsule();
  onCrouchEnded();
  crouchEnded.raise();
  updateSprint();
  return true;
}

bool CharacterMovement::hasHeadroom() const {
  const float extra = height_ - crouchedHeight_;
  if (extra <= 0.f) return true;
  // Sweeps the current capsule up by the height it would gain: going from 1.0 to 1.8 needs 0.8
  // plus the 0.01 skin. tryStandUp() therefore asks before it clears crouching_.
  return !sweep(transform().position(), kUp * (extra + kSkin)).hit;
}

void CharacterMovement::jump() {
  // The queued flag keeps a tap that is released before the next fixed step. The held flag lets a
  // button kept down jump as soon as it becomes possible, and jumpConsumed_ limits that to one
  // jump until the button is released.
  jumpHeld_ = true;
  jumpQueued_ = true;
}

void CharacterMovement::stopJumping() {
  jumpHeld_ = false;
  jumpConsumed_ = false;
}

bool CharacterMovement::canJumpNow() const {
  return canEverJump_ && mode_ == Mode::Walking && grounded_ && !crouching_;
}

void CharacterMovement::launch(vec3 v, bool overrideVertical, bool overrideLateral) {
  if (!isFinite(v)) {
    log::warning("CharacterMovement.launch on '{0}' ignored a non-finite value", gameObject().path());
    return;
  }
  // Launches made between two steps add up, and an override asked for by one of them applies to
  // the whole sum.
  pendingLaunch_ += v;
  launchOverridesVertical_ |= overrideVertical;
  launchOverridesLateral_ |= overrideLateral;
  launchPending_ = true;
}

void CharacterMovement::addForce(vec3 a) {
  if (!isFinite(a)) {
    log::warning("CharacterMovement.addForce on '{0}' ignored a non-finite value", gameObject().path());
    return;
  }
  // Applied as an acceleration, without mass, over the next simulated step only and then cleared;
  // a lasting push has to be added again for each step.
  pendingAcceleration_ += a;
}

void CharacterMovement::move(vec3 displacement) {
  if (!isFinite(displacement)) return;
  vec3 feet = transform().position();
  // slide() takes the speed into each surface out of velocity_. Restoring it keeps this
  // displacement from braking the character's own motion.
  const vec3 saved = velocity_;
  feet = slide(feet, displacement, mode_ == Mode::Walking, nullptr);
  velocity_ = saved;
  transform().setPosition(feet);
}

void CharacterMovement::teleport(vec3 position, std::optional<quat> rotation, bool /*interpolate*/, bool updateGround) {
  if (!isFinite(position) || (rotation && !isFinite(*rotation))) {
    log::warning("CharacterMovement.teleport on '{0}' ignored a non-finite pose", gameObject().path());
    return;
  }
  transform().setPosition(position);
  if (rotation) transform().setRotation(*rotation);
  if (updateGround && mode_ != Mode::None) {
    // Looks for ground no further down than one step height; beyond that the character is left
    // falling at the given position.
    Sweep down = sweep(position, -kUp * (stepHeight_ + kSkin));
    if (down.hit && walkableGround(down, position)) {
      // The capsule's bottom starts kSkin above the feet, so that much is taken off the distance.
      // Flat ground 0.25 below the feet is hit after 0.26, and the feet drop by 0.25. The max()
      // keeps a very close hit from raising them.
      transform().setPosition(position - kUp * std::max(0.f, down.distance - kSkin));
      setGround(down, true);
      mode_ = Mode::Walking;
      velocity_.y = 0.f;
    } else {
      // Ground that is too steep is still recorded as touched, but not as ground to stand on.
      if (down.hit) setGround(down, false);
      else clearGround();
      mode_ = Mode::Falling;
    }
  }
}

void CharacterMovement::addYawInput(float deg) {
  if (!std::isfinite(deg) || deg == 0.f) return;
  if (LookBase* l = look_.get()) {
    l->addYaw(deg);
    return;
  }
  // Multiplying on the left turns the object about the world's up axis, even when the body itself
  // is tilted.
  transform().setRotation(angleAxisDeg(deg, kUp) * transform().rotation());
}

void CharacterMovement::addEyePitchInput(float deg) {
  if (!std::isfinite(deg) || deg == 0.f) return;
  if (LookBase* l = look_.get()) {
    l->addPitch(deg);
    return;
  }
  // The pitch is kept as an angle and the pivot's rotation rebuilt from it, so the limit of 85
  // degrees holds however many small inputs are added.
  ownPitch_ = std::clamp(ownPitch_ + deg, -85.f, 85.f);
  if (Transform* p = eyePivot_.get()) p->setLocalRotation(angleAxisDeg(-ownPitch_, vec3(1, 0, 0)));
}

// ---- hooks ----

void CharacterMovement::handleInput() {
  if (InputAction* a = action("Sprint")) {
    if (a->wasPressedThisFrame()) sprint();
    // A release and a new press can fall in the same frame; the isPressed() test keeps the new
    // hold from being cancelled by the old release.
    if (a->wasReleasedThisFrame() && !a->isPressed()) stopSprinting();
  }
  if (InputAction* a = action("Crouch")) {
    if (a->wasPressedThisFrame()) crouch();
    if (a->wasReleasedThisFrame() && !a->isPressed()) stopCrouching();
  }
  if (InputAction* a = action("Jump")) {
    if (a->wasPressedThisFrame()) jump();
    if (a->wasReleasedThisFrame() && !a->isPressed()) stopJumping();
  }
  LookBase* l = look_.get();
  if (l) {
    if (InputAction* a = action("Cursor Lock"); a && a->wasPressedThisFrame()) l->setCursorLocked(true);
    if (InputAction* a = action("Cursor Unlock"); a && a->wasPressedThisFrame()) l->setCursorLocked(false);
  }
  // Pointer look while the cursor is locked; the stick only when the pointer is still.
  const vec2 mouse = mouseLookInput();
  if (mouse != vec2(0.f)) {
    // Pointer movement with an unlocked cursor is dropped, and the stick is not read in that frame
    // either.
    if (input::cursorLock() == CursorLock::Locked) {
      addYawInput(mouse.x * (l ? l->mouseHorizontalSensitivity() : 1.f));
      addEyePitchInput(mouse.y * (l ? l->mouseVerticalSensitivity() : 1.f));
    }
  } else {
    const vec2 stick = controllerLookInput();
    if (stick != vec2(0.f)) {
      // Pointer input is a distance already covered this frame, while the stick is a deflection
      // held over time, so only the stick is scaled by dt. At a rate of 120, full deflection turns
      // 2 degrees in a 1/60 s frame, before sensitivity.
      const float k = rotationRate_ * time::dt();
      addYawInput(stick.x * (l ? l->controllerHorizontalSensitivity() : 1.f) * k);
      addEyePitchInput(stick.y * (l ? l->controllerVerticalSensitivity() : 1.f) * k);
    }
  }
}

vec2 CharacterMovement::movementInput() const {
  InputAction* a = action("Movement");
  return a ? a->readValue<vec2>() : vec2(0.f);
}

vec3 CharacterMovement::desiredVelocity() const { return movementDirection_ * maxSpeed(); }

float CharacterMovement::maxSpeed() const {
  // Crouching is tested first because crouch() leaves sprinting_ set while its callbacks run; the
  // crouched speed already applies there.
  if (crouching_) return maxWalkSpeedCrouched();
  if (sprinting_) return maxSprintSpeed_;
  return maxWalkSpeed_;
}

float CharacterMovement::maxBrakingDeceleration() const {
  return mode_ == Mode::Falling ? brakingDecelerationFalling_ : brakingDecelerationWalking_;
}

void CharacterMovement::updateEyeHeight(float dt) {
  Transform* p = eyePivot_.get();
  if (!p) return;
  // The capsule changes height at once, but the eye follows at eyeHeightSpeed_: at 4 units per
  // second, a frame of 0.05 s moves it 0.2. Its local x and z are left alone.
  const float target = crouching_ ? crouchedEyeHeight_ : eyeHeight_;
  const vec3 local = p->localPosition();
  const vec3 goal(local.x, target, local.z);
  if (local != goal) p->setLocalPosition(moveTowards(local, goal, eyeHeightSpeed_ * std::max(dt, 0.f)));
}

// ---- geometry ----

void CharacterMovement::applyCapsule() {
  CapsuleCollider* c = capsule_.get();
  if (!c) return;
  const float h = currentHeight();
  // Raised by kSkin so that the feet can rest on the ground without the capsule touching it: at
  // height 1.8 the centre sits 0.91 above the feet. sweep() builds its capsule with the same
  // offset, and the two must agree.
  c->set(radius_, h, vec3(0.f, kSkin + 0.5f * h, 0.f));
}

QueryFilter CharacterMovement::sweepFilter() const {
  QueryFilter f;
  f.mask = physics::collisionMask(gameObject().layer());
  f.hitTriggers = false;
  // Skips everything under the character's root object, so colliders on its parents, siblings and
  // children do not block it. Triggers and dynamic bodies do not stop a sweep either.
  f.ignoreRoot = &transform().root().gameObject();
  f.ignore = capsule_.get();
  f.hitDynamic = false;
  f.skipDeparting = true;
  return f;
}

CharacterMovement::Sweep CharacterMovement::sweep(vec3 feet, vec3 delta) const {
  Sweep s;
  const float len = glm::length(delta);
  // Too short to give a direction, and dividing by it would blow up; reported as no hit.
  if (len < 1e-6f) return s;
  const float h = currentHeight();
  const vec3 centre = feet + kUp * (kSkin + 0.5f * h);
  // The cast wants the centres of the two end spheres. With height 1.8 and radius 0.4 they lie 0.5
  // above and below the middle; at two radii they coincide.
  const float half = std::max(0.f, 0.5f * h - radius_);
  auto hit = physics::capsuleCast(centre - kUp * half, centre + kUp * half, radius_, delta / len, len, sweepFilter());
  if (!hit) return s;
  s.hit = true;
  s.distance = hit->distance;
  s.normal = hit->normal;
  s.point = hit->point;
  s.collider = hit->collider;
  return s;
}

bool CharacterMovement::walkableNormal(vec3 n) const {
  // The y of a unit normal is the cosine of the slope angle: with a limit of 45 degrees it must
  // reach about 0.707. The small tolerance keeps a slope right at the limit from flickering
  // between the two answers.
  return n.y >= std::cos(glm::radians(walkableSlope_)) - 1e-4f;
}

bool CharacterMovement::walkableGround(Sweep& hit, vec3 feet) const {
  // May overwrite hit.normal with that of the surface found by a ray, so that setGround() stores
  // the real floor rather than the slant of an edge.
  if (walkableNormal(hit.normal)) return true;
  // The rounded bottom on a step's edge reports a slanted normal; the surface just beside the contact
  // tells whether it is the top of a step or a real slope.
  vec3 toAxis = horizontal(feet - hit.point);
  toAxis = normalizeOrZero(toAxis);
  QueryFilter f = sweepFilter();
  f.skipDeparting = false;
  // One ray starts 0.02 towards the capsule's axis and the other 0.02 away from it, both 0.05
  // above the contact and reaching 0.05 below it. For a contact straight below the axis the offset
  // is zero and both rays test the same spot.
  for (float side : {1.f, -1.f}) {
    const vec3 from = hit.point + kUp * 0.05f + toAxis * (0.02f * side);
    auto ray = physics::raycast(from, -kUp, 0.1f, f);
    if (ray && walkableNormal(ray->normal)) {
      hit.normal = ray->normal;
      return true;
    }
  }
  return false;
}

void CharacterMovement::setGround(const Sweep& s, bool walkable) {
  // onGround_ means that something is underfoot, grounded_ that it can be walked on; on a steep
  // slope only the first is true.
  onGround_ = true;
  grounded_ = walkable;
  groundNormal_ = s.normal;
  groundPoint_ = s.point;
  groundCollider_ = Ref<Collider>(s.collider);
}

void CharacterMovement::clearGround() {
  // groundNormal_ and groundPoint_ keep their last values, so they mean something only while
  // onGround_ is set.
  onGround_ = false;
  grounded_ = false;
  groundCollider_.reset();
}

vec3 CharacterMovement::computeMovementDirection(vec2 input) const {
  if (!isFinite(input)) return vec3(0.f);
  // Only input longer than 1 is shortened, so (1, 1) is no faster than (0, 1), while a half-tilted
  // stick still asks for half the speed.
  if (glm::length(input) > 1.f) input = glm::normalize(input);
  // Flattened and normalised again, so a tilted body does not slow the character or steer it into
  // the ground.
  const vec3 fwd = normalizeOrZero(horizontal(transform().forward()));
  const vec3 right = normalizeOrZero(horizontal(transform().right()));
  return right * input.x + fwd * input.y;
}

void CharacterMovement::resolvePenetration(vec3& feet) {
  CapsuleCollider* c = capsule_.get();
  if (!c) return;
  QueryFilter f = sweepFilter();
  f.skipDeparting = false;
  std::vector<ContactPoint> found;
  // Leaving one surface can press the capsule into another, so this is repeated up to three times.
  for (int iter = 0; iter < 3; ++iter) {
    // The contact query takes the collider itself, so the trial position has to be on the
    // transform before it runs.
    transform().setPosition(feet);
    if (physics::contacts(*c, found, f) == 0) return;
    vec3 push(0.f);
    for (const ContactPoint& p : found) {
      // Subtracts what the push so far already gives along this normal. Two contacts on the same
      // floor, each 0.1 deep, push 0.1 in total and not 0.2.
      const float depth = -p.separation - glm::dot(push, p.normal);
      if (depth > 1e-3f) push += p.normal * depth;
    }
    if (glm::length(push) < 1e-4f) return;
    // Goes half a skin past the surface, so the next query does not find the capsule exactly on
    // it.
    feet += push + normalizeOrZero(push) * kSkin * 0.5f;
  }
  transform().setPosition(feet);
}

// ---- simulation ----

void CharacterMovement::calcLateralVelocity(float dt, float friction, bool falling) {
  vec3 lateral = horizontal(velocity_);
  vec3 desired = horizontal(desiredVelocity());
  const float maxSpd = std::max(0.f, maxSpeed());
  float desiredSpeed = std::min(glm::length(desired), maxSpd);
  const vec3 accelDir = normalizeOrZero(desired);
  const bool hasInput = accelDir != vec3(0.f) && desiredSpeed > 0.f;
  const float speedNow = glm::length(lateral);
  // Being faster than requested also counts as braking, for example after a sprint ends or a
  // launch.
  if (!hasInput || speedNow > desiredSpeed + 1e-3f) {
    // Brake: to rest without input, down to the requested speed with it.
    const float fr = useSeparateBrakingFriction_ ? brakingFriction_ : friction;
    const float decel = std::max(0.f, maxBrakingDeceleration());
    const float floorSpeed = hasInput ? desiredSpeed : 0.f;
    float s = speedNow;
    float left = dt;
    while (left > 0.f && s > floorSpeed) {
      // Braking depends on the current speed, so a long step is cut into slices of at most 1/30 s
      // to stay accurate. With friction 8, deceleration 20 and speed 6, a step of 0.02 s takes off
      // (48 + 20) * 0.02 = 1.36.
      const float h = std::min(left, 1.f / 30.f);
      s -= (fr * s + decel) * h;
      left -= h;
    }
    // The last slice can overshoot, even below zero, which would reverse the motion; the result
    // stops at the target speed.
    s = std::max(s, floorSpeed);
    if (!hasInput && s < 0.01f) s = 0.f;
    lateral = speedNow > 1e-6f ? lateral * (s / speedNow) : vec3(0.f);
  }
  if (hasInput) {
    // Friction turns the velocity towards the input; acceleration then adds up to the requested speed.
    const float sp = glm::length(lateral);
    // With friction 8 and a step of 0.02 s, 16 percent of the sideways difference goes per step.
    // The min() stops a long step from turning past the input direction.
    lateral -= (lateral - accelDir * sp) * std::min(dt * friction, 1.f);
    const float accel = maxAcceleration() * (falling ? airControl_ : 1.f);
    lateral += accelDir * accel * dt;
    // Acceleration may not go beyond the requested speed, but a character that is still faster
    // after braking is not cut down to it: requested 5 and moving at 7, the cap is 7.
    const float cap = std::max(desiredSpeed, sp);
    const float len = glm::length(lateral);
    if (len > cap && len > 1e-6f) lateral *= cap / len;
  }
  velocity_.x = lateral.x;
  velocity_.z = lateral.z;
}

void CharacterMovement::raiseHits(const std::vector<MoveHit>& hits) {
  // For hits collected by a trial slide: simulateWalking() may try two paths and reports only
  // those of the path it keeps.
  for (const MoveHit& h : hits) {
    onMovementHit(h);
    movementHit.raise(h);
  }
}

vec3 CharacterMovement::slide(vec3 feet, vec3 delta, bool walking, Sweep* landing, Sweep* blocked,
                              std::vector<MoveHit>* hits) {
  // Moves the feet along delta, following the surfaces it meets, and returns where they end;
  // distance left after kMaxSlides passes is dropped. velocity_ loses its part into each surface
  // slid along. If given, landing receives the walkable surface that stops a falling move, blocked
  // the first hit too steep to walk on, and hits collects the hits instead of raising them at
  // once.
  vec3 remaining = delta;
  vec3 firstNormal(0.f);
  for (int i = 0; i < kMaxSlides; ++i) {
    const float len = glm::length(remaining);
    if (len < 1e-5f) break;
    const vec3 dir = remaining / len;
    Sweep hit = sweep(feet, remaining);
    if (!hit.hit) {
      feet += remaining;
      break;
    }
    // Stop short so the gap along the normal stays about kSkin.
    const float facing = std::max(-glm::dot(dir, hit.normal), 0.05f);
    // Backing off by kSkin / facing along the path leaves a gap of kSkin across it: at a facing of
    // 0.5 that is 0.02. The lower limit of 0.05 keeps the retreat to 0.2 at grazing angles.
    const float travel = std::max(0.f, hit.distance - kSkin / facing);
    feet += dir * travel;
    const bool walkable = walkableNormal(hit.normal);
    const MoveHit mh{hit.point, hit.normal, hit.collider, walkable, velocity_};
    if (hits) {
      hits->push_back(mh);
    } else {
      onMovementHit(mh);
      movementHit.raise(mh);
    }
    if (!walkable && blocked && !blocked->hit) *blocked = hit;
    // Only a downward move can land. It returns before velocity_ is touched and drops the
    // remaining distance; land() sets the vertical speed.
    if (!walking && walkable && dir.y < 0.f && landing) {
      *landing = hit;
      return feet;
    }
    vec3 n = hit.normal;
    if (walking && !walkable) {
      // Too steep to walk on: a wall, which never lifts the character.
      const vec3 flat = normalizeOrZero(horizontal(n));
      // A normal pointing straight up or down, as under a flat ceiling, has no horizontal part and
      // is used unchanged.
      if (flat != vec3(0.f)) n = flat;
    }
    vec3 rest = dir * (len - travel);
    if (walking && walkable && n.y > 1e-3f) {
      // Up a walkable slope: the same ground distance, raised along the slope; the speed is kept.
      rest.y = -(n.x * rest.x + n.z * rest.z) / n.y;
      // The new y makes the move lie in the slope's plane. With the normal (-0.707, 0.707, 0), a
      // rest of 1 along x gets y = 1, so it climbs 45 degrees without losing ground distance.
      remaining = rest;
      if (i == 0) firstNormal = n;
      continue;
    }
    rest -= n * glm::dot(rest, n);
    // Sliding off the second surface would lead back into the first, and the passes would bounce
    // between the two.
    if (i > 0 && glm::dot(rest, firstNormal) < 0.f) {
      // Into a crease between two surfaces: go along their line, or stop.
      const vec3 crease = normalizeOrZero(glm::cross(firstNormal, n));
      rest = crease * glm::dot(rest, crease);
    }
    const float into = glm::dot(velocity_, n);
    // Removes only speed going into the surface; speed leading away from it stays.
    if (into < 0.f) velocity_ -= n * into;
    if (i == 0) firstNormal = n;
    remaining = rest;
  }
  return feet;
}

void CharacterMovement::simulateWalking(float dt, vec3& feet) {
  // The ground snap below handles height, so vertical speed plays no part in walking.
  velocity_.y = 0.f;
  calcLateralVelocity(dt, groundFriction_, false);
  const vec3 start = feet;
  const vec3 startVelocity = velocity_;
  const vec3 delta = velocity_ * dt;
  // Steps are measured from the ground the character stands on (its contact, not its feet: a capsule
  // resting on an edge has its feet below the edge).
  const float baseY = onGround_ ? std::max(groundPoint_.y, start.y) : start.y;
  auto groundWithinStep = [&](Sweep& s, vec3 at) {
    return s.point.y <= baseY + stepHeight_ + 1e-3f && walkableGround(s, at);
  };

  std::vector<MoveHit> flatHits;
  Sweep blocked;
  vec3 flat = slide(start, delta, true, nullptr, &blocked, &flatHits);
  velocity_.y = 0.f;
  // Kept because the second try starts again from startVelocity; if that try is rejected, this
  // result is put back.
  const vec3 flatVelocity = velocity_;

  if (blocked.hit && stepHeight_ > 0.f && blocked.point.y <= baseY + stepHeight_ + 1e-3f) {
    // Blocked low down: try up by the step height (as far as the ceiling allows), across, then down.
    velocity_ = startVelocity;
    float upDist = stepHeight_;
    // Under a low ceiling the rise is shortened instead of given up, as a smaller rise may still
    // clear the obstacle.
    Sweep up = sweep(start, kUp * stepHeight_);
    if (up.hit) upDist = std::max(0.f, up.distance - kSkin);
    std::vector<MoveHit> stepHits;
    const vec3 moved = slide(start + kUp * upDist, delta, true, nullptr, nullptr, &stepHits);
    velocity_.y = 0.f;
    // Reaches down past the rise by another step height, so the far side of an obstacle may lie
    // lower than the near one.
    Sweep down = sweep(moved, -kUp * (upDist + stepHeight_ + kSkin));
    const float progress = glm::length(horizontal(moved - start));
    const float flatProgress = glm::length(horizontal(flat - start));
    // The raised path is taken only if it got further than the flat one and ends on walkable
    // ground no more than a step above the start. Otherwise a plain wall would lift the character
    // for nothing.
    if (down.hit && progress > flatProgress + 1e-4f && groundWithinStep(down, moved)) {
      feet = moved - kUp * std::max(0.f, down.distance - kSkin);
      raiseHits(stepHits);
      setGround(down, true);
      return;
    }
    velocity_ = flatVelocity;
  }
  raiseHits(flatHits);

  // Stick to the ground up to a step below.
  Sweep snap = sweep(flat, -kUp * (stepHeight_ + kSkin));
  // Walking has no gravity, so without this snap the character would leave the ground at each
  // stair or downward slope.
  if (snap.hit) {
    feet = flat - kUp * std::max(0.f, snap.distance - kSkin);
    const bool walkable = walkableGround(snap, feet);
    setGround(snap, walkable);
    // The feet stay at the slope, but from the next step on gravity pulls the character down it.
    if (!walkable) mode_ = Mode::Falling;
    return;
  }
  // Nothing underfoot within reach: off a ledge.
  feet = flat;
  clearGround();
  mode_ = Mode::Falling;
}

// All state is settled before the callbacks, so a listener already sees a walking character.
// jumpConsumed_ is left alone: a button held since take-off does not cause another jump.
void CharacterMovement::land(const Sweep& s) {
  setGround(s, true);
  mode_ = Mode::Walking;
  velocity_.y = 0.f;
  jumping_ = false;
  onLanded();
  landed.raise();
}

void CharacterMovement::simulateFalling(float dt, vec3& feet) {
  calcLateralVelocity(dt, fallingLateralFriction_, true);
  // Gravity goes in before the move, so this step already falls with the new speed. The limit
  // below acts on downward speed only.
  velocity_ += gravity() * dt;
  if (velocity_.y < -maxFallSpeed_) velocity_.y = -maxFallSpeed_;
  Sweep landing;
  feet = slide(feet, velocity_ * dt, false, &landing);
  if (landing.hit) {
    land(landing);
    return;
  }
  // Catches ground the slide stopped just short of, and step edges whose slanted normal slide()
  // does not accept as a landing.
  Sweep probe = sweep(feet, -kUp * (kSkin + kLandingProbe));
  if (probe.hit) {
    const bool walkable = walkableGround(probe, feet);
    // Right after take-off the floor may still be in reach of the probe; without the speed test
    // the jump would end there.
    if (walkable && velocity_.y <= 0.f) {
      feet -= kUp * std::max(0.f, probe.distance - kSkin);
      land(probe);
      return;
    }
    setGround(probe, false);
    grounded_ = false;
  } else {
    clearGround();
  }
}

void CharacterMovement::doJump() {
  // Raises the vertical speed to the impulse instead of adding to it: with an impulse of 5, a rise
  // of 2 becomes 5 and one of 7 stays 7.
  if (velocity_.y < jumpImpulse_) velocity_.y = jumpImpulse_;
  mode_ = Mode::Falling;
  jumping_ = true;
  jumpConsumed_ = true;
  clearGround();
  onJumped();
  jumped.raise();
}

void CharacterMovement::step(float dt) {
  if (mode_ != Mode::None && dt > 0.f) {
    // Nothing but this character moves during its step, and its sweeps ignore its own capsule.
    physics::SyncBatch batch;
    vec3 feet = transform().position();
    // Comes first, so that the sweeps and the headroom test below start from a position pushed out
    // of overlaps.
    resolvePenetration(feet);
    if (crouching_ && !crouchRequested_) tryStandUp();
    // Holds the grounded state as the previous step left it, before launches and jumps change it.
    wasGrounded_ = grounded_;
    movementDirection_ = computeMovementDirection(movementInput());
    updateSprint();

    if (launchPending_) {
      const vec3 l = pendingLaunch_;
      if (launchOverridesLateral_) {
        velocity_.x = l.x;
        velocity_.z = l.z;
      } else {
        velocity_.x += l.x;
        velocity_.z += l.z;
      }
      // Without an override the launch adds to the current speed: falling at 3 and launched up by
      // 5 gives 2, with the override 5.
      velocity_.y = launchOverridesVertical_ ? l.y : velocity_.y + l.y;
      pendingLaunch_ = vec3(0.f);
      launchPending_ = launchOverridesVertical_ = launchOverridesLateral_ = false;
    }
    velocity_ += pendingAcceleration_ * dt;
    pendingAcceleration_ = vec3(0.f);
    if (mode_ == Mode::Walking && velocity_.y > kLeaveGroundSpeed) {
      mode_ = Mode::Falling;
      clearGround();
    }
    const bool wantsJump = jumpQueued_ || (jumpHeld_ && !jumpConsumed_);
    // A tap made while no jump is possible is forgotten here, whereas a held button keeps asking
    // in later steps.
    jumpQueued_ = false;
    if (wantsJump && canJumpNow()) doJump();

    // Runs in the first simulated step only, whether or not ground is found; from then on touching
    // down goes through land() and its event.
    if (!settled_) {
      // Placed on the ground (a spawn): stand on it without a landing.
      settled_ = true;
      if (mode_ == Mode::Falling && velocity_.y <= 0.f) {
        Sweep down = sweep(feet, -kUp * (kSkin + kLandingProbe));
        if (down.hit && walkableGround(down, feet)) {
          feet -= kUp * std::max(0.f, down.distance - kSkin);
          setGround(down, true);
          mode_ = Mode::Walking;
          velocity_.y = 0.f;
        }
      }
    }
    if (mode_ == Mode::Walking) simulateWalking(dt, feet);
    else simulateFalling(dt, feet);
    // The bad position is never written, so the character stays where resolvePenetration() put it,
    // with its speed cleared for the next step.
    if (!isFinite(feet)) {
      log::warnOnce("movement-nonfinite:" + std::to_string(id()), "CharacterMovement on '{0}': the motion became non-finite; stopped",
                    gameObject().path());
      velocity_ = vec3(0.f);
    } else {
      transform().setPosition(feet);
    }
  }
  // Also reached in mode None or with a zero dt, when nothing was simulated.
  afterSimulationStep();
}

}  // namespace eng
