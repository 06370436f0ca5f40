// Power-ups: drops from zombie deaths and round ends, the pickup, and each effect of collecting one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ai/zombie_world.hpp"
#include "ai/ai_wave_data.hpp"
#include "ai/barricade.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/platform/summary.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/graphic.hpp"
#include "player/player_hud.hpp"
#include "player/player_inventory.hpp"
#include "player/player_values.hpp"
#include "weapons/gun_data.hpp"
#include "weapons/player_gun.hpp"
#include "world/powerup.hpp"
#include "world/powerup_data.hpp"
#include "world/powerup_system.hpp"

using namespace holdout;

namespace {

// Drives the power-up code inside a small arena by raising game events and calling the director
// directly, then reads pools, player values, HUD entries and the log. A test builds its kinds with
// makeKind or makeTimed, hands them to makeDirector, which also starts the director, and steps the
// world so that countdowns, pickups and expiry run. The kinds and waves live in the engine's asset
// store, while the fixture owns the templates they spawn from. hub has to exist before a test
// activates a kind or reads a value, so makeDirector or loadArena comes first.
class Powerups : public holdout::testing::ZombieWorld {
 protected:
  void TearDown() override {
    // The reward budget is static and would carry a changed value into the next test, so it goes
    // back to its default here.
    AIBarricade::rewardBudget = AIBarricade::kDefaultRewardBudget;
    ZombieWorld::TearDown();
  }

  std::string id(const std::string& leaf) const {
    // The running test's name is part of the path, so two tests can both make a "Double Points"
    // without sharing one asset. Within one test the names of kinds and waves have to differ,
    // because makeKind and makeWave use the same prefix.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return "test/powerups/" + std::string(info->name()) + "/" + leaf;
  }

  // A kind with its own pickup template (a trigger sphere on the IgnoreRaycast layer) and a HUD entry
  // template whose timer text is a child.
  VKLPowerupData& makeKind(const std::string& name, float chance = 1) {
    auto owned = std::make_unique<VKLPowerupData>();
    owned->powerUpName = name;
    owned->powerupSpawnChance = chance;
    // The store takes over the object and owned is empty afterwards, so all later writes go
    // through data.
    auto* data = static_cast<VKLPowerupData*>(eng::assets().add(id(name), std::move(owned)));
    // The VKLPowerup fields stay empty, so the kind a pickup gives does not come from this
    // template. Tests that compare powerupData therefore see what spawning put there.
    auto pickup = eng::Template::fromEntry(
        {{"name", name + " Pickup"},
         {"layer", "IgnoreRaycast"},
         {"components",
          {{{"type", "VKLPowerup"}, {"fields", nlohmann::json::object()}},
           {{"type", "eng.SphereCollider"}, {"fields", {{"radius", 0.5}, {"isTrigger", true}}}}}}});
    // timerText is bound by id: the "timer" it names has to match the id of the child below, or
    // the entry has no text to count down in.
    auto entry = eng::Template::fromEntry(
        {{"id", "entry"},
         {"name", name + " Entry"},
         {"components",
          {{{"type", "eng.RectTransform"}, {"fields", nlohmann::json::object()}},
           {{"type", "VKLPowerupUI"}, {"fields", {{"timerText", {{"object", "timer"}}}}}}}},
         {"children",
          {{{"id", "timer"},
            {"name", "Timer"},
            {"components",
             {{{"type", "eng.RectTransform"}, {"fields", nlohmann::json::object()}},
              {{"type", "eng.Text"}, {"fields", nlohmann::json::object()}}}}}}}});
    // The refs are made from raw pointers. Moving the unique_ptrs into the vector afterwards
    // leaves the templates at the same address, so the refs stay valid.
    data->powerupPrefab = eng::TemplateRef(pickup.get());
    data->powerupUIPrefab = eng::TemplateRef(entry.get());
    templates.push_back(std::move(pickup));
    templates.push_back(std::move(entry));
    return *data;
  }

  // No duration is set here, so the timed tests run on the kind's default, which they observe as
  // 30 seconds. Each pair in values is a player value's name and what it should read while the
  // kind runs.
  VKLPowerupData& makeTimed(const std::string& name, std::vector<PowerupPlayerValue> values, bool spawnUI = true) {
    VKLPowerupData& k = makeKind(name);
    k.isTimed = true;
    k.spawnUI = spawnUI;
    k.modifyPlayerValues = true;
    k.powerupPlayerValues = std::move(values);
    return k;
  }

  AIWaveData& makeWave(const std::string& name) {
    return *static_cast<AIWaveData*>(eng::assets().add(id(name), std::make_unique<AIWaveData>()));
  }

  // The arena with the player and a HUD whose power-up holder is a child; then a director of the kinds.
  VKLPowerupSystem& makeDirector(std::vector<VKLPowerupData*> kinds, VKLPowerupData* maxAmmo = nullptr,
                                 std::vector<AIWaveData*> maxAmmoWaves = {}) {
    // A test that needs objects in place before the director, such as the barricade test, loads
    // the arena itself, and it is then not loaded a second time.
    if (!hub) loadArena();
    // One HUD serves several directors. A test that destroys it has to set hud back to null to get
    // a new one here.
    if (!hud) {
      eng::GameObject& canvas = eng::createObject("HUD");
      eng::GameObject& holder = eng::createObject("Power-up Icons");
      holder.transform().setParent(&canvas.transform(), false);
      hud = &canvas.addComponent<VKLPlayerUI>();
      hud->powerupUIHolder = eng::Ref<eng::Transform>(&holder.transform());
    }
    // The lists are filled between adding the component and the step below, because the director
    // starts in that step and reports an empty list there.
    eng::GameObject& g = eng::createObject("Power-ups");
    auto& d = g.addComponent<VKLPowerupSystem>();
    for (VKLPowerupData* k : kinds) d.powerups.emplace_back(k);
    d.maxAmmoPowerup = maxAmmo;
    // Duplicates are kept on purpose: {&listed, &listed} becomes two entries, and each of them
    // counts when the round ends.
    for (AIWaveData* w : maxAmmoWaves) d.maxAmmoWaves.emplace_back(w);
    world.step();   // the director starts
    return d;
  }

  // Live pickups of a kind.
  static int pickups(const VKLPowerupData& k) { return eng::pool::stats(*k.PowerupPrefab()).live; }
  // Finds pickups of all kinds together, so callers compare powerupData to pick out one kind.
  static std::vector<VKLPowerup*> livePickups() {
    std::vector<VKLPowerup*> all;
    eng::findAll(all);
    return all;
  }

  std::string timerText(const VKLPowerupSystem& d, const VKLPowerupData& k) const {
    VKLPowerupUI* ui = d.EntryOf(k);
    return ui && ui->timerText.get() ? ui->timerText.get()->text() : std::string("<none>");
  }

  // Needs hub. The tests expect 1 here once a multiplier has ended and nothing else had set it.
  float value(const std::string& name) { return hub->GetPlayerValues()->GetPlayerValue(name, 1).value; }

  // Keeps the templates alive for the refs inside the kinds. Holding them by unique_ptr means that
  // a growing vector never moves a template.
  std::vector<std::unique_ptr<eng::Template>> templates;
  VKLPlayerUI* hud = nullptr;
};

// Each death first picks one of the two kinds evenly and then rolls that kind's chance. Rare comes
// to 1/2 * 0.1 = 1/20, or 100 of 2000 deaths, and Common to 1/2 * 0.3 = 3/20, or 300. Rolling both
// kinds on each death would give about 200 and 600, far outside the bounds.
TEST_F(Powerups, EachDeathDrawsOneKindAndRollsOnlyItsChance) {
  VKLPowerupData& rare = makeKind("Rare", 0.1f);
  VKLPowerupData& common = makeKind("Common", 0.3f);
  makeDirector({&rare, &common});
  // Seeded before the first death, so the counts are the same on each run.
  eng::testing::seedRandom(1234);

  constexpr int kDeaths = 2000;
  int before = 0;
  // The world is not stepped inside this loop, so no pickup expires or is collected, and the live
  // count is a running total of drops. That is why now - before is the yield of a single death.
  for (int i = 0; i < kDeaths; ++i) {
    VKLGameplayEvents::ZombieDied({{}, {float(i % 20), 0, 30}});
    const int now = pickups(rare) + pickups(common);
    ASSERT_LE(now - before, 1) << "one kind at most per kill";
    before = now;
  }
  // Expected 1 in 20 and 3 in 20 of the deaths; the bounds are four standard deviations wide.
  EXPECT_NEAR(pickups(rare), kDeaths / 20, 40);
  // With n = 2000 and p = 0.15 the standard deviation is sqrt(2000 * 0.15 * 0.85), about 16, and
  // four of them give 64. The same sum gives about 39 for Rare and 72 for both kinds together.
  EXPECT_NEAR(pickups(common), kDeaths * 3 / 20, 64);
  EXPECT_NEAR(pickups(rare) + pickups(common), kDeaths / 5, 72);
}

// A round's drop lands where the last death's drop position was, so the order of events matters: a
// round end before any death, then a death, then an unlisted and a listed round.
TEST_F(Powerups, DropsLieAMetreAboveTheDeathAndListedRoundsEndWithMaxAmmunition) {
  VKLPowerupData& always = makeKind("Always", 1);
  VKLPowerupData& maxAmmo = makeKind("Max Ammo");
  AIWaveData& listed = makeWave("listed");
  AIWaveData& other = makeWave("other");
  VKLPowerupSystem& d = makeDirector({&always}, &maxAmmo, {&listed, &listed});

  VKLGameplayEvents::WaveSystemRoundEnded({&listed, 0});   // before any death: at the origin
  ASSERT_EQ(pickups(maxAmmo), 2) << "a wave listed twice drops twice";
  for (VKLPowerup* p : livePickups()) {
    if (p->powerupData.get() == &maxAmmo) {
      EXPECT_EQ(p->transform().position(), eng::vec3(0.f));
    }
  }

  // The drop position is the death raised by one: (4, 0, 7) becomes (4, 1, 7). Always has chance 1
  // and is the sole kind in the list, so the death is certain to drop it.
  VKLGameplayEvents::ZombieDied({{}, {4, 0, 7}});
  ASSERT_EQ(pickups(always), 1);
  EXPECT_EQ(d.lastDropPosition, eng::vec3(4, 1, 7));
  VKLGameplayEvents::WaveSystemRoundEnded({&other, 1});
  EXPECT_EQ(pickups(maxAmmo), 2) << "an unlisted round drops nothing";
  VKLGameplayEvents::WaveSystemRoundEnded({&listed, 2});
  // The two pickups of the first round are still live, so the second listed round brings the count
  // from 2 to 4.
  EXPECT_EQ(pickups(maxAmmo), 4);
  // The condition leaves out the first round's pickups, which still lie at the origin. The Always
  // pickup and the later round's two have to share the death's drop position.
  for (VKLPowerup* p : livePickups()) {
    const eng::vec3 at = p->transform().position();
    if (p->powerupData.get() == &always || at != eng::vec3(0.f)) {
      EXPECT_EQ(at, eng::vec3(4, 1, 7));
    }
  }
}

// The report is written when the director starts, which makeDirector's step has already brought
// about. The death afterwards has no kind to draw from and must leave no pickup behind.
TEST_F(Powerups, AnEmptyListIsReportedAndDropsNothing) {
  makeDirector({});
  EXPECT_TRUE(world.log().contains(VKLPowerupSystem::kNoPowerupsLine));
  VKLGameplayEvents::ZombieDied({{}, {1, 0, 1}});
  EXPECT_TRUE(livePickups().empty());
}

TEST_F(Powerups, AnUncollectedPickupGoesAfter30SecondsAndAnEarlyCollectionDoesNotTakeItsNextLife) {
  VKLPowerupData& k = makeKind("Kind");
  makeDirector({&k});
  k.SpawnPowerup({10, 1, 10});
  // 29.5 s is just inside the 30 s life, and the further second takes it to 30.5 s, just past it.
  world.stepSeconds(29.5f);
  EXPECT_EQ(pickups(k), 1);
  world.stepSeconds(1.f);
  EXPECT_EQ(pickups(k), 0);

  eng::GameObject* first = k.SpawnPowerup({10, 1, 10});
  world.stepSeconds(10.f);
  eng::pool::despawn(*first);   // collected early
  eng::GameObject* second = k.SpawnPowerup({10, 1, 10});
  // The rest of the test depends on this reuse: with another instance, a timer left over from the
  // first life could not touch the second.
  ASSERT_EQ(first, second) << "the pool reuses the instance";
  // The first life began 35 s ago and the second 25 s ago, so a leftover timer would have removed
  // the pickup by now. Six more seconds bring the second life to 31 s, and it goes on its own
  // time.
  world.stepSeconds(25.f);   // past the first life's 30 s
  EXPECT_TRUE(eng::pool::isLive(*second));
  world.stepSeconds(6.f);
  EXPECT_FALSE(eng::pool::isLive(*second));
}

TEST_F(Powerups, ThePlayerWalkingInCollectsItAndOtherCollidersLeaveIt) {
  VKLPowerupData& points = makeTimed("Double Points", {{"PointsMultiplier", 2}});
  makeDirector({&points});
  eng::GameObject& other = eng::createObject("Crate");
  auto& crate = other.addComponent<eng::BoxCollider>();

  eng::GameObject* far = points.SpawnPowerup({10, 1, 10});
  // The handler is called by hand with the crate's collider, so the tag check is tested without
  // moving anything through the physics.
  far->getComponent<VKLPowerup>()->onTriggerEnter(crate);
  EXPECT_TRUE(eng::pool::isLive(*far)) << "not tagged \"Player\"";

  // Spawned inside the character, so the few frames below find the overlap and collect it. The
  // pickup at (10, 1, 10) is out of reach and stays, which shows that collecting one leaves
  // another of the same kind alone.
  eng::GameObject* here = points.SpawnPowerup(character->transform().position() + eng::vec3(0, 0.9f, 0));
  world.stepFrames(3);
  EXPECT_FALSE(eng::pool::isLive(*here));
  EXPECT_TRUE(eng::pool::isLive(*far));
  EXPECT_EQ(value("PointsMultiplier"), 2);
}

TEST_F(Powerups, ATimedKindCountsDownOnTheHudRestartsWhenCollectedAgainAndEndsWithItsValues) {
  VKLPowerupData& points = makeTimed("Double Points", {{"PointsMultiplier", 2}});
  VKLPowerupSystem& d = makeDirector({&points});
  d.ActivatePowerup(points, *hub);
  VKLPowerupUI* entry = d.EntryOf(points);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->transform().parent(), hud->PowerupUIHolder());
  EXPECT_EQ(timerText(d, points), "30");
  EXPECT_EQ(value("PointsMultiplier"), 2);
  // The extra 0.05 s steps clear of the whole-second boundary: 28.95 s remain and the text reads
  // 29. After 17 s more, 11.95 s remain and SecondsLeft gives 12.
  world.stepSeconds(1.05f);
  EXPECT_EQ(timerText(d, points), "29");
  world.stepSeconds(17.f);
  EXPECT_EQ(d.SecondsLeft(points), 12);

  nlohmann::ordered_json summary;
  eng::summary::fill(summary);
  ASSERT_TRUE(summary.contains("powerups"));
  // An ordered_json object compares its keys in order too, so this fixes name before secondsLeft
  // as well as the values.
  EXPECT_EQ(summary["powerups"], nlohmann::ordered_json::parse(R"([{"name": "Double Points", "secondsLeft": 12}])"));

  d.ActivatePowerup(points, *hub);   // again while it runs: back to 30, the same entry
  EXPECT_EQ(timerText(d, points), "30");
  EXPECT_EQ(d.EntryOf(points), entry);
  EXPECT_EQ(hud->PowerupUIHolder()->childCount(), 1);
  // Counted from the restart, 29 s leave 1. Had the second collection not restarted the clock, the
  // 12 s left would have run out long before.
  world.stepSeconds(29.f);
  EXPECT_EQ(d.SecondsLeft(points), 1);
  world.stepSeconds(1.f);
  EXPECT_EQ(d.SecondsLeft(points), 0);
  EXPECT_EQ(d.EntryOf(points), nullptr);
  // The entry is still read after it has expired, which relies on the pool keeping the object
  // rather than destroying it.
  EXPECT_FALSE(eng::pool::isLive(entry->gameObject()));
  EXPECT_EQ(value("PointsMultiplier"), 1);
  // Cleared first, so the array filled earlier cannot stand in for the new one. With nothing
  // running the key is still written, with an empty array.
  summary = {};
  eng::summary::fill(summary);
  EXPECT_EQ(summary["powerups"], nlohmann::ordered_json::array());
}

TEST_F(Powerups, AnExpiredKindGivesBackWhatAPerkHadSetAndTheVitalsFollow) {
  VKLPowerupData& damage = makeTimed("Insta", {{"DamageMultiplier", 2}, {"HealthMultiplier", 2}}, false);
  VKLPowerupSystem& d = makeDirector({&damage});
  // Set before the activation, because the value in place at that moment is the one that has to
  // return. Ending at 1 instead of 1.5 would mean the perk was lost.
  hub->GetPlayerValues()->SetPlayerValue("DamageMultiplier", 1.5f);   // a bought perk
  d.ActivatePowerup(damage, *hub);
  EXPECT_EQ(value("DamageMultiplier"), 2);
  // The maximum of 100 is doubled by the HealthMultiplier of 2, so the vitals follow the value
  // without a separate call.
  EXPECT_FLOAT_EQ(vitals->Health().EffectiveMax(), 200);
  EXPECT_EQ(d.EntryOf(damage), nullptr) << "no HUD entry asked for";
  world.stepSeconds(30.05f);
  EXPECT_EQ(value("DamageMultiplier"), 1.5f);
  EXPECT_EQ(value("HealthMultiplier"), 1);
  EXPECT_FLOAT_EQ(vitals->Health().EffectiveMax(), 100) << "the expired multiplier stops counting at once";
}

// The countdown belongs to the director: switching off the player object does not stop it, and
// switching off the director does. Of the 33.15 s stepped here, the 3 s with the director inactive
// do not count, so 30.15 s have run at the end.
TEST_F(Powerups, TheCountdownOutlivesThePlayerObjectAndADirectorPause) {
  VKLPowerupData& points = makeTimed("Double Points", {{"PointsMultiplier", 2}});
  VKLPowerupSystem& d = makeDirector({&points});
  d.ActivatePowerup(points, *hub);
  hub->gameObject().setActive(false);   // a level's timed disable
  world.stepSeconds(5.05f);
  EXPECT_EQ(d.SecondsLeft(points), 25);
  hub->gameObject().setActive(true);

  d.gameObject().setActive(false);
  world.stepSeconds(3.f);
  EXPECT_EQ(d.SecondsLeft(points), 25) << "stands still with its director";
  d.gameObject().setActive(true);
  world.stepSeconds(25.1f);
  EXPECT_EQ(d.SecondsLeft(points), 0);
  EXPECT_EQ(value("PointsMultiplier"), 1);
}

// The kind is an asset that outlives both directors, so the test would notice running state stored
// in it. The second director has to begin at 0 seconds left although the first was stopped at 27.
TEST_F(Powerups, ANewLevelsDirectorStartsEveryKindIdleWhateverTheLastLevelLeftRunning) {
  VKLPowerupData& points = makeTimed("Double Points", {{"PointsMultiplier", 2}});
  VKLPowerupSystem& first = makeDirector({&points});
  first.ActivatePowerup(points, *hub);
  world.stepSeconds(3.05f);
  ASSERT_EQ(first.SecondsLeft(points), 27);
  eng::destroy(first.gameObject());   // the level goes, with its HUD
  eng::destroy(hud->gameObject());
  // Cleared because the object is being destroyed; makeDirector then builds a second HUD, and the
  // new entry has to hang under that one.
  hud = nullptr;
  world.step();
  EXPECT_EQ(value("PointsMultiplier"), 1) << "its effect ended with it";

  VKLPowerupSystem& second = makeDirector({&points});
  EXPECT_EQ(VKLPowerupSystem::Instance(), &second);
  EXPECT_EQ(second.SecondsLeft(points), 0);
  second.ActivatePowerup(points, *hub);
  ASSERT_NE(second.EntryOf(points), nullptr) << "a fresh entry on the new HUD";
  EXPECT_EQ(second.EntryOf(points)->transform().parent(), hud->PowerupUIHolder());
  EXPECT_EQ(timerText(second, points), "30");
}

TEST_F(Powerups, KillAllKillsTheLivingZombiesOfItsWavesOnceEachWithPointsAndDrops) {
  AIWaveData& wave = makeWave("wave");
  VKLPowerupData& nuke = makeKind("Nuke");
  // The nuke is activated directly and is not in the director's list, so the deaths below can drop
  // nothing but Drop.
  nuke.killAllAI = true;
  nuke.waveDatas.emplace_back(&wave);
  VKLPowerupData& drop = makeKind("Drop", 1);
  VKLPowerupSystem& d = makeDirector({&drop});
  VKLZombieAI& a = spawnZombie({5, 0, 5});
  VKLZombieAI& b = spawnZombie({-5, 0, 5});
  VKLZombieAI& dead = spawnZombie({5, 0, -5});
  // The kill-all finds its victims through the wave, so the zombies are registered with it by
  // hand.
  for (VKLZombieAI* z : {&a, &b, &dead}) wave.RegisterAI(*z);
  world.step();
  // Killed before the counter subscribes, so this death is missing from deaths but has already
  // left the first Drop pickup.
  dead.Hit(rayHit(1e6f));
  ASSERT_EQ(pickups(drop), 1);

  // A death handler that spawns a zombie into the same wave, as the round director may.
  struct Spawner {
    std::function<VKLZombieAI&()> spawn;
    AIWaveData* wave;
    VKLZombieAI* spawned = nullptr;
    void OnDeath(ZombieDeathInfo) {
      // Two zombies die in the kill-all. The guard spawns for the first death only and keeps the
      // pointer the checks use later.
      if (spawned) return;
      spawned = &spawn();
      wave->RegisterAI(*spawned);
    }
  } spawner{[this]() -> VKLZombieAI& { return spawnZombie({0, 0, -8}); }, &wave};
  VKLGameplayEvents::OnZombieDeath.subscribe(spawner, &Spawner::OnDeath);
  int deaths = 0;
  struct Counter {
    int* n;
    void OnDeath(ZombieDeathInfo) { ++*n; }
  } counter{&deaths};
  VKLGameplayEvents::OnZombieDeath.subscribe(counter, &Counter::OnDeath);

  const int points = hub->GetInventory()->Points();
  d.ActivatePowerup(nuke, *hub);
  EXPECT_TRUE(a.IsDead());
  EXPECT_TRUE(b.IsDead());
  EXPECT_EQ(deaths, 2) << "the corpse is not killed again";
  ASSERT_NE(spawner.spawned, nullptr);
  EXPECT_FALSE(spawner.spawned->IsDead()) << "one spawned during the kill-all was not in the list it walked";
  EXPECT_EQ(hub->GetInventory()->Points() - points, 2 * 50);
  // One pickup from the early death and one from each of the two kill-all deaths make three, as
  // Drop has a chance of 1.
  EXPECT_EQ(pickups(drop), 3) << "each death may drop again";
  // Both handlers are local objects that the static event refers to, so they are taken off before
  // they go out of scope.
  VKLGameplayEvents::OnZombieDeath.unsubscribe(spawner, &Spawner::OnDeath);
  VKLGameplayEvents::OnZombieDeath.unsubscribe(counter, &Counter::OnDeath);
}

TEST_F(Powerups, RepairAllPutsBackEveryPlankOfEveryBarricade) {
  VKLPowerupData& carpenter = makeKind("Carpenter");
  carpenter.repairAllBarricades = true;
  loadArena();
  std::vector<AIBarricade*> windows;
  for (int i = 0; i < 2; ++i) {
    eng::GameObject& g = eng::createObject("Window " + std::to_string(i));
    auto& b = g.addComponent<AIBarricade>();
    // Five slots without models are enough, since the test reads just the plank count, which
    // starts at 5.
    b.barricadeModels.resize(5);
    windows.push_back(&b);
  }
  VKLPowerupSystem& d = makeDirector({&carpenter});
  for (AIBarricade* b : windows) {
    // The step inside makeDirector has started the windows too, so their planks are in place
    // before the damage begins.
    ASSERT_EQ(b->planksLeft, 5);
    for (int i = 0; i < 4; ++i) b->Damage({});
  }
  // The first window keeps one plank and the second has none, so the repair is tried on a partly
  // broken barricade and on an empty one.
  windows[1]->Damage({});
  d.ActivatePowerup(carpenter, *hub);
  for (AIBarricade* b : windows) EXPECT_EQ(b->planksLeft, 5);
}

TEST_F(Powerups, MaxAmmunitionFillsEveryGunToAtLeastItsStartingReserve) {
  VKLPowerupData& maxAmmo = makeKind("Max Ammo");
  maxAmmo.fillAmmo = true;
  VKLPowerupSystem& d = makeDirector({&maxAmmo});
  auto* rifle = eng::assets().load<VKLGunData>("data/guns/rifle");
  ASSERT_NE(rifle, nullptr);
  hub->GetInventory()->AddNewEquipable(rifle);
  // Gives the inventory time to bring the rifle into the hand, as the next line reads the gun
  // being held.
  world.stepSeconds(1.f);
  auto* gun = dynamic_cast<VKLPlayerGun*>(hub->GetInventory()->GetCurrentEquipable());
  ASSERT_NE(gun, nullptr);
  const int start = rifle->startingReserve;

  // Takes away all but five rounds of the starting reserve, so the refill has something to do.
  gun->AddAmmo(-start + 5);
  d.ActivatePowerup(maxAmmo, *hub);
  EXPECT_EQ(gun->GetReserve(), start);
  // The second activation starts above the starting reserve. Setting the reserve to start would
  // lose these 60 rounds.
  gun->AddAmmo(60);   // bought at a wall station
  d.ActivatePowerup(maxAmmo, *hub);
  EXPECT_EQ(gun->GetReserve(), start + 60) << "a refill never lowers the reserve";
}

}  // namespace

namespace {

// The shipped kinds and Outpost's director: one of each effect, each with a pickup that gives its own kind
// and the HUD entry of the timed one.
TEST_F(Powerups, TheShippedDirectorNamesOneKindOfEachEffectWithItsPickupAndEntry) {
  loadArena();
  const eng::Template* group = eng::assets().load<eng::Template>("templates/outpost/powerups");
  ASSERT_NE(group, nullptr);
  eng::instantiate(*group);
  world.step();
  VKLPowerupSystem* d = VKLPowerupSystem::Instance();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->powerups.size(), 4u);
  // The kind dropped at round ends is the same asset as the first entry of the list, not a copy
  // with its own settings.
  EXPECT_EQ(d->maxAmmoPowerup.get(), d->powerups[0].get());
  EXPECT_FALSE(d->maxAmmoWaves.empty());
  int timed = 0, kill = 0, repair = 0, fill = 0;
  for (const auto& ref : d->powerups) {
    const VKLPowerupData* k = ref.get();
    ASSERT_NE(k, nullptr);
    SCOPED_TRACE(k->PowerupName());
    EXPECT_GT(k->PowerupSpawnChance(), 0);
    EXPECT_NE(k->Icon(), nullptr);
    eng::GameObject* pickup = k->SpawnPowerup({3, 1, 3});
    ASSERT_NE(pickup, nullptr);
    ASSERT_NE(pickup->getComponent<VKLPowerup>(), nullptr);
    EXPECT_EQ(pickup->getComponent<VKLPowerup>()->powerupData.get(), k);
    EXPECT_NE(pickup->getComponent<VKLPowerup>()->collectSound.get(), nullptr);
    // Each flag adds 0 or 1, so a total of 1 means exactly one kind has that effect. The timed
    // kind also has to ask for a HUD entry, and the kill-all kind has to name at least one wave,
    // or it is not counted.
    timed += k->isTimed && k->spawnUI;
    kill += k->killAllAI && !k->waveDatas.empty();
    repair += k->repairAllBarricades;
    fill += k->fillAmmo;
  }
  EXPECT_EQ(timed, 1);
  EXPECT_EQ(kill, 1);
  EXPECT_EQ(repair, 1);
  EXPECT_EQ(fill, 1);

  // This test takes its director from the shipped template and not from makeDirector, so it builds
  // the HUD itself, before anything timed is activated.
  eng::GameObject& canvas = eng::createObject("HUD");
  eng::GameObject& holder = eng::createObject("Power-up Icons");
  holder.transform().setParent(&canvas.transform(), false);
  auto& ui = canvas.addComponent<VKLPlayerUI>();
  ui.powerupUIHolder = eng::Ref<eng::Transform>(&holder.transform());
  for (const auto& ref : d->powerups)
    if (ref->isTimed) d->ActivatePowerup(*ref, *hub);
  // One timed kind was activated, so the holder has one child, and children()[0] is that kind's
  // entry.
  ASSERT_EQ(holder.transform().childCount(), 1);
  auto* entry = holder.transform().children()[0]->gameObject().getComponent<VKLPowerupUI>();
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->timerText.get(), nullptr);
  EXPECT_EQ(entry->timerText.get()->text(), "30");
  ASSERT_NE(entry->icon.get(), nullptr);
  EXPECT_NE(entry->icon.get()->sprite.get(), nullptr);
  EXPECT_FALSE(world.log().contains(eng::log::Level::Error, "")) << world.log().dump();
}

}  // namespace
