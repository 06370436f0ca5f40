/*
 * Keeps the layer collision matrix and fills it, together with the layer names, from JSON. The
 * matrix is one process-wide table with a bit mask per layer, shared by all the functions here.
 * Loading first resets to the defaults, then installs the names, then clears the bits of the
 * listed pairs; the names must come first because pairs are given by name. Entries that cannot be
 * used are logged and skipped, while a bad document or layer list ends the load with the defaults
 * in force.
 */
#include "engine/physics/layers.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/log.hpp"

namespace eng {
namespace {

// Row a, bit b says whether a collides with b. The static is built on first use with every bit
// set, so it is ready even for a caller running during static initialisation.
std::array<LayerMask, layers::kCount>& matrix() {
  static std::array<LayerMask, layers::kCount> m = [] {
    std::array<LayerMask, layers::kCount> a{};
    a.fill(kAllLayers);
    return a;
  }();
  return m;
}

bool validLayer(Layer l) { return l >= 0 && l < layers::kCount; }

}  // namespace

LayerMask layerMask(std::initializer_list<std::string_view> names) {
  LayerMask m = 0;
  for (std::string_view n : names) {
    const int i = layers::index(n);
    if (i < 0) {
      log::warnOnce("layerMask:" + std::string(n), "layerMask: no layer is named '{0}'", n);
      continue;
    }
    // Names at indices 2 and 5 give 4 | 32 = 36.
    m |= 1u << i;
  }
  return m;
}

namespace physics {

bool layersCollide(Layer a, Layer b) {
  // The range check also protects the shift and the array index. Reading row a alone is enough
  // because setLayersCollide writes both rows.
  if (!validLayer(a) || !validLayer(b)) return false;
  return (matrix()[static_cast<std::size_t>(a)] >> b) & 1u;
}

void setLayersCollide(Layer a, Layer b, bool collide) {
  if (!validLayer(a) || !validLayer(b)) {
    log::warning("setLayersCollide: layer {0} or {1} is out of range", a, b);
    return;
  }
  // Both rows change together to keep the matrix symmetric: for layers 5 and 6, row 5 changes bit
  // 6 and row 6 changes bit 5. With a == b both writes hit the same bit.
  auto& m = matrix();
  if (collide) {
    m[static_cast<std::size_t>(a)] |= 1u << b;
    m[static_cast<std::size_t>(b)] |= 1u << a;
  } else {
    m[static_cast<std::size_t>(a)] &= ~(1u << b);
    m[static_cast<std::size_t>(b)] &= ~(1u << a);
  }
}

LayerMask collisionMask(Layer layer) { return validLayer(layer) ? matrix()[static_cast<std::size_t>(layer)] : 0u; }

void resetLayerSettings() {
  layers::resetNames();
  matrix().fill(kAllLayers);
}

bool loadLayerSettings(const nlohmann::json& doc, std::string_view file) {
  // Resetting before any check means every early return leaves the defaults, and pairs ignored by
  // an earlier load do not carry over.
  resetLayerSettings();
  if (!doc.is_object()) {
    log::error("{0}: expected an object with \"layers\"; built-in layers kept", file);
    return false;
  }
  auto it = doc.find("layers");
  if (it == doc.end() || !it->is_array()) {
    log::error("{0}: field 'layers' must be an array of names; built-in layers kept", file);
    return false;
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < it->size(); ++i) {
    const auto& n = (*it)[i];
    if (!n.is_string()) {
      log::warning("{0}: field 'layers[{1}]' is not a string; the slot stays unnamed", file, i);
      // The empty name holds the position, since a layer's index is its place in the array.
      names.emplace_back();
      continue;
    }
    names.push_back(n.get<std::string>());
  }
  if (names.size() > static_cast<std::size_t>(layers::kCount)) {
    log::warning("{0}: {1} layers given, only the first {2} are kept", file, names.size(), layers::kCount);
    names.resize(static_cast<std::size_t>(layers::kCount));
  }
  // Pads a short list with empty names, so the reserved indices below can be accessed whatever the
  // length of the file's list.
  names.resize(static_cast<std::size_t>(layers::kCount));
  const std::pair<Layer, const char*> reserved[] = {
      {kIgnoreRaycastLayer, "IgnoreRaycast"}, {kPlayerLayer, "Player"}, {kRagdollLayer, "Ragdoll"}};
  for (auto [index, name] : reserved) {
    auto& slot = names[static_cast<std::size_t>(index)];
    if (slot != name) {
      log::warning("{0}: layer {1} must be '{2}' (the default ray mask leaves it out); '{3}' replaced", file,
                   index, name, slot);
      slot = name;
    }
  }
  // A name used twice would make masks ambiguous: the later slot loses it.
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Empty means unnamed, so several empty slots are not duplicates. In A, B, A the third slot is
    // cleared and the first keeps the name.
    if (names[i].empty()) continue;
    for (std::size_t j = 0; j < i; ++j) {
      if (names[j] == names[i]) {
        log::warning("{0}: layer name '{1}' is used twice; slot {2} stays unnamed", file, names[i], i);
        names[i].clear();
        break;
      }
    }
  }
  layers::setNames(std::move(names));

  auto ig = doc.find("ignoreCollisions");
  if (ig != doc.end()) {
    if (!ig->is_array()) {
      log::warning("{0}: field 'ignoreCollisions' must be an array of name pairs; every pair collides", file);
    } else {
      for (std::size_t i = 0; i < ig->size(); ++i) {
        const auto& p = (*ig)[i];
        // The size is tested before p[0] and p[1], because indexing a const JSON array past its
        // end is undefined.
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
          log::warning("{0}: field 'ignoreCollisions[{1}]' must be two layer names; skipped", file, i);
          continue;
        }
        const int a = layers::index(p[0].get<std::string>());
        const int b = layers::index(p[1].get<std::string>());
        if (a < 0 || b < 0) {
          log::warning("{0}: field 'ignoreCollisions[{1}]' names an unknown layer; skipped", file, i);
          continue;
        }
        // The matrix starts full, so bits only need clearing. Naming one layer twice in a pair
        // stops it colliding with itself.
        setLayersCollide(a, b, false);
      }
    }
  }
  return true;
}

bool loadLayerSettings(const std::filesystem::path& file) {
  nlohmann::json doc;
  std::string why;
  if (!readJsonFile(file, doc, why)) {
    // The JSON overload, which does its own reset, is not reached when reading fails.
    resetLayerSettings();
    log::error("{0}: {1}; built-in layers kept", file.string(), why);
    return false;
  }
  return loadLayerSettings(doc, file.string());
}

}  // namespace physics
}  // namespace eng
