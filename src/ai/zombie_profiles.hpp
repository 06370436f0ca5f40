#pragma once
// The zombie's data assets: a speed profile (movement sets and a speed range for a span of rounds), the
// health profile of a wave (a start health that rules grow from round to round) and the audio profile
// (five sets of sound variations).
#include <cstdint>
#include <vector>

#include "core/audio_clip_data.hpp"
#include "engine/anim/controller.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"

namespace eng {
class AudioSource;
class LoadReport;
}  // namespace eng

namespace holdout {

class VKLZombieAISpeedProfile : public eng::Asset {
 public:
  // Movement sets: animator override controllers (plain controllers work too); one per spawn.
  std::vector<eng::AssetRef<const eng::AnimatorController>> animatorOverrideControllers;
  float minSpeed = 1;
  float maxSpeed = 1.5f;
  std::int32_t minWaveToUse = 1;   // first 0-based round counter the profile suits
  std::int32_t maxWaveToUse = 2;   // last one, inclusive

  // Drawn anew on every call, both ends included.
  float Speed() const;
  // A random movement set; null when the list is empty.
  const eng::AnimatorController* Animator() const;
  std::int32_t MinWaveToUse() const { return minWaveToUse; }
  std::int32_t MaxWaveToUse() const { return maxWaveToUse; }
  bool Suits(std::int32_t round) const { return minWaveToUse <= round && round <= maxWaveToUse; }

  static void describe(eng::Fields<VKLZombieAISpeedProfile>& f);
  void validate(eng::LoadReport& r) override;
};

enum class HealthCalcEnum : std::int32_t { None = 0, Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };

enum class HealthCalcConditionEnum : std::int32_t {
  None = 0,
  LessThan = 1,
  LessThanOrEqual = 2,
  GreaterThan = 3,
  GreaterThanOrEqual = 4,
};

// One rule of a health profile: when its condition holds for the round counter, it changes the health.
struct AIHealthInfo {
  std::int32_t wave = 0;
  float healthValueAdded = 0;
  float healthValueMultiplied = 1;
  float healthValueSubtracted = 0;
  float healthValueDivided = 1;
  HealthCalcConditionEnum healthCalculationCondition = HealthCalcConditionEnum::None;
  HealthCalcEnum healthCalculation = HealthCalcEnum::None;

  // A condition number outside the enumeration never holds.
  bool MatchesWave(std::int32_t round) const;
  // The health after this rule for that round; the same health when the condition does not hold.
  float Apply(float health, std::int32_t round) const;

  static void describe(eng::Fields<AIHealthInfo>& f);
};

class VKLZombieAIHealthProfile : public eng::Asset {
 public:
  static constexpr float kMinTrackedHealth = 1;
  static constexpr float kMaxTrackedHealth = 1e7f;   // keeps compounding rules finite over endless rounds

  std::vector<AIHealthInfo> healthInfos;
  float startHealth = 150;
  float trackedHealth = 150;   // run-time state: the health of zombies spawned in the current round

  // The first rule whose condition holds for the round, or null.
  const AIHealthInfo* GetHealthInfo(std::int32_t round) const;
  void ResetHealth() { trackedHealth = startHealth; }
  // Called once per round start, so the rules compound. No matching rule keeps the tracked health; the
  // result is kept between kMinTrackedHealth and kMaxTrackedHealth (a log line when it had to be).
  void UpdateHealth(std::int32_t round);
  float TrackedHealth() const { return trackedHealth; }

  static void describe(eng::Fields<VKLZombieAIHealthProfile>& f);
  // Rules that cannot work (division by 0) are turned off with a report line each.
  void validate(eng::LoadReport& r) override;
};

class AIAudioProfile : public eng::Asset {
 public:
  AudioClipData idleClip;
  AudioClipData alertClip;
  AudioClipData attackClip;
  AudioClipData deathClip;
  AudioClipData nearbyClip;

  const AudioClipData& IdleClip() const { return idleClip; }
  const AudioClipData& AlertClip() const { return alertClip; }
  const AudioClipData& AttackClip() const { return attackClip; }
  const AudioClipData& DeathClip() const { return deathClip; }
  const AudioClipData& NearbyClip() const { return nearbyClip; }

  // One variation of the set on the source; the clip played, or null.
  const eng::AudioClip* PlayAttack(eng::AudioSource& source) const { return attackClip.Play(source); }
  const eng::AudioClip* PlayDeath(eng::AudioSource& source) const { return deathClip.Play(source); }

  static void describe(eng::Fields<AIAudioProfile>& f);
};

}  // namespace holdout
