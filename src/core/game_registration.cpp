/*
 * Fills one registry in a fixed order: core types and the scene-load hook first, then player,
 * weapons and frontend.
 */
#include "core/game_registration.hpp"

#include "core/core_registration.hpp"
#include "engine/core/registry.hpp"
#include "frontend/frontend_registration.hpp"
#include "player/player_registration.hpp"
#include "weapons/weapons_registration.hpp"

namespace holdout {

void registerGame(eng::Registry& reg) {
  registerCore(reg);
  registerPlayer(reg);
  registerWeapons(reg);
  registerFrontend(reg);
}

}  // namespace holdout
