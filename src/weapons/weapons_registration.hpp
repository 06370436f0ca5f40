#pragma once

namespace eng {
class Registry;
}

namespace holdout {

// Guns and their data, hit surfaces and effects, shot trails, the target dummy and the player's input
// routing.
void registerWeapons(eng::Registry& reg);

}  // namespace holdout
