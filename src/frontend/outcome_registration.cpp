/*
 * Registers the asset and component types of the run's outcome by name, binds the operations to
 * member functions and adds the summary provider.
 */
#include "frontend/outcome_registration.hpp"

#include "engine/core/registry.hpp"
#include "frontend/game_manager.hpp"
#include "frontend/game_over_ui.hpp"
#include "frontend/leaderboard_data.hpp"
#include "frontend/leaderboard_ui.hpp"

namespace holdout {

void registerOutcome(eng::Registry& reg) {
  reg.asset<LeaderboardData>("LeaderboardData");
  reg.component<VKLGameManager>("VKLGameManager");
  reg.component<VKLGameOverUI>("VKLGameOverUI");
  reg.component<VKLLeaderboard>("VKLLeaderboard");
  reg.component<VKLLeaderboardUI>("VKLLeaderboardUI");
  reg.op<VKLGameOverUI>("LoadMainMenu", &VKLGameOverUI::LoadMainMenu);
  // The cast names the signature without parameters, which settles the choice where GetLeaderboard
  // is overloaded.
  reg.op<VKLLeaderboard>("GetLeaderboard", static_cast<void (VKLLeaderboard::*)()>(&VKLLeaderboard::GetLeaderboard));
  reg.op<VKLLeaderboard>("IncrementPage", &VKLLeaderboard::IncrementPage);
  reg.op<VKLLeaderboard>("DecrementPage", &VKLLeaderboard::DecrementPage);
  AddOutcomeSummaryProvider();
}

}  // namespace holdout
