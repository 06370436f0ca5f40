#pragma once
#include <string>

namespace holdout {

// The name the player goes by: the text setting "username" of the global settings, or "VKL PLAYER" while
// there are no settings or no such text setting. The hub's GetUsername and the end-game listener use it.
std::string CurrentUsername();

inline constexpr const char* kDefaultUsername = "VKL PLAYER";

}  // namespace holdout
