// The player manager's spawn and the player hub: spawn points and facing, the spawn record before start,
// one manager per level, and damage, death and revive through the hub.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/user_name.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "player/perk_data.hpp"
#include "player/player_manager.hpp"
#include "player_world.hpp"

using namespace holdout;
using holdout::testing::PlayerWorld;

namespace {

// A level entry for a spawn point. Yaw 0 faces +Z, 90 faces +X and -90 faces -X, which the facing
// checks below rely on.
nlohmann::json point(const std::string& id, eng::vec3 pos, float yawDeg) {
  return {{"id", id}, {"name", id}, {"transform", {{"position", {pos.x, pos.y, pos.z}}, {"euler", {0, yawDeg, 0}}}}};
}

// A level entry for a manager that spawns the shipped player template. Its own position and yaw
// matter only when `points` is empty, because the player then starts at the manager.
nlohmann::json manager(const std::string& id, const std::vector<std::string>& points, eng::vec3 pos = eng::vec3(0.f),
                       float yawDeg = 0) {
  nlohmann::json refs = nlohmann::json::array();
  // Each point is referred to by its id, so a test has to put a point() with that id into the same
  // level.
  for (const auto& p : points) refs.push_back({{"object", p}});
  return {{"id", id},
          {"name", id},
          {"transform", {{"position", {pos.x, pos.y, pos.z}}, {"euler", {0, yawDeg, 0}}}},
          {"components",
           {{{"type", "VKLPlayerManager"},
             {"fields", {{"playerPrefab", {{"template", "templates/player"}}}, {"playerSpawnPoints", refs}}}}}}};
}

// Searches the whole scene and not just the manager's own player, so a second spawn by anyone
// shows up.
int playerCount() {
  std::vector<VKLPlayer*> all;
  eng::findAll(all, true);
  return static_cast<int>(all.size());
}

class PlayerSpawn : public PlayerWorld {};

TEST_F(PlayerSpawn, OnePointGivesItsPositionAndFacingAndTheRecordArrivesBeforeStart) {
  loadLevel({point("a", {3, 0, 2}, 90), manager("manager", {"a"})});
  VKLPlayerManager* m = VKLPlayerManager::Instance();
  ASSERT_NE(m, nullptr);
  VKLPlayer* p = m->GetPlayer();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(m->PlayerStartingPoints(), 500);

  // Woken but not started, and the points are already in: the record came in between.
  EXPECT_FALSE(p->GetInventory()->isStarted());
  // Start code can therefore rely on the starting points being set. If the record came later, the
  // inventory would start with a wrong balance.
  EXPECT_EQ(p->GetInventory()->Points(), 500);

  world.step();
  EXPECT_TRUE(p->GetInventory()->isStarted());
  // The tolerance is wider than in the tests that read the position before any step, since this
  // player has already moved through one step of simulation.
  EXPECT_NEAR(glm::length(p->transform().position() - eng::vec3(3, 0, 2)), 0.f, 0.03f);
  EXPECT_NEAR(glm::length(p->transform().forward() - eng::vec3(1, 0, 0)), 0.f, 1e-4f);
  EXPECT_EQ(p->transform().root().gameObject().tag(), "Player");
}

TEST_F(PlayerSpawn, PositionAndFacingComeFromTheSameRandomPoint) {
  std::set<std::string> seen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    // Fixed seeds make each run draw the same points, so the test cannot fail by chance. With
    // three points, twenty draws are plenty to meet each one.
    eng::testing::seedRandom(seed);
    loadLevel({point("north", {0, 0, 10}, 0), point("east", {10, 0, 0}, 90), point("west", {-10, 0, 0}, -90),
               manager("manager", {"north", "east", "west"})});
    VKLPlayer* p = VKLPlayerManager::Instance()->GetPlayer();
    ASSERT_NE(p, nullptr);
    const eng::vec3 at = p->transform().position(), fwd = p->transform().forward();
    // The position tells which point was drawn, and the facing must then be that point's. Separate
    // draws for the two would sooner or later pair, say, the north position with the east facing.
    if (glm::length(at - eng::vec3(0, 0, 10)) < 1e-3f) {
      seen.insert("north");
      EXPECT_NEAR(fwd.z, 1, 1e-4f);
    } else if (glm::length(at - eng::vec3(10, 0, 0)) < 1e-3f) {
      seen.insert("east");
      EXPECT_NEAR(fwd.x, 1, 1e-4f);
    } else if (glm::length(at - eng::vec3(-10, 0, 0)) < 1e-3f) {
      seen.insert("west");
      EXPECT_NEAR(fwd.x, -1, 1e-4f);
    } else {
      ADD_FAILURE() << "spawned away from every point, at " << at.x << ", " << at.z;
    }
    // Each load replaces the level before it, so the players of earlier seeds must not pile up.
    EXPECT_EQ(playerCount(), 1);
  }
  EXPECT_EQ(seen.size(), 3u) << "every point comes up";
}

TEST_F(PlayerSpawn, ASecondManagerDestroysItsObjectAndSpawnsNothing) {
  // The managers wake in level order, so "first" takes the slot. "second" has a valid point of its
  // own, which shows that it is the taken slot that stops its spawn.
  loadLevel({point("a", {0, 0, 0}, 0), point("b", {5, 0, 0}, 0), manager("first", {"a"}), manager("second", {"b"})});
  VKLPlayerManager* m = VKLPlayerManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject().name(), "first");
  world.step();
  EXPECT_EQ(eng::findObject("second"), nullptr);
  EXPECT_EQ(playerCount(), 1);
  EXPECT_EQ(VKLPlayerManager::Instance(), m);
}

TEST_F(PlayerSpawn, WithoutSpawnPointsThePlayerStartsAtTheManagerAndTheLoadSaysSo) {
  // The missing points are reported as an error but do not stop the load: the level still comes up
  // and the player stands at the manager, turned by 180 degrees to face -Z.
  eng::LoadReport report = loadLevel({manager("manager", {}, {4, 0, -3}, 180)});
  EXPECT_TRUE(report.hasErrors());
  bool named = false;
  // The problem has to name the field, so that whoever edits the level can find it. Other problems
  // in the report do not matter here.
  for (const auto& problem : report.problems()) named |= problem.field.find("playerSpawnPoints") != std::string::npos;
  EXPECT_TRUE(named);
  VKLPlayer* p = VKLPlayerManager::Instance()->GetPlayer();
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(glm::length(p->transform().position() - eng::vec3(4, 0, -3)), 0.f, 1e-3f);
  EXPECT_NEAR(p->transform().forward().z, -1, 1e-4f);
}

TEST_F(PlayerSpawn, TheNextLevelsManagerRegistersOnceTheOldOneIsGone) {
  loadLevel({point("a", {0, 0, 0}, 0), manager("old", {"a"})});
  world.step();
  // The old manager must free the slot before the new one wakes. Otherwise the new one would take
  // itself for a second manager and destroy its own object, as in the test above.
  loadLevel({point("b", {2, 0, 2}, 0), manager("new", {"b"})});   // a single-mode load replaces the level
  world.step();
  ASSERT_NE(VKLPlayerManager::Instance(), nullptr);
  EXPECT_EQ(VKLPlayerManager::Instance()->gameObject().name(), "new");
  ASSERT_NE(VKLPlayerManager::Instance()->GetPlayer(), nullptr);
  EXPECT_EQ(playerCount(), 1);
}

// ---- the hub ----

struct DeathWatch {
  // One entry per announced death, so the size is the number of deaths and the content shows the
  // name sent with them.
  std::vector<std::string> names;
  void OnPlayerDeath(PlayerDeathInfo info) { names.push_back(info.username); }
};

class PlayerHub : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    loadLevel({});
    spawnPlayer();
    VKLGameplayEvents::OnPlayerDeath.subscribe(watch, &DeathWatch::OnPlayerDeath);
    // Drops whatever sounds were recorded while loading and spawning, so the counts start at zero.
    eng::audio::recording()->clear();
  }
  // Counts the recorded one-shots whose clip is in the list. The list is a whole set because the
  // test cannot know which clip of it gets played.
  std::size_t oneShotsOf(const std::vector<eng::AssetRef<const eng::AudioClip>>& clips) {
    std::size_t n = 0;
    for (const auto& e : eng::audio::recording()->filter(eng::audio::AudioEventKind::OneShot))
      for (const auto& c : clips) n += e.clip == c.get() ? 1 : 0;
    return n;
  }
  DeathWatch watch;
};

TEST_F(PlayerHub, DamagePlaysAHurtSoundAndLowersHealthUntilDeathWhichIsAnnouncedOnce) {
  eng::SettingsCollection settings;
  // The hub takes the name from the global settings, and the death event below has to carry the
  // same one.
  settings.getOrCreateString("username", "Ana");
  eng::setGlobalSettings(&settings);
  EXPECT_EQ(hub->GetUsername(), "Ana");
  const VKLPlayerAudioProfile* profile = hub->AudioProfile();
  ASSERT_NE(profile, nullptr);
  ASSERT_FALSE(profile->damageSounds.empty());
  ASSERT_FALSE(profile->deathSounds.empty());
  IAITarget& target = *hub;

  target.Damage({30});
  EXPECT_FLOAT_EQ(vitals->Health().currentValue, 70);
  EXPECT_EQ(oneShotsOf(profile->damageSounds), 1u);
  EXPECT_TRUE(target.IsValid());

  target.Damage({70});   // exactly what is left
  EXPECT_FALSE(target.IsValid());
  // The killing blow plays a hurt sound as well as the death sound, so the hurt count goes to 2.
  EXPECT_EQ(oneShotsOf(profile->damageSounds), 2u);
  EXPECT_EQ(oneShotsOf(profile->deathSounds), 1u);
  EXPECT_EQ(watch.names, (std::vector<std::string>{"Ana"}));
  EXPECT_TRUE(character->IsProne());
  EXPECT_FALSE(character->InputEnabled());

  target.Damage({10});   // dead: no sound, no damage, no second death
  EXPECT_EQ(oneShotsOf(profile->damageSounds), 2u);
  EXPECT_EQ(watch.names.size(), 1u);
  EXPECT_EQ(vitals->Health().currentValue, 0);
}

TEST_F(PlayerHub, LifeSaverMakesTheFirstDeathARevive) {
  VKLPerkData lifeSaver;
  // The perk is recognised by its item name; no other field is set here.
  lifeSaver.itemName = "Life Saver";
  hub->GetInventory()->AddPerk(lifeSaver);

  hub->Damage({500});
  EXPECT_TRUE(watch.names.empty());
  EXPECT_TRUE(vitals->IsReviving());
  // A downed player is no valid target although no death was announced. The perk is used up at
  // this moment, not when the revive ends.
  EXPECT_FALSE(hub->IsValid());
  EXPECT_TRUE(character->IsProne());
  EXPECT_FALSE(hub->GetInventory()->HasPerk("Life Saver"));
  const std::size_t hurts = oneShotsOf(hub->AudioProfile()->damageSounds);
  hub->Damage({5});   // downed: nothing, not even the sound
  EXPECT_EQ(oneShotsOf(hub->AudioProfile()->damageSounds), hurts);

  // Long enough for the revive to finish, which restores full health, stands the player up and
  // gives input back.
  world.stepSeconds(2.6f);
  EXPECT_FALSE(vitals->IsReviving());
  EXPECT_TRUE(hub->IsValid());
  EXPECT_EQ(vitals->Health().currentValue, 100);
  EXPECT_FALSE(character->IsProne());
  EXPECT_TRUE(character->InputEnabled());

  hub->Damage({500});   // the perk is spent
  // No username is set in this test, so the death is announced under the default one.
  EXPECT_EQ(watch.names, (std::vector<std::string>{kDefaultUsername}));
}

TEST_F(PlayerHub, HandsOutItsPartsAndFollowsTheCharacter) {
  EXPECT_NE(hub->GetInventory(), nullptr);
  EXPECT_NE(hub->GetPlayerValues(), nullptr);
  EXPECT_NE(hub->GetFPCam(), nullptr);
  EXPECT_NE(hub->GetAudioSource(), nullptr);
  EXPECT_NE(hub->GetTransformOverride(), nullptr);
  EXPECT_EQ(FindPlayerHub(*hub->GetInventory()), hub);
  hub->SetOverride({0.1f, -0.2f, 0.3f});
  EXPECT_EQ(hub->GetTransformOverride()->ExtraOffset(), eng::vec3(0.1f, -0.2f, 0.3f));
  character->teleport({6, 0, -2});
  // Read with no step after the teleport and compared exactly: the hub's position comes straight
  // from the character and is not a copy refreshed once a frame.
  EXPECT_EQ(hub->GetPosition(), eng::vec3(6, 0, -2));
}

}  // namespace
