#pragma once
// The gameplay event hub: ten static events that zombies, rounds, barricades, the end-game trigger and the
// player's vitals and inventory announce through, and that the game manager, inventory, streaks, power-ups
// and rounds react to. Raising is synchronous and nested raises finish inside the outer one: on player
// death the round director and the inventory report while PlayerDied is still being delivered.
//
// Convention: a component subscribes in onEnable and unsubscribes from the same events in onDisable, so
// no list keeps a handler of a destroyed component:
//
//   void onEnable() override  { VKLGameplayEvents::OnZombieDeath.subscribe(*this, &Me::OnZombieDeath); }
//   void onDisable() override { VKLGameplayEvents::OnZombieDeath.unsubscribe(*this, &Me::OnZombieDeath); }
//
// Handlers take the payload by value. Subscribing twice runs a handler twice; unsubscribe removes the
// latest equal registration (same receiver and member function). A raise works on the list as it was when
// it began. Everything happens on the main thread.
#include <cstdint>
#include <string>

#include "core/forward.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace holdout {

// A zombie's hit zone; the values are stored in data.
enum class LimbType : std::int32_t { Head = 0, Torso = 1, LeftArm = 2, RightArm = 3, LeftLeg = 4, RightLeg = 5 };

struct ZombieDeathInfo {
  eng::Ref<VKLZombieAI> zombie;   // reads none once the zombie is gone
  eng::vec3 position{0.f};        // where it died
};

struct LimbHitInfo {
  LimbType limbType = LimbType::Head;
  eng::vec3 position{0.f};        // the hit zone's own position, not the hit point
};

struct PlayerDeathInfo {
  std::string username;
};

struct WaveSystemFinishedInfo {
  std::int32_t round = 0;         // the director's 0-based counter when the run ended
};

struct WaveRoundStartInfo {
  std::int32_t round = 0;         // 0 for the first round
};

struct WaveRoundEndInfo {
  const AIWaveData* wave = nullptr;   // a data asset: lives for the whole program
  std::int32_t round = 0;
};

struct InventoryFinishedInfo {
  std::int32_t points = 0;        // the wallet when the player died
};

struct RewardPointsInfo {
  std::int32_t points = 0;
};

struct EndGameInfo {
  std::string username;
  bool won = false;
};

class VKLGameplayEvents {
 public:
  VKLGameplayEvents() = delete;

  // In declaration order; each with its raise operation below.
  static eng::Event<ZombieDeathInfo> OnZombieDeath;
  static eng::Event<> OnZombieDamaged;              // a hit that leaves the zombie alive
  static eng::Event<LimbHitInfo> OnZombieLimbDamaged;
  static eng::Event<PlayerDeathInfo> OnPlayerDeath;
  static eng::Event<WaveSystemFinishedInfo> OnWaveSystemFinished;
  static eng::Event<WaveRoundStartInfo> OnWaveSystemRoundStart;
  static eng::Event<WaveRoundEndInfo> OnWaveSystemRoundEnd;
  static eng::Event<InventoryFinishedInfo> OnInventorySystemFinished;
  static eng::Event<RewardPointsInfo> OnRewardPoints;
  static eng::Event<EndGameInfo> OnEndGame;

  static void ZombieDied(ZombieDeathInfo info);
  static void ZombieDamaged();
  static void ZombieLimbDamaged(LimbHitInfo info);
  static void PlayerDied(PlayerDeathInfo info);
  static void WaveSystemFinished(WaveSystemFinishedInfo info);
  static void WaveSystemRoundStarted(WaveRoundStartInfo info);
  static void WaveSystemRoundEnded(WaveRoundEndInfo info);
  static void InventorySystemFinished(InventoryFinishedInfo info);
  static void RewardPoints(RewardPointsInfo info);
  static void EndGame(EndGameInfo info);

  // Drops every handler of all ten events. Levels never need it (subscribers leave when disabled); tests
  // use it to start clean.
  static void ClearAll();
  // Handlers registered over all ten events; tests check that subscribes and unsubscribes balance.
  static std::size_t HandlerCount();
};

}  // namespace holdout
