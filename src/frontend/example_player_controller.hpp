#pragma once
// A plain keyboard-and-mouse walker for test scenes, independent of the game's player: WASD moves, left
// Shift runs, left Ctrl toggles a crouch, Space jumps when something is just below the feet, and the mouse
// turns the body and pitches the camera. It drives a CharacterMovement only through move(), with the
// movement's own simulation switched off.
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class Camera;
class CharacterMovement;
}  // namespace eng

namespace holdout {

class ExamplePlayerController : public eng::Component {
 public:
  eng::Ref<eng::CharacterMovement> controller;   // on this object when not set
  float speed = 5;
  float runSpeed = 10;
  float crouchSpeed = 2.5f;
  float gravity = -9.81f;
  float jumpHeight = 1;
  eng::Ref<eng::Camera> playerCamera;
  float crouchHeight = 0.5f;   // kept for data; the crouch halves the object's scale instead
  float mouseSensitivity = 100;   // degrees per unit of the mouse axes (a frame's delta)

  // Mouse pixels per unit of the "Mouse X" / "Mouse Y" axes.
  static constexpr float kMousePixelsPerUnit = 10.f;
  // The vertical speed on the ground: a small push down, so the body stays on the floor.
  static constexpr float kGroundedSpeed = -2.f;

  float cameraPitch() const { return cameraPitch_; }
  bool isCrouched() const { return isCrouched_; }
  float verticalVelocity() const { return velocity_.y; }

  static void describe(eng::Fields<ExamplePlayerController>& f);
  void start() override;
  void update() override;

 private:
  float standingHeight_ = 0;
  eng::vec3 velocity_{0.f};
  bool isCrouched_ = false;
  float cameraPitch_ = 0;
  bool jumpWasDown_ = false, crouchWasDown_ = false;
};

// The developer axes, read from the input state table.
namespace classicaxes {
float horizontal();   // d - a
float vertical();     // w - s
float mouseX();       // mouse delta, in units of kMousePixelsPerUnit pixels
float mouseY();       // up is positive
}  // namespace classicaxes

}  // namespace holdout
