#pragma once
// The runner's summary keys for scene changes: "scene" becomes the scene the run ended in (a run that
// starts in the main menu and plays a level reports the level), and "loadingScreen" tells whether the
// loading screen is still up.
#include <nlohmann/json_fwd.hpp>

namespace holdout {

void WriteSceneSummary(nlohmann::ordered_json& out);
// Adds the provider once per program.
void AddSceneSummaryProvider();

}  // namespace holdout
