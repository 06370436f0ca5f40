#pragma once
namespace eng {
class Registry;
}

namespace holdout {

// The agents and zombies with their data assets and enums.
void registerAI(eng::Registry& reg);

}  // namespace holdout
