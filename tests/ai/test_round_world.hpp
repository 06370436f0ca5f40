#pragma once
// A round director on a floor with one spawn zone, fed by wave data made in the test and a stand-in agent
// that records its spawns. Agents die only when the test says so.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../game/player_world.hpp"
#include "ai/ai_agent.hpp"
#include "ai/ai_spawn_zone.hpp"
#include "ai/ai_wave_data.hpp"
#include "ai/ai_wave_system.hpp"
#include "ai/zombie_profiles.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"

namespace holdout::testing {

// An agent that keeps what it was spawned with; a spawn health above 0 becomes its health.
struct RoundAgent : VKLAI {
  std::vector<AISpawnArgs> spawns;
  void Spawn(AISpawnArgs args) override {
    VKLAI::Spawn(args);
    spawns.push_back(args);
    health = args.health > 0 ? args.health : 100.f;
  }
};

struct Hooks {
  std::vector<WaveRoundStartInfo> started;
  std::vector<WaveRoundEndInfo> ended;
  std::vector<WaveSystemFinishedInfo> finished;
  void OnStart(WaveRoundStartInfo i) { started.push_back(i); }
  void OnEnd(WaveRoundEndInfo i) { ended.push_back(i); }
  void OnFinished(WaveSystemFinishedInfo i) { finished.push_back(i); }
};

class RoundWorld : public PlayerWorld {
 protected:
  // A frame of 1/16 s: countdowns and spawn pacing add up exactly in floats (frames are capped at 0.1 s).
  static constexpr float kTick = 0.0625f;
  void tick(int frames = 1) { world.stepFrames(frames, kTick); }

  void SetUp() override {
    PlayerWorld::SetUp();
    world.registry().component<RoundAgent>("test.RoundAgent");
    agentTemplate = eng::Template::fromEntry({{"name", "Round Agent"},
                                              {"components",
                                               {{{"type", "test.RoundAgent"}, {"fields", nlohmann::json::object()}},
                                                {{"type", "eng.NavAgent"}, {"fields", nlohmann::json::object()}}}}});
    bareTemplate = eng::Template::fromEntry({{"name", "Not An Agent"}});
    VKLGameplayEvents::OnWaveSystemRoundStart.subscribe(hooks, &Hooks::OnStart);
    VKLGameplayEvents::OnWaveSystemRoundEnd.subscribe(hooks, &Hooks::OnEnd);
    VKLGameplayEvents::OnWaveSystemFinished.subscribe(hooks, &Hooks::OnFinished);
  }

  std::string id(const std::string& leaf) const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return "test/rounds/" + std::string(info->test_suite_name()) + "/" + info->name() + "/" + leaf;
  }

  // Wave data under a per-test asset id, with one template set holding the given templates.
  AIWaveData& makeWave(const std::string& name, std::vector<const eng::Template*> templates, int maxSpawnCount = 32,
                       float timeBetweenSpawns = kTick, float multiplier = 1) {
    auto set = std::make_unique<AISpawnData>();
    for (const eng::Template* t : templates) set->aiTemplates.emplace_back(t);
    auto* spawnData = static_cast<AISpawnData*>(eng::assets().add(id(name + "-set"), std::move(set)));
    auto health = std::make_unique<VKLZombieAIHealthProfile>();
    health->startHealth = health->trackedHealth = 150;
    AIHealthInfo add100;
    add100.healthCalculation = HealthCalcEnum::Add;
    add100.healthValueAdded = 100;
    health->healthInfos.push_back(add100);
    auto* profile = static_cast<VKLZombieAIHealthProfile*>(eng::assets().add(id(name + "-health"), std::move(health)));
    auto wave = std::make_unique<AIWaveData>();
    wave->spawnableAI.emplace_back(spawnData);
    wave->healthProfile = profile;
    wave->maxSpawnCount = maxSpawnCount;
    wave->timeBetweenSpawns = timeBetweenSpawns;
    wave->maxSpawnCountMultiplier = multiplier;
    return *static_cast<AIWaveData*>(eng::assets().add(id(name), std::move(wave)));
  }

  // A director ("director") with its fields, and a zone ("zone") of `points` spawn points that is active.
  eng::LoadReport loadDirector(nlohmann::json fields, int points = 3) {
    nlohmann::json kids = nlohmann::json::array();
    for (int i = 0; i < points; ++i)
      kids.push_back({{"id", "point-" + std::to_string(i)}, {"transform", {{"position", {2.0 * i, 0, 5}}}}});
    fields["activeSpawnZone"] = {{"object", "zone"}};
    nlohmann::json objects = {
        {{"id", "director"}, {"name", "Director"}, {"components", {{{"type", "AIWaveSystem"}, {"fields", fields}}}}},
        {{"id", "zone"},
         {"name", "Zone"},
         {"components", {{{"type", "AISpawnZone"}, {"fields", {{"waveSystem", {{"object", "director"}}}}}}}},
         {"children", kids}}};
    eng::LoadReport r = loadLevel(objects);
    director = eng::findFirst<AIWaveSystem>(true);
    zone = eng::findFirst<AISpawnZone>(true);
    return r;
  }

  static nlohmann::json waveList(std::initializer_list<const AIWaveData*> waves) {
    nlohmann::json list = nlohmann::json::array();
    for (const AIWaveData* w : waves) list.push_back({{"asset", w->assetId()}});
    return list;
  }

  // Live agents of a wave data, in spawn order.
  static std::vector<RoundAgent*> alive(const AIWaveData& wave) {
    std::vector<RoundAgent*> out;
    for (const auto& r : wave.SpawnedAI())
      if (auto* a = dynamic_cast<RoundAgent*>(r.get()); a && a->gameObject().activeInHierarchy() && !a->IsDead())
        out.push_back(a);
    return out;
  }
  static void killAll(const AIWaveData& wave) {
    for (RoundAgent* a : alive(wave)) a->Die();
  }

  std::unique_ptr<eng::Template> agentTemplate, bareTemplate;
  Hooks hooks;
  AIWaveSystem* director = nullptr;
  AISpawnZone* zone = nullptr;
};

}  // namespace holdout::testing
