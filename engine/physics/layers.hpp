#pragma once
// Physics layers: names (engine/core/layers.hpp holds the table) and the layer-by-layer collision matrix,
// both loaded from assets/physics/layers.json by installPhysics:
//
//   { "layers": ["Default", "TransparentFX", "IgnoreRaycast", ...],      // index = position, "" = unnamed
//     "ignoreCollisions": [["Player", "Ragdoll"], ...] }                 // pairs that never touch
//
// Every pair of layers collides unless listed. IgnoreRaycast (2), Player (5) and Ragdoll (6) keep their
// indices whatever the file says, since kDefaultRaycastMask is a constant.
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "engine/core/layers.hpp"
#include "engine/core/types.hpp"

namespace eng {

inline constexpr Layer kIgnoreRaycastLayer = 2;
inline constexpr Layer kPlayerLayer = 5;
inline constexpr Layer kRagdollLayer = 6;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
// Every layer but Player, IgnoreRaycast and Ragdoll: rays from the player's eyes never hit the player.
inline constexpr LayerMask kDefaultRaycastMask =
    ~((1u << kIgnoreRaycastLayer) | (1u << kPlayerLayer) | (1u << kRagdollLayer));

// The mask of the named layers; an unknown name is logged once and adds nothing.
LayerMask layerMask(std::initializer_list<std::string_view> names);
inline LayerMask layerBit(Layer l) { return l >= 0 && l < layers::kCount ? (1u << l) : 0u; }

namespace physics {

bool layersCollide(Layer a, Layer b);          // out-of-range layers collide with nothing
void setLayersCollide(Layer a, Layer b, bool collide);
LayerMask collisionMask(Layer layer);          // the layers that collide with this one

// Reads layer names and the matrix. Problems are logged one line each; on a missing or broken file the
// built-in names and a full matrix stay in force and false is returned.
bool loadLayerSettings(const std::filesystem::path& file);
bool loadLayerSettings(const nlohmann::json& doc, std::string_view fileLabel);
void resetLayerSettings();   // built-in names, every pair colliding

}  // namespace physics
}  // namespace eng
