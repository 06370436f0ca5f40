#pragma once
#include <nlohmann/json_fwd.hpp>

namespace holdout {

// The headless runner's round keys, from the level's round director: "round" (the round as the player
// sees it, counter + 1), "zombiesAlive" (of the current round) and "kills" (zombie deaths raised on the
// event hub since the director started). Nothing when the level has no director.
void WriteRoundSummary(nlohmann::ordered_json& out);

// Adds WriteRoundSummary to the runner's summary, once per program.
void AddRoundSummaryProvider();

// The kill tally behind "kills": zombie deaths raised while a director is enabled, since the last one
// started. The director attaches and detaches it with its other hub handlers; rounds never read it.
int RoundSummaryKills();
void ResetRoundSummaryKills();
void AttachRoundSummaryKills();
void DetachRoundSummaryKills();

}  // namespace holdout
