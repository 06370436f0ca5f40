#pragma once
// The headless runner's closing summary: the game adds its keys ("player", "round", ...) here.
#include <functional>

#include <nlohmann/json_fwd.hpp>

namespace eng::summary {

using Provider = std::function<void(nlohmann::ordered_json&)>;
void addProvider(Provider);
void clearProviders();
void fill(nlohmann::ordered_json& out);

}  // namespace eng::summary
