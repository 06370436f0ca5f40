#pragma once

namespace eng {
class Registry;
}

namespace holdout {

// The world's interactables and stations: components, enums and what level bindings may call.
void registerWorld(eng::Registry& reg);

}  // namespace holdout
