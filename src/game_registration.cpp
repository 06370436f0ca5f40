/*
 * Runs the registration function of each game area on one shared registry, in a fixed order from
 * core and player through weapons, world and AI to the front end. A new area needs its own call in
 * registerGame to be included.
 */
#include "game_registration.hpp"

#include "ai/ai_registration.hpp"
#include "ai/hit_zone_registration.hpp"
#include "ai/round_registration.hpp"
#include "core/core_registration.hpp"
#include "engine/core/registry.hpp"
#include "frontend/frontend_registration.hpp"
#include "frontend/menus_registration.hpp"
#include "frontend/outcome_registration.hpp"
#include "player/interaction_registration.hpp"
#include "player/player_registration.hpp"
#include "weapons/weapons_registration.hpp"
#include "world/world_registration.hpp"

namespace holdout {

void registerGame(eng::Registry& reg) {
  registerCore(reg);
  registerPlayer(reg);
  registerInteraction(reg);
  registerWeapons(reg);
  registerWorld(reg);
  registerAI(reg);
  registerHitZones(reg);
  registerRounds(reg);
  registerFrontend(reg);
  registerMenus(reg);
  registerOutcome(reg);
}

}  // namespace holdout
