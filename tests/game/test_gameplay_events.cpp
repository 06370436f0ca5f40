// The gameplay event hub: registrations, changes during a raise, and the nested raises at player death.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gameplay_events.hpp"
#include "engine/core/engine.hpp"
#include "engine/testing/test_world.hpp"
#include "frontend/game_manager.hpp"
#include "game_registration.hpp"
#include "game_test.hpp"
#include "player_rig.hpp"

using namespace holdout;

namespace {

struct Counter {
  int hits = 0;
  void OnDamaged() { ++hits; }
};

// Changes the hub from inside a raise.
struct Meddler {
  Counter* late = nullptr;
  Counter* victim = nullptr;
  void OnDamaged() {
    if (late) VKLGameplayEvents::OnZombieDamaged.subscribe(*late, &Counter::OnDamaged);
    if (victim) VKLGameplayEvents::OnZombieDamaged.unsubscribe(*victim, &Counter::OnDamaged);
  }
};

// Stand-ins for the round director and the game manager around a player's death.
struct FakeWaveSystem {
  int round = 3;
  void OnPlayerDeath(PlayerDeathInfo) { VKLGameplayEvents::WaveSystemFinished({round}); }
};
struct FakeGameManager {
  std::vector<std::string> log;
  void OnPlayerDeath(PlayerDeathInfo info) { log.push_back("death:" + info.username); }
  void OnWaveSystemFinished(WaveSystemFinishedInfo info) { log.push_back("round:" + std::to_string(info.round)); }
  void OnInventoryFinished(InventoryFinishedInfo info) { log.push_back("points:" + std::to_string(info.points)); }
};

using GameplayEvents = holdout::testing::GameTest;

TEST_F(GameplayEvents, RegistrationsAreCountedAndRemovedOneAtATime) {
  VKLGameplayEvents::ZombieDamaged();   // nobody listens: nothing happens

  Counter c;
  VKLGameplayEvents::OnZombieDamaged.subscribe(c, &Counter::OnDamaged);
  VKLGameplayEvents::OnZombieDamaged.subscribe(c, &Counter::OnDamaged);
  VKLGameplayEvents::ZombieDamaged();
  EXPECT_EQ(c.hits, 2);

  // A handler built afresh for the same receiver and operation is equal: it removes one registration.
  void (Counter::*fresh)() = &Counter::OnDamaged;
  VKLGameplayEvents::OnZombieDamaged.unsubscribe(c, fresh);
  VKLGameplayEvents::ZombieDamaged();
  EXPECT_EQ(c.hits, 3);

  Counter stranger;
  VKLGameplayEvents::OnZombieDamaged.unsubscribe(stranger, &Counter::OnDamaged);
  EXPECT_EQ(VKLGameplayEvents::OnZombieDamaged.count(), 1u);
  VKLGameplayEvents::OnZombieDamaged.unsubscribe(c, &Counter::OnDamaged);
  EXPECT_EQ(VKLGameplayEvents::HandlerCount(), 0u);
}

TEST_F(GameplayEvents, ARaiseWorksOnTheListAsItBegan) {
  Counter late, victim;
  Meddler m{&late, &victim};
  VKLGameplayEvents::OnZombieDamaged.subscribe(m, &Meddler::OnDamaged);
  VKLGameplayEvents::OnZombieDamaged.subscribe(victim, &Counter::OnDamaged);

  VKLGameplayEvents::ZombieDamaged();
  EXPECT_EQ(late.hits, 0);     // added during the raise: first runs on the next one
  EXPECT_EQ(victim.hits, 1);   // removed during the raise: still ran in it

  m.late = nullptr;
  VKLGameplayEvents::ZombieDamaged();
  EXPECT_EQ(late.hits, 1);
  EXPECT_EQ(victim.hits, 1);
}

TEST_F(GameplayEvents, PlayerDeathDeliversRoundAndPointsBeforeItReturns) {
  fakes::PlayerRig rig;
  world.step();
  rig.inventory->AddPoints(730);

  FakeWaveSystem waves;
  FakeGameManager manager;
  VKLGameplayEvents::OnPlayerDeath.subscribe(waves, &FakeWaveSystem::OnPlayerDeath);
  VKLGameplayEvents::OnPlayerDeath.subscribe(manager, &FakeGameManager::OnPlayerDeath);
  VKLGameplayEvents::OnWaveSystemFinished.subscribe(manager, &FakeGameManager::OnWaveSystemFinished);
  VKLGameplayEvents::OnInventorySystemFinished.subscribe(manager, &FakeGameManager::OnInventoryFinished);

  rig.vitals->Health().currentValue = 40;
  rig.vitals->RemoveHealth(40);   // exactly the health left: lethal

  // The inventory subscribed when it was enabled, before the two stand-ins.
  EXPECT_EQ(manager.log, (std::vector<std::string>{"points:730", "round:3", "death:VKL PLAYER"}));
  EXPECT_FALSE(rig.inventoryObject->activeSelf());   // hidden only after the raise
}

// The whole escape, up to the game-over panel: the game manager reads the wallet itself, and the inventory
// reports nothing at any point of it.
TEST_F(GameplayEvents, AnEscapeRaisesNoInventoryReport) {
  fakes::PlayerRig rig;
  auto& gameManager = eng::createObject("Game Manager").addComponent<VKLGameManager>();
  world.step();
  rig.inventory->AddPoints(730);
  FakeGameManager reports;
  VKLGameplayEvents::OnInventorySystemFinished.subscribe(reports, &FakeGameManager::OnInventoryFinished);

  VKLGameplayEvents::EndGame({"Ana", true});
  world.stepSeconds(0.5f);
  ASSERT_TRUE(gameManager.GameOverShown());
  EXPECT_TRUE(gameManager.Result().won);
  EXPECT_EQ(gameManager.Result().points, 730);
  EXPECT_TRUE(reports.log.empty());
}

TEST_F(GameplayEvents, SubscribersLeaveWhenDisabledOrDestroyed) {
  const std::size_t before = VKLGameplayEvents::HandlerCount();
  {
    fakes::PlayerRig rig;
    EXPECT_EQ(VKLGameplayEvents::HandlerCount(), before + 5);   // the inventory's five
    rig.inventory->setEnabled(false);
    EXPECT_EQ(VKLGameplayEvents::HandlerCount(), before);
    rig.inventory->setEnabled(true);
    eng::destroy(*rig.root);
  }
  world.step();
  EXPECT_EQ(VKLGameplayEvents::HandlerCount(), before);
}

}  // namespace
