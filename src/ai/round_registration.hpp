#pragma once
namespace eng {
class Registry;
}

namespace holdout {

// The round director, spawn zones and wave data assets, and the runner's round summary.
void registerRounds(eng::Registry& reg);

}  // namespace holdout
