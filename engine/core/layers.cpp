/*
 * Keeps one process-wide table of layer names, built on first use and replaced whole by setNames
 * or resetNames, for lookup by name or by index.
 */
#include "engine/core/layers.hpp"


#include "engine/core/log.hpp"

namespace eng::layers {
namespace {

std::vector<std::string> builtIn() {
  std::vector<std::string> n(kCount);
  const char* defaults[] = {"Default", "TransparentFX", "IgnoreRaycast", "Water", "UI", "Player", "Ragdoll"};
  for (std::size_t i = 0; i < std::size(defaults); ++i) n[i] = defaults[i];
  return n;
}

std::vector<std::string>& table() {
  static std::vector<std::string> t = builtIn();
  return t;
}

}  // namespace

void setNames(std::vector<std::string> names) {
  if (names.size() > static_cast<std::size_t>(kCount)) {
    log::warning("layers: {0} names given, only the first {1} are kept", names.size(), kCount);
  }
  // Also pads a short list with empty names, so the table keeps 32 entries and the lookups below
  // can index it without a size check.
  names.resize(kCount);
  table() = std::move(names);
}

void resetNames() { table() = builtIn(); }

int index(std::string_view n) {
  if (n.empty()) return -1;
  const auto& t = table();
  // When two layers share a name, the lowest index wins.
  for (int i = 0; i < kCount; ++i)
    if (t[static_cast<std::size_t>(i)] == n) return i;
  return -1;
}

std::string_view name(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  return table()[static_cast<std::size_t>(layer)];
}

const std::vector<std::string>& names() { return table(); }

}  // namespace eng::layers
