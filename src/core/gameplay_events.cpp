/*
 * Holds the program-wide gameplay events and the functions that raise them. Each function hands
 * its payload straight to its event and returns once the handlers have run; no state is kept
 * besides the handler lists.
 */
#include "core/gameplay_events.hpp"

#include <utility>

namespace holdout {

// Static storage outlives any scene, so a handler stays listed until it unsubscribes or ClearAll
// runs.
eng::Event<ZombieDeathInfo> VKLGameplayEvents::OnZombieDeath;
eng::Event<> VKLGameplayEvents::OnZombieDamaged;
eng::Event<LimbHitInfo> VKLGameplayEvents::OnZombieLimbDamaged;
eng::Event<PlayerDeathInfo> VKLGameplayEvents::OnPlayerDeath;
eng::Event<WaveSystemFinishedInfo> VKLGameplayEvents::OnWaveSystemFinished;
eng::Event<WaveRoundStartInfo> VKLGameplayEvents::OnWaveSystemRoundStart;
eng::Event<WaveRoundEndInfo> VKLGameplayEvents::OnWaveSystemRoundEnd;
eng::Event<InventoryFinishedInfo> VKLGameplayEvents::OnInventorySystemFinished;
eng::Event<RewardPointsInfo> VKLGameplayEvents::OnRewardPoints;
eng::Event<EndGameInfo> VKLGameplayEvents::OnEndGame;

// Each handler gets its own copy of the payload: the event passes it by value to every call.
void VKLGameplayEvents::ZombieDied(ZombieDeathInfo info) { OnZombieDeath.raise(std::move(info)); }
void VKLGameplayEvents::ZombieDamaged() { OnZombieDamaged.raise(); }
// Payloads of plain numbers, vectors or pointers are passed as they are; those holding a string or
// a Ref are moved, which saves a copy.
void VKLGameplayEvents::ZombieLimbDamaged(LimbHitInfo info) { OnZombieLimbDamaged.raise(info); }
void VKLGameplayEvents::PlayerDied(PlayerDeathInfo info) { OnPlayerDeath.raise(std::move(info)); }
void VKLGameplayEvents::WaveSystemFinished(WaveSystemFinishedInfo info) { OnWaveSystemFinished.raise(info); }
void VKLGameplayEvents::WaveSystemRoundStarted(WaveRoundStartInfo info) { OnWaveSystemRoundStart.raise(info); }
void VKLGameplayEvents::WaveSystemRoundEnded(WaveRoundEndInfo info) { OnWaveSystemRoundEnd.raise(info); }
void VKLGameplayEvents::InventorySystemFinished(InventoryFinishedInfo info) { OnInventorySystemFinished.raise(info); }
void VKLGameplayEvents::RewardPoints(RewardPointsInfo info) { OnRewardPoints.raise(info); }
void VKLGameplayEvents::EndGame(EndGameInfo info) { OnEndGame.raise(std::move(info)); }

// Written out event by event, so a new event must be added here and in HandlerCount, or tests
// would start with its old handlers.
void VKLGameplayEvents::ClearAll() {
  OnZombieDeath.clear();
  OnZombieDamaged.clear();
  OnZombieLimbDamaged.clear();
  OnPlayerDeath.clear();
  OnWaveSystemFinished.clear();
  OnWaveSystemRoundStart.clear();
  OnWaveSystemRoundEnd.clear();
  OnInventorySystemFinished.clear();
  OnRewardPoints.clear();
  OnEndGame.clear();
}

// Counts registrations, not receivers: a handler subscribed twice adds 2.
std::size_t VKLGameplayEvents::HandlerCount() {
  return OnZombieDeath.count() + OnZombieDamaged.count() + OnZombieLimbDamaged.count() + OnPlayerDeath.count() +
         OnWaveSystemFinished.count() + OnWaveSystemRoundStart.count() + OnWaveSystemRoundEnd.count() +
         OnInventorySystemFinished.count() + OnRewardPoints.count() + OnEndGame.count();
}

}  // namespace holdout
