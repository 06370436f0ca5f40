/*
 * Tallies zombie deaths from the event hub and reports them beside the round director's numbers.
 * Detaching stops the count but keeps its value until a reset.
 */
#include "ai/round_summary.hpp"

#include <nlohmann/json.hpp>

#include "ai/ai_wave_system.hpp"
#include "core/gameplay_events.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/summary.hpp"

namespace holdout {

namespace {

int& kills() {
  static int n = 0;
  return n;
}

// A zombie that idles out ends in DieSilently, which does not call ZombieDied, so it adds nothing
// here.
void countKill(ZombieDeathInfo) { ++kills(); }

}  // namespace

int RoundSummaryKills() { return kills(); }
void ResetRoundSummaryKills() { kills() = 0; }
void AttachRoundSummaryKills() { VKLGameplayEvents::OnZombieDeath.subscribe(&countKill); }
void DetachRoundSummaryKills() { VKLGameplayEvents::OnZombieDeath.unsubscribe(&countKill); }

void WriteRoundSummary(nlohmann::ordered_json& out) {
  AIWaveSystem* director = eng::findFirst<AIWaveSystem>(true);
  if (!director) return;
  out["round"] = director->GetCurrentWaveCounter() + 1;
  out["zombiesAlive"] = director->GetAliveAICount();
  out["kills"] = kills();
}

void AddRoundSummaryProvider() {
  static bool added = false;
  if (added) return;
  added = true;
  eng::summary::addProvider(&WriteRoundSummary);
}

}  // namespace holdout
