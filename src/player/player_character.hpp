#pragma once
// What the vitals and the gun need from the movement character. VKLPlayerCharacter (a CharacterMovement)
// implements both: most operations map straight onto the movement base.
#include "engine/core/event.hpp"
#include "engine/tween/ease.hpp"

namespace holdout {

class IPlayerCharacter {
 public:
  virtual ~IPlayerCharacter() = default;
  virtual eng::Event<>& OnJumped() = 0;     // the movement base's jumped event
  virtual bool IsSprinting() = 0;
  virtual void StopSprinting() = 0;         // the movement base's stop-sprinting request
  // Ends a sprint for good: stamina back to regeneration after its delay (VKLPlayerVitals::OnSprintEnded).
  virtual void StopTheSprint() = 0;
  virtual void SetCanSprint(bool) = 0;      // the base's permission to sprint at all
  virtual void SetCanJump(bool) = 0;        // the base's permission to jump at all
  virtual void Prone() = 0;                 // downed or dead
  virtual void StopProne() = 0;
  virtual void SetInputEnabled(bool) = 0;   // the character's input action set
};

// The gun's view kick, reached by casting the hub's GetPlayerCharacter().
class IRecoilReceiver {
 public:
  virtual ~IRecoilReceiver() = default;
  // Degrees of view kick tweened from `from` to `to` over `duration` seconds.
  virtual void AddVerticalRecoil(float from, float to, float duration, eng::Ease ease) = 0;
  virtual void AddHorizontalRecoil(float from, float to, float duration, eng::Ease ease) = 0;
};

}  // namespace holdout
