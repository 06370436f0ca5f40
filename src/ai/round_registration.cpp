/*
 * Makes the round components and data assets known to the registry by name and hooks the round
 * summary into the runner's output.
 */
#include "ai/round_registration.hpp"

#include "ai/ai_spawn_zone.hpp"
#include "ai/ai_wave_data.hpp"
#include "ai/ai_wave_system.hpp"
#include "ai/round_summary.hpp"
#include "engine/core/registry.hpp"

namespace holdout {

void registerRounds(eng::Registry& reg) {
  reg.component<AIWaveSystem>("AIWaveSystem");
  reg.component<AISpawnZone>("AISpawnZone");
  reg.asset<AIWaveData>("AIWaveData");
  reg.asset<AISpawnData>("AISpawnData");
  reg.asset<AIWaveAudioData>("AIWaveAudioData");
  AddRoundSummaryProvider();
}

}  // namespace holdout
