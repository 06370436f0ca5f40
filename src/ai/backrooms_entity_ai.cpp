#include "ai/backrooms_entity_ai.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav_agent.hpp"
#include "player/player.hpp"
#include "player/player_manager.hpp"

namespace holdout {

void BackroomsEntityAI::describe(eng::Fields<BackroomsEntityAI>& f) {
  VKLAI::describe(f);
  f.field("attackRange", &BackroomsEntityAI::_attackRange).min(0);
  f.field("attackCooldown", &BackroomsEntityAI::_attackCooldown).min(0);
  f.field("attackDamage", &BackroomsEntityAI::_attackDamage).min(0);
  f.field("teleportRadius", &BackroomsEntityAI::_teleportRadius).min(0);
  f.field("minDamageToTeleport", &BackroomsEntityAI::_minDamageToTeleport).min(0);
  f.field("damageSinceTeleport", &BackroomsEntityAI::damageSinceTeleport).min(0);
}

void BackroomsEntityAI::awake() {
  fullHealth_ = health;
}

void BackroomsEntityAI::Spawn(AISpawnArgs args) {
  VKLAI::Spawn(args);
  health = fullHealth_;
  damageSinceTeleport = 0;
}

void BackroomsEntityAI::onEnable() {
  VKLAI::onEnable();
  TargetPlayer();
}

void BackroomsEntityAI::TargetPlayer() {
  VKLPlayerManager* pm = VKLPlayerManager::Instance();
  if (VKLPlayer* player = pm ? pm->GetPlayer() : nullptr) SetTarget(player);
}

void BackroomsEntityAI::UpdateAI() {
  if (IsDead() || !IsTargetValid()) return;
  if (eng::NavAgent* nav = astarAI.get()) nav->setDestination(currentTarget->GetPosition());
}

void BackroomsEntityAI::Hit(HitInfo info) {
  // A damage that is not a number is no hit: it would poison the count and the health alike.
  if (hasDied || std::isnan(info.damage)) return;
  damageSinceTeleport += info.damage;
  if (damageSinceTeleport >= _minDamageToTeleport) {
    TeleportAway();
    damageSinceTeleport = 0;
  }
  health -= info.damage;
  if (IsDead()) Die();
}

void BackroomsEntityAI::TeleportAway() {
  const eng::vec3 u = eng::random().insideUnitSphere();
  TeleportTo(GetPosition() + eng::vec3(u.x * _teleportRadius, 0.f, u.z * _teleportRadius));
  TargetPlayer();
}

bool BackroomsEntityAI::TeleportTo(eng::vec3 point) {
  eng::NavAgent* nav = astarAI.get();
  if (!nav) return false;
  // The point may lie off the mesh (outside the walls, over a drop): land on the nearest mesh point, or
  // stay where we are when there is none; never leave the agent standing off the mesh.
  if (!nav->warp(point, true)) {
    eng::log::warning("{0}: no navigation mesh near the teleport point, staying put", gameObject().name());
    return false;
  }
  return true;
}

}  // namespace holdout
