#pragma once
#include <nlohmann/json_fwd.hpp>

namespace holdout {

// The headless runner's "player" key: {"position": [x, y, z], "health", "stamina", "points", "alive"}
// of the player manager's player, or of the first player hub found; nothing when there is no player.
// With an item in hand it adds "item": {"name", "ammo", "reserve"} (reserve 0 for items that are not guns).
void WritePlayerSummary(nlohmann::ordered_json& out);

// Adds WritePlayerSummary to the runner's summary, once per program.
void AddPlayerSummaryProvider();

}  // namespace holdout
