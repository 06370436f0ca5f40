#pragma once
// A part of the level where zombies appear: its trigger (a trigger collider on the same object) makes it
// the round director's active zone when the player walks in, and its direct children are the spawn points.
#include <optional>
#include <vector>

#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"

namespace holdout {

class AIWaveSystem;

class AISpawnZone : public eng::Component, public eng::ITriggerReceiver {
 public:
  static constexpr const char* kPlayerTag = "Player";

  AIWaveSystem* WaveSystem() const { return waveSystem.get(); }
  const std::vector<eng::Ref<eng::Transform>>& SpawnPoints() const { return spawnPoints; }

  // The position of a uniformly drawn spawn point that still exists; none when there is none.
  std::optional<eng::vec3> GetRandomSpawnPoint() const;
  // Without a director set in data, the one on this object or its nearest ancestor. Then the direct
  // children become the spawn points; a zone without children keeps the list it was given.
  void CollectSpawnPoints();

  void onTriggerEnter(eng::Collider& other) override;

  void start() override;
  // Reports, at load, a zone that no director will ever read and a zone with nowhere to spawn.
  void validate(eng::LoadReport& r) override;

  static void describe(eng::Fields<AISpawnZone>& f);

  eng::Ref<AIWaveSystem> waveSystem;
  std::vector<eng::Ref<eng::Transform>> spawnPoints;

 private:
  AIWaveSystem* FindWaveSystem();
  bool warnedNoDirector_ = false;
};

}  // namespace holdout
