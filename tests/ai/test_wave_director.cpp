// The round director: the count formula, quota and alive cap by round, the end of a round, spawns that
// cannot happen, a director without wave data, and the report at the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ai/round_summary.hpp"
#include "engine/core/log.hpp"
#include "engine/pool/pool.hpp"
#include "test_round_world.hpp"

using namespace holdout;
using holdout::testing::RoundAgent;
using holdout::testing::RoundWorld;

namespace {

// Every spawn a wave data handed out, over all lives of its pooled agents.
std::vector<AISpawnArgs> spawnsOf(const AIWaveData& wave) {
  std::vector<AISpawnArgs> all;
  for (const auto& r : wave.SpawnedAI())
    if (const auto* a = dynamic_cast<const RoundAgent*>(r.get()))
      all.insert(all.end(), a->spawns.begin(), a->spawns.end());
  return all;
}

TEST(WaveCount, FollowsTheFormulaWithHalvesToEven) {
  struct Row {
    int round, count;
  };
  // 1 player, base 24, 6 per player. Round 3: 27 x 0.5 = 13.5 goes to 14.
  const Row rows[] = {{0, 7},  {1, 7},   {2, 8},   {3, 14},  {4, 19},  {5, 24},  {6, 28},  {7, 28},  {8, 29},
                      {9, 29}, {10, 33}, {11, 35}, {12, 37}, {13, 39}, {14, 42}, {15, 44}, {20, 60}, {30, 105}};
  for (const Row& r : rows) EXPECT_EQ(AIWaveSystem::AISpawnCount(r.round, 1, 6, 24), r.count) << "round " << r.round;
  // Two players: the per-player part is 6 x (2 - 1).
  EXPECT_EQ(AIWaveSystem::AISpawnCount(6, 2, 6, 24), 31);
  // A huge round saturates instead of overflowing.
  EXPECT_EQ(AIWaveSystem::AISpawnCount(2000000000, 1, 6, 24), 2147483647);
}

// ---------------- quota and alive cap, round by round ----------------

struct QuotaCase {
  int round;
  int maxSpawnCount;
  float multiplier;
  int quota;
};

void PrintTo(const QuotaCase& c, std::ostream* os) {
  *os << "round " << c.round << ", cap " << c.maxSpawnCount << ", x" << c.multiplier;
}

class WaveQuota : public RoundWorld, public ::testing::WithParamInterface<QuotaCase> {};

TEST_P(WaveQuota, SpawnsTheQuotaNeverAboveTheCap) {
  const QuotaCase c = GetParam();
  AIWaveData& wave = makeWave("w", {agentTemplate.get()}, c.maxSpawnCount, 0.1f, c.multiplier);
  ASSERT_FALSE(loadDirector({{"waves", waveList({&wave})},
                             {"timeBetweenWaves", 1},
                             {"simulateWaves", c.round > 0},
                             {"wavesToSimulate", c.round}})
                   .hasErrors())
      << world.log().dump();
  ASSERT_NE(director, nullptr);
  world.stepSeconds(1.05f);
  ASSERT_EQ(hooks.started.size(), 1u);
  EXPECT_EQ(hooks.started[0].round, c.round);
  EXPECT_EQ(director->GetRoundQuota(), c.quota);

  int maxAlive = 0;
  bool heldAtCap = false;
  for (int frames = 0; hooks.ended.empty() && frames < 20000; ++frames) {
    world.step(0.05f);
    maxAlive = std::max(maxAlive, wave.AIAlive());
    // Deaths only at the cap (or once all are out): the cap must hold the rest back meanwhile.
    if (wave.AIAlive() >= c.maxSpawnCount && !heldAtCap) {
      const int left = wave.AILeftToSpawn();
      world.stepFrames(10, 0.05f);
      EXPECT_EQ(wave.AILeftToSpawn(), left);
      EXPECT_EQ(wave.AIAlive(), c.maxSpawnCount);
      heldAtCap = true;
    }
    if (wave.AIAlive() >= c.maxSpawnCount || wave.AILeftToSpawn() == 0)
      if (auto live = alive(wave); !live.empty()) live.front()->Die();
  }
  ASSERT_EQ(hooks.ended.size(), 1u) << "the round never ended";
  EXPECT_EQ(hooks.ended[0].round, c.round);
  EXPECT_EQ(maxAlive, std::min(c.maxSpawnCount, c.quota));
  EXPECT_EQ(heldAtCap, c.quota >= c.maxSpawnCount);

  const std::vector<AISpawnArgs> spawns = spawnsOf(wave);
  ASSERT_EQ(static_cast<int>(spawns.size()), c.quota);
  // Health compounds from 150 by 100 per round start, simulated ones included; the last spawn gets index 0.
  const float health = 150.f + 100.f * static_cast<float>(c.round + 1);
  for (std::size_t i = 0; i < spawns.size(); ++i) {
    EXPECT_EQ(spawns[i].round, c.round);
    EXPECT_FLOAT_EQ(spawns[i].health, health);
  }
  std::vector<int> indices;
  for (const AISpawnArgs& s : spawns) indices.push_back(s.spawnIndex);
  std::sort(indices.begin(), indices.end());
  for (int i = 0; i < c.quota; ++i) EXPECT_EQ(indices[static_cast<std::size_t>(i)], i);
}

INSTANTIATE_TEST_SUITE_P(Rounds, WaveQuota,
                         ::testing::Values(QuotaCase{0, 32, 1, 7}, QuotaCase{3, 5, 1, 14}, QuotaCase{5, 4, 1.5f, 36},
                                           QuotaCase{1, 3, 0.5f, 3}, QuotaCase{10, 24, 1, 33}),
                         [](const ::testing::TestParamInfo<QuotaCase>& i) {
                           return "Round" + std::to_string(i.param.round) + "Cap" +
                                  std::to_string(i.param.maxSpawnCount);
                         });

// ---------------- the end of a round ----------------

TEST_F(RoundWorld, RoundEndsOnlyWhenNothingIsAliveOrLeftToSpawn) {
  AIWaveData& a = makeWave("a", {agentTemplate.get()});
  AIWaveData& b = makeWave("b", {agentTemplate.get()});
  ASSERT_FALSE(loadDirector({{"waves", waveList({&a, &b})}, {"timeBetweenWaves", 2}}).hasErrors())
      << world.log().dump();

  // The first round starts in the very frame the 2 s countdown reaches 0.
  tick(31);
  EXPECT_TRUE(hooks.started.empty());
  tick();
  ASSERT_EQ(hooks.started.size(), 1u);
  EXPECT_EQ(hooks.started[0].round, 0);
  EXPECT_EQ(a.AILeftToSpawn(), 7);

  // Everything spawned so far dies, but some are still to come: the round goes on.
  tick(3);
  EXPECT_EQ(a.AIAlive(), 3);
  killAll(a);
  tick();
  EXPECT_TRUE(hooks.ended.empty());
  EXPECT_TRUE(director->RoundInProgress());

  // All spawned, some alive: still on.
  tick(3);
  ASSERT_EQ(a.AILeftToSpawn(), 0);
  std::vector<RoundAgent*> live = alive(a);
  ASSERT_EQ(live.size(), 4u);
  // One goes back to the pool without dying: it is out of the round.
  eng::pool::despawn(live[0]->gameObject());
  live[1]->Die();
  live[2]->Die();
  tick(4);
  EXPECT_TRUE(hooks.ended.empty());
  EXPECT_EQ(a.AIAlive(), 1);

  live[3]->Die();
  tick();
  ASSERT_EQ(hooks.ended.size(), 1u);
  EXPECT_EQ(hooks.ended[0].round, 0);
  EXPECT_EQ(hooks.ended[0].wave, &a);
  EXPECT_EQ(director->GetCurrentWaveCounter(), 1);
  EXPECT_EQ(director->CurrentWaveIndex(), 1);
  EXPECT_FLOAT_EQ(director->GetCountdown(), 2.f);
  EXPECT_FALSE(director->RoundInProgress());

  // After the pause the next round runs on the next wave data, and the list wraps after it.
  tick(31);
  EXPECT_EQ(hooks.started.size(), 1u);
  tick();
  ASSERT_EQ(hooks.started.size(), 2u);
  EXPECT_EQ(hooks.started[1].round, 1);
  EXPECT_EQ(b.AILeftToSpawn(), 7);
  for (int i = 0; i < 200 && hooks.ended.size() < 2; ++i) {
    tick();
    killAll(b);
  }
  ASSERT_EQ(hooks.ended.size(), 2u);
  EXPECT_EQ(hooks.ended[1].wave, &b);
  EXPECT_EQ(director->CurrentWaveIndex(), 0);
  EXPECT_EQ(a.SpawnedAI().size(), 7u);  // each agent listed once, however often reused
}

// ---------------- spawns that cannot happen ----------------

struct BrokenSpawn {
  const char* what;
  bool zone = true;  // the director starts with its zone set
  int points = 3;
  bool agentTemplate = true;
  bool templates = true;
};

void PrintTo(const BrokenSpawn& c, std::ostream* os) { *os << c.what; }

class WaveSpawnFailure : public RoundWorld, public ::testing::WithParamInterface<BrokenSpawn> {};

TEST_P(WaveSpawnFailure, SpendsNothingLogsOnceAndRetriesNextFrame) {
  const BrokenSpawn c = GetParam();
  std::vector<const eng::Template*> templates;
  if (c.templates) templates.push_back(c.agentTemplate ? agentTemplate.get() : bareTemplate.get());
  AIWaveData& wave = makeWave("w", templates);
  loadDirector({{"waves", waveList({&wave})}, {"timeBetweenWaves", 0.5f}}, c.points);
  ASSERT_NE(director, nullptr);
  if (!c.zone) director->SetActiveSpawnZone(nullptr);
  world.log().clear();

  tick(8);
  ASSERT_EQ(hooks.started.size(), 1u);
  tick(20);
  EXPECT_EQ(wave.AILeftToSpawn(), 7) << c.what;
  EXPECT_EQ(wave.AIAlive(), 0);
  EXPECT_EQ(world.log().countContaining("cannot spawn"), 1u) << world.log().dump();
  if (!c.agentTemplate) {
    EXPECT_EQ(eng::pool::stats(*bareTemplate).live, 0);
  }

  // Put right, the very next frame spawns and spends one.
  if (!c.zone) director->SetActiveSpawnZone(zone);
  if (c.points == 0) {
    eng::GameObject& p = eng::createObject("Late Point");
    p.transform().setParent(&zone->transform(), false);
    zone->CollectSpawnPoints();
  }
  if (!c.agentTemplate || !c.templates) {
    AISpawnData* set = wave.spawnableAI[0].get();
    set->aiTemplates.assign(1, eng::TemplateRef(agentTemplate.get()));
  }
  tick();
  EXPECT_EQ(wave.AILeftToSpawn(), 6);
  EXPECT_EQ(wave.AIAlive(), 1);
}

INSTANTIATE_TEST_SUITE_P(Setups, WaveSpawnFailure,
                         ::testing::Values(BrokenSpawn{"NoActiveZone", false},
                                           BrokenSpawn{"ZoneWithoutPoints", true, 0},
                                           BrokenSpawn{"TemplateWithoutAgent", true, 3, false},
                                           BrokenSpawn{"SetWithoutTemplates", true, 3, true, false}),
                         [](const ::testing::TestParamInfo<BrokenSpawn>& i) { return std::string(i.param.what); });

// ---------------- a director without wave data ----------------

TEST_F(RoundWorld, EmptyWaveListIsALoadErrorAndDisablesTheDirector) {
  eng::LoadReport r = loadDirector({{"waves", nlohmann::json::array()}, {"timeBetweenWaves", 0.5f}});
  EXPECT_TRUE(r.hasErrors());
  bool named = false;
  for (const auto& p : r.problems()) named = named || p.field.find("waves") != std::string::npos;
  EXPECT_TRUE(named);
  ASSERT_NE(director, nullptr);
  EXPECT_FALSE(director->enabled());
  EXPECT_EQ(director->GetCurrentWave(), nullptr);
  world.stepSeconds(2);
  EXPECT_TRUE(hooks.started.empty());
}

TEST_F(RoundWorld, StartIndexOutsideTheListIsClamped) {
  AIWaveData& a = makeWave("a", {agentTemplate.get()});
  AIWaveData& b = makeWave("b", {agentTemplate.get()});
  eng::LoadReport r =
      loadDirector({{"waves", waveList({&a, &b})}, {"currentWaveIndex", 5}, {"timeBetweenWaves", 0.5f}});
  EXPECT_FALSE(r.hasErrors());
  EXPECT_EQ(director->CurrentWaveIndex(), 1);
  EXPECT_EQ(director->GetCurrentWave(), &b);
  // Set out of range at run time: warned and clamped, never indexed past the end.
  director->currentWaveIndex = 9;
  EXPECT_EQ(director->GetCurrentWave(), &b);
  EXPECT_TRUE(world.log().contains("Wave index out of bounds"));
}

// ---------------- the end of the run ----------------

TEST_F(RoundWorld, ReportsTheRoundOnPlayerDeathAndEscapeAndPlaysOn) {
  AIWaveData& a = makeWave("a", {agentTemplate.get()});
  loadDirector({{"waves", waveList({&a})}, {"timeBetweenWaves", 0.5f}});
  director->waveCounter = 4;
  VKLGameplayEvents::PlayerDied(PlayerDeathInfo{"someone"});
  VKLGameplayEvents::EndGame(EndGameInfo{"someone", true});
  ASSERT_EQ(hooks.finished.size(), 2u);
  EXPECT_EQ(hooks.finished[0].round, 4);
  EXPECT_EQ(hooks.finished[1].round, 4);
  tick(16);
  EXPECT_EQ(hooks.started.size(), 1u);

  // Disabled, it no longer listens.
  director->setEnabled(false);
  VKLGameplayEvents::PlayerDied(PlayerDeathInfo{"someone"});
  EXPECT_EQ(hooks.finished.size(), 2u);
}

// ---------------- the runner's summary ----------------

TEST_F(RoundWorld, SummaryShowsTheRoundAsThePlayerSeesItWithAliveAndKills) {
  AIWaveData& a = makeWave("a", {agentTemplate.get()});
  loadDirector({{"waves", waveList({&a})}, {"timeBetweenWaves", 0.5f}});
  tick(11);  // the round starts after 8 frames; three spawn
  VKLGameplayEvents::ZombieDied(ZombieDeathInfo{});
  VKLGameplayEvents::ZombieDied(ZombieDeathInfo{});
  nlohmann::ordered_json out;
  WriteRoundSummary(out);
  EXPECT_EQ(out["round"], 1);
  EXPECT_EQ(out["zombiesAlive"], 3);
  EXPECT_EQ(out["kills"], 2);
}

}  // namespace
