#pragma once

namespace eng {
class Registry;
}

namespace holdout {

// The player's values, vitals, inventory wallet, view offset override, item and perk definitions and the
// contracts its parts meet through. Safe to call more than once.
void registerPlayer(eng::Registry& reg);

}  // namespace holdout
