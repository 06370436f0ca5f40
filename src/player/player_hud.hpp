#pragma once
// What the player's parts show on the HUD (VKLPlayerUI). The HUD claims the slot when it wakes (execution
// order -10, so before the player manager spawns the player); every caller tolerates there being none.
#include <string>

#include "engine/core/object.hpp"

namespace holdout {

class IPlayerHud {
 public:
  virtual ~IPlayerHud() = default;

  // The stat bars: SetValue jumps, TweenValue eases; values are normalized (0 to 1 at full).
  virtual void SetHealthBarValue(float normalized) = 0;
  virtual void TweenHealthBarValue(float normalized) = 0;
  virtual void SetStaminaBarValue(float normalized) = 0;
  virtual void TweenStaminaBarValue(float normalized) = 0;
  virtual void PulseBlood() = 0;
  virtual void DespawnPerkUI(const std::string& perkName) = 0;
  virtual void UpdatePointsText(int points) = 0;

  // The live HUD, or null. A HUD claims it in awake: `if (!IPlayerHud::Slot().claim(*this)) { ... }`.
  static eng::InstanceSlot<IPlayerHud>& Slot();
  static IPlayerHud* Instance() { return Slot().get(); }
};

}  // namespace holdout
