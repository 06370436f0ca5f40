#include "core/game_registration.hpp"

#include "engine/core/registry.hpp"

namespace holdout {

void registerGame(eng::Registry&) {
  // The game folders add their registration calls here as they land.
}

}  // namespace holdout
