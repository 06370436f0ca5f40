#pragma once
// The level's round director. It waits out a pause, starts a round whose zombie count grows with the round
// counter, feeds zombies from the object pool into the spawn zone the player last entered (paced and capped
// by the round's wave data), ends the round once nothing of it is alive or left to spawn, and starts the
// next one after the pause. Rounds cycle through the wave data list. It raises the round events on the
// gameplay event hub, drives the round HUD, and reports the round reached when the run ends.
//
// The round counter is 0-based here and in every event; the player sees counter + 1.
#include <cstdint>
#include <vector>

#include "ai/ai_wave_ui.hpp"
#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/obscured.hpp"

namespace eng {
class AudioSource;
}

namespace holdout {

class AISpawnZone;
class AIWaveData;
class VKLAI;

class AIWaveSystem : public eng::Component {
 public:
  // ---- queries ----
  // The wave data of the current round. An index outside the list is clamped into it (with a warning);
  // null only when the list is empty.
  AIWaveData* GetCurrentWave();
  int GetCurrentWaveCounter() const { return waveCounter; }
  int GetAliveAICount();
  float GetCountdown() const { return countdown; }
  AISpawnZone* GetActiveSpawnZone() const { return activeSpawnZone.get(); }
  void SetActiveSpawnZone(AISpawnZone* zone);
  const std::vector<eng::Ref<VKLAI>>& GetEverySingleAI() const { return everySingleAI; }
  // The zombie count of a round: for the current counter with this director's numbers, or for any.
  int GetAISpawnCount() const;
  int GetAISpawnCount(int round, int perPlayer, int base) const;
  static int AISpawnCount(int round, int players, float perPlayer, float base);
  // The round's quota: the count times the wave data's multiplier, truncated.
  int GetRoundQuota();
  bool RoundInProgress() const { return roundInProgress; }
  int CurrentWaveIndex() const { return currentWaveIndex; }
  float NextSpawnTime() const { return nextSpawnTime; }
  AIWaveUI& WaveUI() { return waveUI; }
  // False when the director cannot run (no wave data); it then does nothing at all.
  bool IsUsable() const { return usable_; }

  // ---- the round cycle (UpdateWaves runs every frame) ----
  void UpdateWaves();
  void StartRound();
  void UpdateSpawning();
  // Spawns one zombie of the current wave data at a random point of the active zone. Everything the spawn
  // needs is checked first; when something is missing nothing is spent, the reason is logged once a round
  // and the caller tries again next frame. True when an agent was spawned (and the quota spent).
  bool SpawnAI();
  bool IsWaveCleared();
  void EndRound();
  void AdvanceWave();

  void awake() override;
  void start() override;
  void update() override;
  void onEnable() override;
  void onDisable() override;
  // An empty wave list disables the director; a start index outside the list is clamped.
  void validate(eng::LoadReport& r) override;

  static void describe(eng::Fields<AIWaveSystem>& f);

  std::vector<eng::AssetRef<AIWaveData>> waves;
  eng::Ref<eng::AudioSource> audioSource;
  std::int32_t currentWaveIndex = 0;
  float timeBetweenWaves = 10;
  bool simulateWaves = false;
  std::int32_t wavesToSimulate = 10;
  eng::Ref<AISpawnZone> activeSpawnZone;
  std::int32_t players = 1;
  float maxAI = 24;
  float maxAIPerPlayer = 6;
  AIWaveUI waveUI;

  float countdown = 0;
  float nextSpawnTime = 0;
  eng::ObscuredInt waveCounter = 0;
  bool roundInProgress = false;
  std::vector<eng::Ref<VKLAI>> everySingleAI;  // exposed for level scripts; nothing fills it

 private:
  void OnPlayerDeath(PlayerDeathInfo info);
  void OnEndGame(EndGameInfo info);
  void ReportFinished();
  bool CheckUsable();
  // Once a round: why no zombie could be spawned.
  void ReportSpawnProblem(const std::string& why);

  bool usable_ = true;
  bool reportedAtLoad_ = false;
  bool subscribed_ = false;
  int spawnProblemRound_ = -1;
};

}  // namespace holdout
