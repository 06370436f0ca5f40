// Regenerating stats and the player's vitals: timings, stamina against sprint and jump, death and revive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gameplay_events.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player/entity_stat.hpp"
#include "player/perk_data.hpp"
#include "player_rig.hpp"

using namespace holdout;
using holdout::fakes::PlayerRig;

namespace {

// Leaves everything else at its default. The timings in these tests rest on a 5 s delay and a rate
// of 25 per second.
EntityStat stat(float current, float max = 100) {
  EntityStat s;
  s.currentValue = current;
  s.maxValue = max;
  return s;
}

// Changed at 1 with a 10 s delay, the stat may regenerate only after 11, and a 0.1 s tick then
// adds 25 * 0.1 = 2.5. The change at 12 moves the limit to 22, so the tick at 21 adds nothing.
// With the rate doubled, the tick at 22.5 adds 5.
TEST(EntityStat, RegenerationWaitsStrictlyPastTheScaledDelaySinceTheLastChange) {
  EntityStat s = stat(50);
  s.regenerate = true;
  s.regenerationDelayMultiplier = 2;   // 5 s becomes 10 s
  s.MarkChanged(1.0);
  s.Tick(11.0, 0.1f);                  // exactly at the end of the delay: not yet
  EXPECT_EQ(s.currentValue, 50);
  EXPECT_FALSE(s.isRegenerating);
  s.Tick(11.05, 0.1f);
  EXPECT_FLOAT_EQ(s.currentValue, 52.5f);
  EXPECT_TRUE(s.isRegenerating);

  s.MarkChanged(12.0);                 // a new change restarts the wait
  s.Tick(21.0, 0.1f);
  EXPECT_FLOAT_EQ(s.currentValue, 52.5f);
  s.regenerationMultiplier = 2;
  s.Tick(22.5, 0.1f);
  EXPECT_FLOAT_EQ(s.currentValue, 57.5f);
}

// The tick at 6 starts regeneration and raises the event. The change at 6 interrupts it until
// after 11, and the tick at 12 resumes without a second raise because regenStarted stays set.
TEST(EntityStat, RegenStartedIsRaisedOnceInTheStatsLife) {
  EntityStat s = stat(10);
  s.regenerate = true;
  int raised = 0;
  s.OnRegenStarted.addListener(nullptr, [&] { ++raised; });
  s.Tick(6, 0.1f);
  s.MarkChanged(6);
  s.Tick(7, 0.1f);                     // waiting again
  s.Tick(12, 0.1f);                    // regenerating again
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(s.regenStarted);
}

// If the change at 4 counted, draining could not begin before 9. It begins just after 5 instead,
// and one 0.1 s tick takes 2.5.
TEST(EntityStat, DegenerationCountsFromTimeZeroAndAddsItsSignedRate) {
  EntityStat s = stat(100);
  s.degenerate = true;
  s.degenerationRate = -25;            // a draining stat carries a negative rate
  s.MarkChanged(4.0);                  // changes do not move degeneration's reference
  s.Tick(5.0, 0.1f);
  EXPECT_EQ(s.currentValue, 100);
  s.Tick(5.01, 0.1f);
  EXPECT_FLOAT_EQ(s.currentValue, 97.5f);
  EXPECT_TRUE(s.isDegenerating && s.degenerateStarted);

  EntityStat filling = stat(90);       // the default positive rate fills, up to the maximum
  filling.degenerate = true;
  filling.Tick(6, 1);
  EXPECT_EQ(filling.currentValue, 100);

  // 1 - 25 would be -24, so the value is held at 0.
  EntityStat empty = stat(1);
  empty.degenerate = true;
  empty.degenerationRate = -25;
  empty.Tick(6, 1);
  EXPECT_EQ(empty.currentValue, 0);
}

// With a multiplier of 0.5 the effective maximum is 50, but the value stays at 100 until a tick
// regenerates and clamps it. Code that lowers a maximum can therefore see a value above it for a
// while.
TEST(EntityStat, TheEffectiveMaximumBoundsRegenerationButALoweredOneWaitsForATick) {
  EntityStat s = stat(100);
  s.regenerate = true;
  s.maxValueMultiplier = 0.5f;
  s.MarkChanged(0);
  s.Tick(1, 0.1f);                     // still waiting: nothing clamps
  EXPECT_EQ(s.currentValue, 100);
  s.Tick(6, 0.1f);
  EXPECT_EQ(s.currentValue, 50);

  s.maxValueMultiplier = 1;
  // 50 + 500 is cut to 100.
  s.Remove(-500);                      // a negative removal heals, to the maximum only
  EXPECT_EQ(s.currentValue, 100);
}

// The result is the current value times its own multiplier, divided by the effective maximum: 25 *
// 2 / 100 = 0.5 and 50 / (100 * 2) = 0.25. The last three cases have a zero or negative maximum
// and must give 0, not a division by zero or a negative share.
TEST(EntityStat, NormalizedIsZeroWithoutAPositiveMaximum) {
  struct Case {
    float current, max, maxMultiplier, normalizedMultiplier, expected;
  };
  for (Case c : {Case{50, 100, 1, 1, 0.5f}, Case{25, 100, 1, 2, 0.5f}, Case{50, 100, 2, 1, 0.25f},
                 Case{0, 0, 1, 1, 0}, Case{10, 100, 0, 1, 0}, Case{10, -5, 1, 1, 0}}) {
    EntityStat s = stat(c.current, c.max);
    s.maxValueMultiplier = c.maxMultiplier;
    s.normalizedValMult = c.normalizedMultiplier;
    EXPECT_FLOAT_EQ(s.GetNormalized(), c.expected) << c.current << " of " << c.max << " x" << c.maxMultiplier;
  }
}

// ---- the vitals on a player ----

struct DeathWatch {
  std::vector<std::string> names;
  // Sampled inside the handler, because once the damage call has returned the inventory is already
  // hidden and the order can no longer be seen.
  bool inventoryActiveDuringRaise = false;
  eng::GameObject* inventory = nullptr;
  void OnPlayerDeath(PlayerDeathInfo info) {
    names.push_back(info.username);
    inventoryActiveDuringRaise = inventory && inventory->activeSelf();
  }
};

// Members are built in declaration order, so the world exists before the registration and the
// registration before the rig. Moving the rig up would break that order.
class Vitals : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hub's events are static and outlive a test, so old listeners are dropped first. Clearing
    // after the subscription below would remove the watch as well.
    VKLGameplayEvents::ClearAll();
    rig.vitals->Health() = stat(100);
    rig.vitals->Stamina() = stat(100);
    watch.inventory = rig.inventoryObject;
    VKLGameplayEvents::OnPlayerDeath.subscribe(watch, &DeathWatch::OnPlayerDeath);
    world.step();   // everything starts
  }
  void TearDown() override {
    // The settings object is a local of one test and is already gone by now, so the global pointer
    // to it must not be kept.
    eng::setGlobalSettings(nullptr);
    VKLGameplayEvents::ClearAll();
  }
  // Steps whole frames and stops at the first one at or past the given time, so checks leave a
  // margin around each deadline. It needs a running clock: with time stopped, the loop would not
  // end.
  void stepUntil(double gameTime) {
    while (eng::time::now() < gameTime) world.step();
  }
  // Does its work in a constructor so that it can take place between two members. SetUp runs only
  // after the rig has been built.
  struct Registered {
    explicit Registered(eng::testing::TestWorld& w) { registerGame(w.registry()); }
  };
  eng::testing::TestWorld world;
  Registered registered{world};   // before the rig's components are made
  PlayerRig rig;
  DeathWatch watch;
};

// 5 - 10 is held at 0 as soon as the jump is raised, but the character's permissions follow at the
// next step. The checks at 4.95 and 5.1 s lie on either side of the 5 s delay, which runs from the
// jump.
TEST_F(Vitals, AJumpCostsTenStaminaAndEmptyStaminaForbidsSprintAndJump) {
  EntityStat& stamina = rig.vitals->Stamina();
  stamina.currentValue = 5;
  stamina.regenerate = true;
  rig.character->jumped.raise();
  EXPECT_EQ(stamina.currentValue, 0);
  EXPECT_EQ(rig.hud->staminaTween, 0);
  const double jumpedAt = eng::time::now();

  world.step();
  EXPECT_FALSE(rig.character->canSprint);
  EXPECT_FALSE(rig.character->canJump);

  stepUntil(jumpedAt + 4.95);   // within the regeneration delay since the jump
  EXPECT_EQ(stamina.currentValue, 0);
  stepUntil(jumpedAt + 5.1);
  EXPECT_GT(stamina.currentValue, 0);
  EXPECT_TRUE(rig.character->canSprint);
  EXPECT_TRUE(rig.character->canJump);
  EXPECT_FLOAT_EQ(rig.hud->staminaBar, stamina.GetNormalized());
}

// At -50 per second from time 5, about half is left at 6 and nothing at 7. The flags switch as
// soon as the sprint is seen, although the value does not move until the delay is over.
TEST_F(Vitals, ASprintDrainsStaminaOnlyAfterTheLevelHasRunTheDelayThenStops) {
  EntityStat& stamina = rig.vitals->Stamina();
  stamina.degenerationRate = -50;
  rig.character->sprinting = true;

  stepUntil(4.9);   // degeneration counts its delay from time 0
  EXPECT_EQ(stamina.currentValue, 100);
  EXPECT_TRUE(stamina.degenerate);
  EXPECT_FALSE(stamina.regenerate);

  stepUntil(6.0);
  EXPECT_NEAR(stamina.currentValue, 50, 2);
  stepUntil(7.2);
  EXPECT_EQ(stamina.currentValue, 0);
  EXPECT_FALSE(rig.character->sprinting);
  // Reaching zero must end the sprint once, not again on each later frame with empty stamina.
  EXPECT_EQ(rig.character->stopSprintCalls, 1);
  EXPECT_EQ(rig.character->stopTheSprintCalls, 1);
  EXPECT_FALSE(stamina.degenerate);
  EXPECT_TRUE(stamina.regenerate);
}

// 60 of 100 leaves 0.4 on the bar, and taking exactly the remaining 40 already kills. The two
// later hits must add no pulse, sound, animation or announcement.
TEST_F(Vitals, DeathIsAnnouncedOnceWithTheUserNameBeforeTheInventoryHides) {
  EXPECT_EQ(CurrentUsername(), "VKL PLAYER");   // no settings yet
  eng::SettingsCollection settings;
  settings.getOrCreateString("username", "Ana");
  eng::setGlobalSettings(&settings);

  rig.vitals->RemoveHealth(60);
  EXPECT_EQ(rig.hud->bloodPulses, 1);
  EXPECT_FLOAT_EQ(rig.hud->healthTween, 0.4f);
  rig.vitals->RemoveHealth(40);   // exactly what is left
  rig.vitals->RemoveHealth(10);   // already dead: ignored
  rig.vitals->RemoveHealth(10);

  EXPECT_EQ(watch.names, (std::vector<std::string>{"Ana"}));
  EXPECT_TRUE(watch.inventoryActiveDuringRaise);
  EXPECT_FALSE(rig.inventoryObject->activeSelf());
  EXPECT_EQ(rig.hud->bloodPulses, 2);
  EXPECT_EQ(rig.hub->deathSounds, 1);
  EXPECT_EQ(rig.arms->deathAnimations, 1);
  EXPECT_TRUE(rig.character->prone);
  EXPECT_FALSE(rig.character->inputEnabled);
  EXPECT_FALSE(rig.vitals->Health().regenerate);

  // The player object stays active for about 2.5 s after death, and the two checks lie on either
  // side of that moment.
  const double diedAt = eng::time::now();
  stepUntil(diedAt + 2.4);
  EXPECT_TRUE(rig.root->activeSelf());
  stepUntil(diedAt + 2.6);
  EXPECT_FALSE(rig.root->activeSelf());
}

// The perk is used up at the moment of the fatal hit, while health, input and the HUD's perk icon
// are checked after the revive about 2.5 s later.
TEST_F(Vitals, LifeSaverTurnsTheFirstDeathIntoARevive) {
  VKLPerkData lifeSaver;
  lifeSaver.itemName = "Life Saver";
  rig.inventory->AddPerk(lifeSaver);
  rig.values->SetPlayerValue("HealthMultiplier", 2);
  // Copies the new multiplier into the stat. The effective maximum becomes 200 but the current
  // value stays at 100, so the 150 damage below is still fatal.
  rig.vitals->RefreshMultiplier();
  EntityStat& health = rig.vitals->Health();

  rig.vitals->RemoveHealth(150);
  EXPECT_TRUE(watch.names.empty());
  EXPECT_TRUE(rig.vitals->IsReviving());
  EXPECT_FALSE(rig.inventory->HasPerk("Life Saver"));
  EXPECT_EQ(rig.arms->injectAnimations, 1);
  EXPECT_TRUE(rig.character->prone);
  EXPECT_FALSE(rig.character->inputEnabled);

  const double downedAt = eng::time::now();
  rig.vitals->RemoveHealth(5);   // downed: no more damage
  EXPECT_EQ(rig.hud->bloodPulses, 1);
  stepUntil(downedAt + 2.4);
  // Just before the revive ends, health must still be at zero.
  EXPECT_EQ(health.currentValue, 0);
  stepUntil(downedAt + 2.6);
  EXPECT_FALSE(rig.vitals->IsReviving());
  EXPECT_EQ(health.currentValue, 100);   // the base maximum: half of the effective 200
  EXPECT_FLOAT_EQ(health.GetNormalized(), 0.5f);
  EXPECT_TRUE(health.regenerate);
  EXPECT_TRUE(rig.character->inputEnabled);
  EXPECT_FALSE(rig.character->prone);
  EXPECT_EQ(rig.hud->despawnedPerks, (std::vector<std::string>{"Life Saver"}));
  EXPECT_TRUE(rig.inventoryObject->activeSelf());

  rig.vitals->RemoveHealth(100);   // the perk is spent: this one kills
  EXPECT_EQ(watch.names.size(), 1u);
}

// With a regeneration delay shorter than the revive, a downed player would heal, become a target again,
// and still take no damage until the revive ended.
TEST_F(Vitals, ADownedPlayerDoesNotRegenerateUntilTheReviveEnds) {
  VKLPerkData lifeSaver;
  lifeSaver.itemName = "Life Saver";
  rig.inventory->AddPerk(lifeSaver);
  EntityStat& health = rig.vitals->Health();
  health.regenerate = true;
  // Counted from the hit, regeneration would be due after 1 s, well before the check at 2.4 s, so
  // only a block during the revive can keep the player at zero.
  health.regenerationDelay = 1;

  rig.vitals->RemoveHealth(100);
  const double downedAt = eng::time::now();
  stepUntil(downedAt + 2.4);
  EXPECT_FALSE(health.IsAlive());
  EXPECT_TRUE(rig.vitals->IsReviving());
  stepUntil(downedAt + 3);
  EXPECT_FALSE(rig.vitals->IsReviving());
  // By 3 s the revive has given health back and regeneration is switched on again.
  EXPECT_GT(health.currentValue, 0);
  EXPECT_TRUE(health.regenerate);
}

// Each name gets a different number, so a value copied into the wrong field shows up. The health
// delay has no name of its own and must keep its 1.
TEST_F(Vitals, RefreshMultiplierCopiesTheFiveNamedValues) {
  rig.values->SetPlayerValue("StaminaRegenMultiplier", 2);
  rig.values->SetPlayerValue("StaminaMultiplier", 3);
  rig.values->SetPlayerValue("StaminaRegenDelayMultiplier", 0.5f);
  rig.values->SetPlayerValue("HealthRegenMultiplier", 4);
  rig.values->SetPlayerValue("HealthMultiplier", 5);
  rig.vitals->RefreshMultiplier();
  const EntityStat& s = rig.vitals->Stamina();
  const EntityStat& h = rig.vitals->Health();
  EXPECT_EQ(s.regenerationMultiplier, 2);
  EXPECT_EQ(s.maxValueMultiplier, 3);
  EXPECT_EQ(s.regenerationDelayMultiplier, 0.5f);
  EXPECT_EQ(h.regenerationMultiplier, 4);
  EXPECT_EQ(h.maxValueMultiplier, 5);
  EXPECT_EQ(h.regenerationDelayMultiplier, 1);   // no named value for it
}

}  // namespace
