/*
 * Describes the two strings of a board asset to the engine's field system by name.
 */
#include "frontend/leaderboard_data.hpp"

#include "engine/core/fields.hpp"

namespace holdout {

void LeaderboardData::describe(eng::Fields<LeaderboardData>& f) {
  f.field("leaderboardName", &LeaderboardData::leaderboardName);
  f.field("publicKey", &LeaderboardData::publicKey);
}

}  // namespace holdout
