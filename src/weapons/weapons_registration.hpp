#pragma once

namespace eng {
class Registry;
}

namespace holdout {

// Guns and their data, hit surfaces and effects, shot trails, the target dummy, the player's input
// routing and the summary's "player" key.
void registerWeapons(eng::Registry& reg);

}  // namespace holdout
