#pragma once

namespace eng {
class Registry;
}

namespace holdout {

// Registers every game component, data asset, bindable operation and enum, folder by folder.
void registerGame(eng::Registry& reg);

}  // namespace holdout
