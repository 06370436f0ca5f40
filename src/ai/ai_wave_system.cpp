/*
 * Runs a level's rounds as a cycle stepped once a frame: a countdown, then spawning until the
 * quota is spent and nobody of the wave data is alive. The round counter drives zombie count and
 * health, while a separate index picks the wave data and wraps at the end of the list. The wave
 * data themselves hold the remaining quota and the spawned agents, so start resets them before any
 * round uses them. With an empty wave list the component disables itself.
 */
#include "ai/ai_wave_system.hpp"

#include <cmath>

#include "ai/ai_agent.hpp"
#include "ai/ai_spawn_zone.hpp"
#include "ai/ai_wave_data.hpp"
#include "ai/round_summary.hpp"
#include "ai/zombie_profiles.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/time.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"

namespace holdout {

namespace {

// Halves go to the even neighbour, in single precision.
float roundEven(float v) { return std::nearbyintf(v); }

}  // namespace

// ---------------- the count formula ----------------

int AIWaveSystem::AISpawnCount(int round, int playerCount, float perPlayer, float base) {
  // With the default numbers and one player, p is 3 and base is 24. Round 0 gives 27, cut to 6.75
  // and rounded to 7; round 9 has m = 1.8 and gives 29.4, so 29; round 10 has m = 2 * 1.5 = 3 and
  // gives 33.
  const float r = static_cast<float>(round);
  float m = r / 5.f;
  if (m < 1.f)
    m = 1.f;
  else if (round >= 10)
    m = m * (r * 0.15f);
  // A lone player adds half a share, two players add one share and three add two.
  const float p = playerCount == 1 ? perPlayer * 0.5f : perPlayer * static_cast<float>(playerCount - 1);
  float c = roundEven(base + m * p);
  switch (round) {
    case 0:
    case 1:
      c = roundEven(c * 0.25f);
      break;
    case 2:
      c = roundEven(c * 0.3f);
      break;
    case 3:
      c = roundEven(c * 0.5f);
      break;
    case 4:
      c = roundEven(c * 0.7f);
      break;
    case 5:
      c = roundEven(c * 0.9f);
      break;
    default:
      break;
  }
  return eng::toInt(c);
}

int AIWaveSystem::GetAISpawnCount() const { return AISpawnCount(waveCounter, players, maxAIPerPlayer, maxAI); }

int AIWaveSystem::GetAISpawnCount(int round, int perPlayer, int base) const {
  return AISpawnCount(round, players, static_cast<float>(perPlayer), static_cast<float>(base));
}

int AIWaveSystem::GetRoundQuota() {
  const AIWaveData* wave = GetCurrentWave();
  if (!wave) return 0;
  // The multiplier acts on the already rounded count and the fraction is dropped: 7 zombies at 1.5
  // give 10.
  const int quota = eng::toInt(static_cast<float>(GetAISpawnCount()) * wave->MaxSpawnCountMultiplier());
  return quota < 0 ? 0 : quota;
}

// ---------------- queries ----------------

AIWaveData* AIWaveSystem::GetCurrentWave() {
  const int n = static_cast<int>(waves.size());
  if (n == 0) return nullptr;
  if (currentWaveIndex < 0 || currentWaveIndex >= n) {
    eng::log::warning("Wave index out of bounds");
    // The clamped index is written back, so a bad value warns once and not every frame.
    currentWaveIndex = currentWaveIndex < 0 ? 0 : n - 1;
  }
  return waves[static_cast<std::size_t>(currentWaveIndex)].get();
}

int AIWaveSystem::GetAliveAICount() {
  const AIWaveData* wave = GetCurrentWave();
  return wave ? wave->AIAlive() : 0;
}

void AIWaveSystem::SetActiveSpawnZone(AISpawnZone* zone) { activeSpawnZone = eng::Ref<AISpawnZone>(zone); }

// ---------------- load and lifecycle ----------------

bool AIWaveSystem::CheckUsable() {
  // A wave entry that failed to load cannot be played; the rest of the list still can.
  std::erase_if(waves, [](const eng::AssetRef<AIWaveData>& w) { return !w; });
  usable_ = !waves.empty();
  // Tested after the erase, because dropping entries can push a good index past the end: index 2
  // of three entries becomes 1 when one is dropped.
  if (usable_ && currentWaveIndex >= static_cast<int>(waves.size()))
    currentWaveIndex = static_cast<int>(waves.size()) - 1;
  if (currentWaveIndex < 0) currentWaveIndex = 0;
  return usable_;
}

void AIWaveSystem::validate(eng::LoadReport& r) {
  const std::size_t listed = waves.size();
  const int index = currentWaveIndex;
  if (!CheckUsable()) {
    r.error("waves", "no wave data to play: the round director is disabled");
    // Keeps awake from logging the same problem again.
    reportedAtLoad_ = true;
    setEnabled(false);
    return;
  }
  if (waves.size() != listed) r.error("waves", "entries that are no wave data were dropped");
  if (currentWaveIndex != index)
    r.warning("currentWaveIndex", "outside the wave list; clamped to " + std::to_string(currentWaveIndex));
  if (!waveUI.currentWaveText) r.warning("waveUI.currentWaveText", "none: the round number is not shown");
  if (!activeSpawnZone) r.warning("activeSpawnZone", "none: nothing spawns until the player walks into a spawn zone");
}

void AIWaveSystem::awake() {
  if (!CheckUsable()) {
    if (!reportedAtLoad_)
      eng::log::error("AIWaveSystem: '{0}' has no wave data; the round director is disabled", path());
    setEnabled(false);
  }
}

void AIWaveSystem::onEnable() {
  // The flag keeps both sides paired: a repeated enable does not subscribe twice, and onDisable
  // undoes only what was done here.
  if (subscribed_) return;
  VKLGameplayEvents::OnPlayerDeath.subscribe(*this, &AIWaveSystem::OnPlayerDeath);
  VKLGameplayEvents::OnEndGame.subscribe(*this, &AIWaveSystem::OnEndGame);
  AttachRoundSummaryKills();
  subscribed_ = true;
}

void AIWaveSystem::onDisable() {
  if (!subscribed_) return;
  VKLGameplayEvents::OnPlayerDeath.unsubscribe(*this, &AIWaveSystem::OnPlayerDeath);
  VKLGameplayEvents::OnEndGame.unsubscribe(*this, &AIWaveSystem::OnEndGame);
  DetachRoundSummaryKills();
  subscribed_ = false;
}

void AIWaveSystem::start() {
  if (!usable_) return;
  ResetRoundSummaryKills();
  countdown = timeBetweenWaves;
  waveUI.InitializeWaveText();
  // Must come before the simulated rounds, since ResetWave also resets the health that
  // UpdateHealth tracks.
  for (const auto& w : waves)
    if (AIWaveData* wave = w.get()) wave->ResetWave();
  // Simulated rounds move the counter, the index and the health without spawning or raising round
  // events; ten of them make the first played round 11 on the HUD.
  if (simulateWaves) {
    for (int i = 0; i < wavesToSimulate; ++i) {
      AdvanceWave();
      if (AIWaveData* wave = GetCurrentWave())
        if (VKLZombieAIHealthProfile* profile = wave->HealthProfile()) profile->UpdateHealth(waveCounter);
    }
  }
  // The scene's text shows the first round; after simulated rounds it would show the wrong one.
  waveUI.SetRoundText(waveCounter + 1);
}

void AIWaveSystem::update() {
  if (!usable_) return;
  UpdateWaves();
}

// ---------------- the round cycle ----------------

void AIWaveSystem::UpdateWaves() {
  // StartRound sets the countdown to 0, so during a round the branch below runs every frame until
  // EndRound sets a new pause. A round therefore starts in one frame and spawns from the next.
  if (countdown > 0) countdown -= eng::time::dt();
  if (countdown <= 0) {
    if (roundInProgress)
      UpdateSpawning();
    else
      StartRound();
  }
  waveUI.Refresh(countdown, GetCurrentWave());
}

void AIWaveSystem::StartRound() {
  AIWaveData* wave = GetCurrentWave();
  if (!wave) return;
  roundInProgress = true;
  wave->SetAILeftToSpawn(GetRoundQuota());
  // Done before the first spawn, because SpawnAI hands the tracked health to each agent.
  if (VKLZombieAIHealthProfile* profile = wave->HealthProfile()) profile->UpdateHealth(waveCounter);
  countdown = 0;
  if (const AIWaveAudioData* audio = wave->WaveAudioData())
    if (eng::AudioSource* source = audioSource.get()) audio->PlayWaveStart(*source);
  VKLGameplayEvents::WaveSystemRoundStarted(WaveRoundStartInfo{waveCounter});
}

bool AIWaveSystem::IsWaveCleared() {
  const AIWaveData* wave = GetCurrentWave();
  // Both tests are needed: between two spawns nobody may be alive while the quota still has
  // zombies to come.
  return !wave || (wave->AIAlive() == 0 && wave->AILeftToSpawn() <= 0);
}

void AIWaveSystem::UpdateSpawning() {
  if (IsWaveCleared()) {
    if (roundInProgress) EndRound();
    return;
  }
  AIWaveData* wave = GetCurrentWave();
  const float now = static_cast<float>(eng::time::now());
  // At most one spawn a frame. With 1 second between spawns, one at 12.0 allows the next from 13.0
  // on; at the cap the quota waits until the alive count drops.
  if (now >= nextSpawnTime && wave->AILeftToSpawn() >= 1 && wave->AIAlive() < wave->MaxSpawnCount()) {
    // A spawn that could not happen spends neither the quota nor the pacing: it is tried again next frame.
    if (SpawnAI()) nextSpawnTime = now + wave->TimeBetweenSpawns();
  }
}

void AIWaveSystem::ReportSpawnProblem(const std::string& why) {
  // Only the first reason in a round is logged, even if a different one follows. The field starts
  // at -1, so round 0 is reported too.
  if (spawnProblemRound_ == waveCounter) return;
  spawnProblemRound_ = waveCounter;
  eng::log::warning("AIWaveSystem: '{0}' cannot spawn in round {1}: {2}; retrying every frame", path(), waveCounter + 1,
                    why);
}

bool AIWaveSystem::SpawnAI() {
  AIWaveData* wave = GetCurrentWave();
  if (!wave) return false;
  AISpawnZone* zone = activeSpawnZone.get();
  if (!zone) {
    ReportSpawnProblem("there is no active spawn zone");
    return false;
  }
  const std::optional<eng::vec3> point = zone->GetRandomSpawnPoint();
  if (!point) {
    ReportSpawnProblem("the spawn zone '" + zone->gameObject().name() + "' has no spawn points");
    return false;
  }
  const AISpawnData* set = wave->GetRandomSpawnData();
  if (!set) {
    ReportSpawnProblem("the wave data '" + wave->assetId() + "' has no template set");
    return false;
  }
  const eng::Template* tmpl = set->GetRandomTemplate();
  if (!tmpl) {
    ReportSpawnProblem("the template set '" + set->assetId() + "' has no template");
    return false;
  }
  eng::GameObject& spawned = eng::pool::spawn(*tmpl, *point, eng::kIdentityQuat);
  VKLAI* agent = spawned.getComponent<VKLAI>();
  if (!agent) {
    // Handed back at once; otherwise the retry every frame would leave one more object in the
    // level each time.
    eng::pool::despawn(spawned);
    ReportSpawnProblem("the template '" + tmpl->file() + "' carries no AI agent on its root");
    return false;
  }

  // Spent before spawnIndex is read, so the index counts down: a quota of 7 gives the first agent
  // 6 and the last 0.
  wave->SetAILeftToSpawn(wave->AILeftToSpawn() - 1);
  const VKLZombieAIHealthProfile* profile = wave->HealthProfile();
  AISpawnArgs args;
  args.round = waveCounter;
  args.health = profile ? profile->TrackedHealth() : 0.f;
  args.spawnIndex = wave->AILeftToSpawn();
  agent->Spawn(args);
  // AIAlive counts only registered agents, so without this neither the cap nor the end of the
  // round would notice the agent.
  wave->RegisterAI(*agent);
  return true;
}

void AIWaveSystem::EndRound() {
  // Fetched before AdvanceWave moves the index, since the end sound and the event belong to the
  // round that just ended.
  AIWaveData* wave = GetCurrentWave();
  roundInProgress = false;
  countdown = timeBetweenWaves;
  // Passes the coming round's 0-based counter and the HUD adds 1: after counter 4 it gets 5 and
  // shows 6.
  waveUI.PlayRoundChangeAnimation(timeBetweenWaves, waveCounter + 1);
  if (wave)
    if (const AIWaveAudioData* audio = wave->WaveAudioData())
      if (eng::AudioSource* source = audioSource.get()) audio->PlayWaveEnd(*source);
  VKLGameplayEvents::WaveSystemRoundEnded(WaveRoundEndInfo{wave, waveCounter});
  AdvanceWave();
}

void AIWaveSystem::AdvanceWave() {
  // The counter keeps growing while the index wraps: with three wave data, index 2 returns to 0 as
  // the counter goes from 2 to 3.
  waveCounter += 1;
  const int next = eng::wrapIndex(currentWaveIndex + 1, static_cast<int>(waves.size()));
  currentWaveIndex = next < 0 ? 0 : next;
}

// ---------------- the end of the run ----------------

void AIWaveSystem::ReportFinished() { VKLGameplayEvents::WaveSystemFinished(WaveSystemFinishedInfo{waveCounter}); }

void AIWaveSystem::OnPlayerDeath(PlayerDeathInfo) { ReportFinished(); }

void AIWaveSystem::OnEndGame(EndGameInfo) { ReportFinished(); }

void AIWaveSystem::describe(eng::Fields<AIWaveSystem>& f) {
  f.field("waves", &AIWaveSystem::waves).nonEmpty();
  f.field("audioSource", &AIWaveSystem::audioSource);
  f.field("currentWaveIndex", &AIWaveSystem::currentWaveIndex).min(0);
  f.field("timeBetweenWaves", &AIWaveSystem::timeBetweenWaves).min(0);
  f.field("simulateWaves", &AIWaveSystem::simulateWaves);
  f.field("wavesToSimulate", &AIWaveSystem::wavesToSimulate).min(0);
  f.field("activeSpawnZone", &AIWaveSystem::activeSpawnZone);
  // The count formula uses players - 1, so 0 players would make the share negative and shrink the
  // round.
  f.field("players", &AIWaveSystem::players).min(1);
  f.field("maxAI", &AIWaveSystem::maxAI).min(0);
  f.field("maxAIPerPlayer", &AIWaveSystem::maxAIPerPlayer).min(0);
  f.field("waveUI", &AIWaveSystem::waveUI);
}

}  // namespace holdout
