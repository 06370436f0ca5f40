#pragma once
// The outcome of one run, as the game-over screen shows it and the leaderboard receives it.
#include <cstdint>
#include <string>

#include "engine/core/obscured.hpp"

namespace holdout {

struct GameResult {
  std::int32_t kills = 0;
  std::string username;
  bool won = false;             // escaped through the end-game trigger
  std::int32_t points = 0;
  eng::ObscuredInt roundReached = 0;   // the round counter + 1, as shown and uploaded
};

}  // namespace holdout
