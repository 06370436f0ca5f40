#pragma once
namespace eng {
class Registry;
}

namespace holdout {

// Hit zones, the ragdoll and the head-burst test target, with the operations templates may bind.
void registerHitZones(eng::Registry& reg);

}  // namespace holdout
