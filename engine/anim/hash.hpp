#pragma once
// Names of animator parameters, states and layers, hashed once and compared as ints.
#include <cstdint>
#include <string_view>

namespace eng {

// FNV-1a over the bytes of the name: stable across runs and builds.
constexpr int animHash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

}  // namespace eng
