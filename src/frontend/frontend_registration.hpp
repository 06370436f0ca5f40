#pragma once
namespace eng {
class Registry;
}

namespace holdout {

// The front end's component types for scene files.
void registerFrontend(eng::Registry& reg);

}  // namespace holdout
