#pragma once
// The teleporting pursuer: an agent that walks toward the player without pause and, once it has soaked up
// enough damage since its last jump, vanishes to a random point nearby and takes up the hunt again. It has
// no round logic and no per-round profiles; health, target, death and the tick loop are the base's.
#include "ai/ai_agent.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/math.hpp"

namespace holdout {

class BackroomsEntityAI : public VKLAI {
 public:
  // ---- VKLAI ----
  // Ignored once dead. The damage counts toward a teleport first, so a hit that reaches the threshold and
  // kills still moves the entity before it dies.
  void Hit(HitInfo info) override;
  // A new life from the pool starts at the health the level gave it, with no damage counted: the last
  // life left its health at 0, and a round's pursuer must not rise dead. The round's zombie health
  // does not apply to it.
  void Spawn(AISpawnArgs args) override;

  // A random point up to the teleport radius away, in the horizontal plane, then the hunt again.
  void TeleportAway();
  // Moves the agent to the navigation-mesh point nearest `point`; false, and no move, when there is none.
  bool TeleportTo(eng::vec3 point);
  void TargetPlayer();

  float AttackRange() const { return _attackRange; }
  float AttackCooldown() const { return _attackCooldown; }
  float AttackDamage() const { return _attackDamage; }
  float TeleportRadius() const { return _teleportRadius; }
  void SetTeleportRadius(float r) { _teleportRadius = r; }
  float MinDamageToTeleport() const { return _minDamageToTeleport; }
  float DamageSinceTeleport() const { return damageSinceTeleport; }

  void awake() override;
  void onEnable() override;

  static void describe(eng::Fields<BackroomsEntityAI>& f);

 protected:
  void UpdateAI() override;

 private:
  // Carried as data: no behaviour of the entity attacks yet.
  float _attackRange = 1.5f;
  float _attackCooldown = 1.5f;
  float _attackDamage = 10;
  float _teleportRadius = 33;
  float _minDamageToTeleport = 700;
  float damageSinceTeleport = 0;
  float fullHealth_ = 0;   // as loaded, taken at awake
};

}  // namespace holdout
