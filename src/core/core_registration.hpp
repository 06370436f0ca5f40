#pragma once

namespace eng {
class Registry;
}

namespace holdout {

// The event hub's enum, the value channels, the shared contracts, the weapon-mod base and the scene-load
// reset of the touch channels. Safe to call more than once.
void registerCore(eng::Registry& reg);

}  // namespace holdout
