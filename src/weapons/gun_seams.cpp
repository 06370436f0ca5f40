/*
 * Casts the current player HUD to its weapon interface, giving null when there is no HUD or it
 * lacks that interface.
 */
#include "weapons/gun_seams.hpp"

#include "player/player_hud.hpp"

namespace holdout {

IWeaponHud* WeaponHud() { return dynamic_cast<IWeaponHud*>(IPlayerHud::Instance()); }

}  // namespace holdout
