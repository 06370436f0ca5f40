#include "player/player_hud.hpp"

namespace holdout {

eng::InstanceSlot<IPlayerHud>& IPlayerHud::Slot() {
  static eng::InstanceSlot<IPlayerHud> slot;
  return slot;
}

}  // namespace holdout
