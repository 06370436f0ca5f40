#pragma once
// Physics layers by name. Objects carry a layer index (0..31); masks carry one bit per layer.
// The physics settings (assets/physics/layers.json) replace the names at start-up through setNames;
// until then the built-in table below is in force:
//   0 Default, 1 TransparentFX, 2 IgnoreRaycast, 3 Water, 4 UI, 5 Player, 6 Ragdoll, 7..31 unnamed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using LayerMask = std::uint32_t;

namespace layers {

inline constexpr int kCount = 32;

// Replaces the whole table; names past 32 are dropped with a warning. Empty names are unnamed slots.
void setNames(std::vector<std::string> names);
// Restores the built-in table.
void resetNames();
int index(std::string_view name);     // -1 when no layer has that name (or the name is empty)
std::string_view name(int layer);     // "" when out of range or unnamed
const std::vector<std::string>& names();   // always 32 entries

}  // namespace layers
}  // namespace eng
