#pragma once
#include <nlohmann/json_fwd.hpp>

namespace holdout {

// The headless runner's "perks" key: the item names of the perks the player owns, in the order bought;
// nothing when there is no player.
void WritePerkSummary(nlohmann::ordered_json& out);

// Adds WritePerkSummary to the runner's summary, once per program.
void AddPerkSummaryProvider();

}  // namespace holdout
