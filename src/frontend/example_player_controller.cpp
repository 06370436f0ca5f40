#include "frontend/example_player_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/movement/character_movement.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"

namespace holdout {

namespace classicaxes {
float horizontal() { return eng::input::controlValue("<Keyboard>/d") - eng::input::controlValue("<Keyboard>/a"); }
float vertical() { return eng::input::controlValue("<Keyboard>/w") - eng::input::controlValue("<Keyboard>/s"); }
float mouseX() { return eng::input::controlValue2("<Mouse>/delta").x / ExamplePlayerController::kMousePixelsPerUnit; }
float mouseY() { return eng::input::controlValue2("<Mouse>/delta").y / ExamplePlayerController::kMousePixelsPerUnit; }
}  // namespace classicaxes

void ExamplePlayerController::describe(eng::Fields<ExamplePlayerController>& f) {
  f.field("controller", &ExamplePlayerController::controller);
  f.field("speed", &ExamplePlayerController::speed).min(0);
  f.field("runSpeed", &ExamplePlayerController::runSpeed).min(0);
  f.field("crouchSpeed", &ExamplePlayerController::crouchSpeed).min(0);
  f.field("gravity", &ExamplePlayerController::gravity);
  f.field("jumpHeight", &ExamplePlayerController::jumpHeight).min(0);
  f.field("playerCamera", &ExamplePlayerController::playerCamera);
  f.field("crouchHeight", &ExamplePlayerController::crouchHeight).min(0);
  f.field("mouseSensitivity", &ExamplePlayerController::mouseSensitivity);
}

void ExamplePlayerController::start() {
  if (!controller) controller = eng::Ref<eng::CharacterMovement>(gameObject().getComponent<eng::CharacterMovement>());
  if (eng::CharacterMovement* c = controller.get()) {
    standingHeight_ = c->height();
    // Only move() moves it: no gravity or input of its own.
    c->setMovementMode(eng::CharacterMovement::Mode::None);
  } else {
    eng::log::warning("ExamplePlayerController on '{0}' has no CharacterMovement; it will only look around",
                      gameObject().path());
  }
  if (eng::Camera* cam = playerCamera.get()) {
    const float x = cam->transform().localEulerAngles().x;   // [0, 360)
    cameraPitch_ = std::clamp(x > 180.f ? x - 360.f : x, -90.f, 90.f);
  }
  eng::input::setCursor(eng::CursorLock::Locked, false);
}

void ExamplePlayerController::update() {
  const float dt = eng::time::dt();
  if (!(dt > 0.f)) return;
  eng::Transform& t = transform();
  eng::CharacterMovement* c = controller.get();

  eng::vec3 move = t.right() * classicaxes::horizontal() + t.forward() * classicaxes::vertical();
  if (glm::length(move) > 1.f) move = glm::normalize(move);
  const bool running = eng::input::controlValue("<Keyboard>/leftShift") > 0.5f;
  const float s = running ? runSpeed : (isCrouched_ ? crouchSpeed : speed);
  if (c) c->move(move * s * dt);

  // The transform is the feet: look just below them.
  const bool grounded = eng::physics::raycast(t.position() + t.up() * 0.1f, -t.up(), 0.2f).has_value();
  // On the ground the fall starts again from a small downward speed, which keeps the body pressed to the
  // floor; otherwise a walk off a ledge would drop at the speed gathered while standing.
  if (grounded && velocity_.y < 0) velocity_.y = kGroundedSpeed;
  const bool jumpDown = eng::input::controlValue("<Keyboard>/space") > 0.5f;
  if (jumpDown && !jumpWasDown_ && grounded) velocity_.y = std::sqrt(jumpHeight * -2.f * gravity);
  jumpWasDown_ = jumpDown;

  const bool crouchDown = eng::input::controlValue("<Keyboard>/leftCtrl") > 0.5f;
  if (crouchDown && !crouchWasDown_) {
    isCrouched_ = !isCrouched_;
    eng::vec3 scale = t.localScale();
    scale.y *= isCrouched_ ? 0.5f : 2.f;
    t.setLocalScale(scale);
  }
  crouchWasDown_ = crouchDown;

  velocity_.y += gravity * dt;
  if (c) c->move(velocity_ * dt);

  // Mouse deltas are already a distance per frame: scaling them by the frame time would make the turn
  // depend on the frame rate.
  cameraPitch_ = std::clamp(cameraPitch_ - classicaxes::mouseY() * mouseSensitivity, -90.f, 90.f);
  if (eng::Camera* cam = playerCamera.get()) cam->transform().setLocalEulerAngles({cameraPitch_, 0.f, 0.f});
  t.rotate(eng::vec3(0.f, 1.f, 0.f), classicaxes::mouseX() * mouseSensitivity);
}

}  // namespace holdout
