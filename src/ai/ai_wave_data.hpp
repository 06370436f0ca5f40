#pragma once
// What a round is made of: the wave data (template sets, health profile, pacing and caps), the template
// sets themselves and the round's start and end sounds. The round director cycles through a list of wave
// data; each wave data also keeps, for the whole level, every agent it ever spawned, so that the director
// can count the ones still alive.
#include <cstdint>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"

namespace eng {
class AudioClip;
class AudioSource;
class LoadReport;
class Template;
}  // namespace eng

namespace holdout {

class VKLAI;
class VKLZombieAIHealthProfile;

class AIWaveAudioData : public eng::Asset {
 public:
  static constexpr float kMinPitch = 0.9f;
  static constexpr float kMaxPitch = 1.1f;

  eng::AssetRef<const eng::AudioClip> waveStartAudioClip;
  eng::AssetRef<const eng::AudioClip> waveEndAudioClip;

  // A random pitch in [0.9, 1.1] on the source, then the clip once, over whatever the source plays.
  // A missing clip plays nothing and leaves the source alone.
  void PlayWaveStart(eng::AudioSource& source) const;
  void PlayWaveEnd(eng::AudioSource& source) const;

  static void describe(eng::Fields<AIWaveAudioData>& f);
};

// A set of agent templates to draw from; each template's root carries a VKLAI.
class AISpawnData : public eng::Asset {
 public:
  std::vector<eng::TemplateRef> aiTemplates;

  // Uniform over the entries that loaded; null when there is none.
  const eng::Template* GetRandomTemplate() const;

  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<AISpawnData>& f);
};

class AIWaveData : public eng::Asset {
 public:
  eng::AssetRef<AIWaveAudioData> waveAudioData;
  std::vector<eng::AssetRef<AISpawnData>> spawnableAI;
  eng::AssetRef<VKLZombieAIHealthProfile> healthProfile;
  float timeBetweenSpawns = 1;
  std::int32_t maxSpawnCount = 32;    // most of this wave data's agents alive at once
  float maxSpawnCountMultiplier = 1;  // multiplies the round's zombie count

  // ---- run-time state, reset by ResetWave at level start ----
  std::vector<eng::Ref<VKLAI>> spawnedAI;  // every agent this wave data spawned, each once
  std::int32_t aiLeftToSpawn = 0;

  VKLZombieAIHealthProfile* HealthProfile() const { return healthProfile.get(); }
  float TimeBetweenSpawns() const { return timeBetweenSpawns; }
  std::int32_t MaxSpawnCount() const { return maxSpawnCount; }
  float MaxSpawnCountMultiplier() const { return maxSpawnCountMultiplier; }
  const AIWaveAudioData* WaveAudioData() const { return waveAudioData.get(); }
  const std::vector<eng::Ref<VKLAI>>& SpawnedAI() const { return spawnedAI; }
  std::int32_t AILeftToSpawn() const { return aiLeftToSpawn; }
  void SetAILeftToSpawn(std::int32_t n) { aiLeftToSpawn = n; }

  // Agents of spawnedAI that are alive now, counted afresh: the object still exists, is in the level
  // (not back in the pool) and the agent is not dead.
  int AIAlive() const;

  void RegisterAI(VKLAI& agent);            // once per agent, however often the pool reuses it
  AISpawnData* GetRandomSpawnData() const;  // uniform over the sets that loaded; null when none
  // Empties spawnedAI, resets the health profile's tracked health and zeroes aiLeftToSpawn.
  void ResetWave();

  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<AIWaveData>& f);
};

}  // namespace holdout
