#pragma once
// The player's health and stamina: ticks both every frame, keeps the HUD bars in step, charges stamina for
// jumps and ends a sprint when stamina runs out, takes damage, and runs the death sequence, or the one
// revive that the "Life Saver" perk buys.
//
// Reaches the other parts through the hub (IPlayerHub) on the player's root, or, without a hub, by search
// in the player's hierarchy; a missing part is skipped.
#include <string>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "player/entity_stat.hpp"

namespace holdout {

class IArmsAnimator;
class IPlayerCharacter;
class IPlayerHub;
class VKLPlayerInventory;
class VKLPlayerValues;

class VKLPlayerVitals : public eng::Component {
 public:
  static constexpr const char* kLifeSaverPerk = "Life Saver";
  static constexpr float kJumpStaminaCost = 10;
  static constexpr float kDownedSeconds = 2.5f;   // death to deactivation, and the length of a revive

  EntityStat& Health() { return health; }
  EntityStat& Stamina() { return stamina; }

  // Damage. Ignored while health is at or below 0 or a revive runs, so death is announced once and a
  // downed player takes no more. A lethal amount revives with "Life Saver" held, else kills.
  void RemoveHealth(float amount);
  void RemoveStamina(float amount);
  // Copies the stamina and health multipliers from the named player values (default 1 each). Perks and
  // power-ups call it after they set values; nothing calls it at start.
  void RefreshMultiplier();
  // The stamina half of a sprint's end: degeneration off, regeneration on after its delay from now. The
  // character's StopTheSprint calls it.
  void OnSprintEnded();

  bool IsReviving() const { return reviving_; }
  bool IsDead() const { return dead_; }

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  static void describe(eng::Fields<VKLPlayerVitals>& f);

 private:
  void OnJumped();
  void Die();
  eng::Routine ReviveRoutine();
  eng::Routine DeactivateAfterDeath();

  IPlayerHub* hub();
  IPlayerCharacter* characterPart();
  IArmsAnimator* arms();
  VKLPlayerInventory* inventory();
  VKLPlayerValues* values();

  EntityStat health;
  EntityStat stamina;
  eng::Ref<IPlayerHub> player;
  eng::Ref<IPlayerCharacter> character;   // from the hub when the vitals start
  bool subscribedToJumps_ = false;
  bool reviving_ = false;
  bool dead_ = false;
};

}  // namespace holdout
