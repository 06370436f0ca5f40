#pragma once

namespace eng {
class Registry;
}

namespace holdout {

// The end of a run and the online leaderboard: the game manager, the game-over panel, the leaderboard
// panel and rows, the board data, their bindable operations and the summary's outcome keys.
void registerOutcome(eng::Registry& reg);

}  // namespace holdout
