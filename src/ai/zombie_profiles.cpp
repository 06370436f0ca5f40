/*
 * Turns the loaded speed, health and audio settings of zombies into the values a spawn or a round
 * uses. Speed and movement set are fresh random draws with no memory, while health is state:
 * UpdateHealth feeds trackedHealth through the first rule that matches the round, clamps the
 * result and stores it for the next call. Each validate repairs what it can in place, and the
 * health one also puts trackedHealth back to startHealth, so it belongs before the first
 * UpdateHealth.
 */
#include "ai/zombie_profiles.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/text.hpp"

namespace holdout {

void VKLZombieAISpeedProfile::describe(eng::Fields<VKLZombieAISpeedProfile>& f) {
  f.field("animatorOverrideControllers", &VKLZombieAISpeedProfile::animatorOverrideControllers);
  f.field("minSpeed", &VKLZombieAISpeedProfile::minSpeed).min(0);
  f.field("maxSpeed", &VKLZombieAISpeedProfile::maxSpeed).min(0);
  f.field("minWaveToUse", &VKLZombieAISpeedProfile::minWaveToUse);
  f.field("maxWaveToUse", &VKLZombieAISpeedProfile::maxWaveToUse);
}

void AIHealthInfo::describe(eng::Fields<AIHealthInfo>& f) {
  f.field("wave", &AIHealthInfo::wave);
  f.field("healthValueAdded", &AIHealthInfo::healthValueAdded);
  f.field("healthValueMultiplied", &AIHealthInfo::healthValueMultiplied);
  f.field("healthValueSubtracted", &AIHealthInfo::healthValueSubtracted);
  f.field("healthValueDivided", &AIHealthInfo::healthValueDivided);
  f.field("healthCalculationCondition", &AIHealthInfo::healthCalculationCondition);
  f.field("healthCalculation", &AIHealthInfo::healthCalculation);
}

void VKLZombieAIHealthProfile::describe(eng::Fields<VKLZombieAIHealthProfile>& f) {
  f.field("healthInfos", &VKLZombieAIHealthProfile::healthInfos);
  // Same limits as the clamp in UpdateHealth, so a run starts inside the range that later rounds
  // are held to.
  f.field("startHealth", &VKLZombieAIHealthProfile::startHealth).min(kMinTrackedHealth).max(kMaxTrackedHealth);
  // A value loaded here does not last: validate overwrites it with startHealth.
  f.field("trackedHealth", &VKLZombieAIHealthProfile::trackedHealth);
}

void AIAudioProfile::describe(eng::Fields<AIAudioProfile>& f) {
  f.field("idleClip", &AIAudioProfile::idleClip);
  f.field("alertClip", &AIAudioProfile::alertClip);
  f.field("attackClip", &AIAudioProfile::attackClip);
  f.field("deathClip", &AIAudioProfile::deathClip);
  f.field("nearbyClip", &AIAudioProfile::nearbyClip);
}

// ---- speed profile ----

float VKLZombieAISpeedProfile::Speed() const { return eng::random().range(minSpeed, maxSpeed); }

const eng::AnimatorController* VKLZombieAISpeedProfile::Animator() const {
  // An empty list gives a negative index, which has to be caught before the cast makes it a huge
  // unsigned one.
  const int i = eng::random().index(animatorOverrideControllers.size());
  return i < 0 ? nullptr : animatorOverrideControllers[static_cast<std::size_t>(i)].get();
}

void VKLZombieAISpeedProfile::validate(eng::LoadReport& r) {
  if (minSpeed > maxSpeed) {
    r.warning("minSpeed", eng::format("minSpeed {0} is above maxSpeed {1}; swapping them", minSpeed, maxSpeed));
    std::swap(minSpeed, maxSpeed);
  }
  // Only reported, not swapped: with 5 and 3, Suits(4) already fails at 5 <= 4, and so does every
  // other round on one side or the other.
  if (minWaveToUse > maxWaveToUse)
    r.warning("minWaveToUse", eng::format("minWaveToUse {0} is above maxWaveToUse {1}: the profile suits no round",
                                          minWaveToUse, maxWaveToUse));
}

// ---- health rules ----

bool AIHealthInfo::MatchesWave(std::int32_t round) const {
  // With wave 10, LessThan covers rounds up to 9 and LessThanOrEqual takes in 10 as well. There is
  // no default case, so an unknown number drops to the false below.
  switch (healthCalculationCondition) {
    case HealthCalcConditionEnum::None: return true;
    case HealthCalcConditionEnum::LessThan: return round < wave;
    case HealthCalcConditionEnum::LessThanOrEqual: return round <= wave;
    case HealthCalcConditionEnum::GreaterThan: return round > wave;
    case HealthCalcConditionEnum::GreaterThanOrEqual: return round >= wave;
  }
  return false;
}

float AIHealthInfo::Apply(float health, std::int32_t round) const {
  if (!MatchesWave(round)) return health;
  switch (healthCalculation) {
    case HealthCalcEnum::None: return health;
    case HealthCalcEnum::Add: return health + healthValueAdded;
    case HealthCalcEnum::Subtract: return health - healthValueSubtracted;
    case HealthCalcEnum::Multiply: return health * healthValueMultiplied;
    // validate turns such a rule off, but Apply also works on a rule that never went through it,
    // so the divisor is tested again.
    case HealthCalcEnum::Divide: return healthValueDivided != 0.f ? health / healthValueDivided : health;
  }
  return health;
}

// ---- health profile ----

const AIHealthInfo* VKLZombieAIHealthProfile::GetHealthInfo(std::int32_t round) const {
  // List order decides, since the search ends at the first match. With "LessThan 10" followed by a
  // rule without a condition, round 9 takes the first and round 10 the second; put the other way
  // round, the first would never be reached.
  for (const AIHealthInfo& info : healthInfos)
    if (info.MatchesWave(round)) return &info;
  return nullptr;
}

void VKLZombieAIHealthProfile::UpdateHealth(std::int32_t round) {
  // The rule works from startHealth at least, so growth compounds but reductions do not. From 150,
  // adding 100 gives 250, then 350; subtracting 50 gives 100, is lifted back to 150 the next round
  // and gives 100 again.
  if (startHealth > trackedHealth) trackedHealth = startHealth;
  if (const AIHealthInfo* info = GetHealthInfo(round)) trackedHealth = info->Apply(trackedHealth, round);
  // A zombie must spawn alive and with a health that damage can still bring down.
  float clamped = trackedHealth;
  // NaN and both infinities end at the maximum. Testing this first leaves a finite number for the
  // lower limit, where 150 - 200 = -50 becomes 1.
  if (!std::isfinite(clamped) || clamped > kMaxTrackedHealth) clamped = kMaxTrackedHealth;
  if (!(clamped >= kMinTrackedHealth)) clamped = kMinTrackedHealth;
  // Also true for NaN, which equals nothing, so a NaN is replaced too.
  if (clamped != trackedHealth) {
    eng::log::warning("{0}: tracked health {1} for round {2} is out of range; using {3}", assetId(), trackedHealth,
                      round, clamped);
    trackedHealth = clamped;
  }
}

void VKLZombieAIHealthProfile::validate(eng::LoadReport& r) {
  for (std::size_t i = 0; i < healthInfos.size(); ++i) {
    AIHealthInfo& info = healthInfos[i];
    // Compared as a number because a loaded value need not be one of the enumerators.
    const int c = static_cast<int>(info.healthCalculation);
    if (c < 0 || c > static_cast<int>(HealthCalcEnum::Divide)) {
      r.error(eng::format("healthInfos[{0}].healthCalculation", i),
              eng::format("unknown calculation {0}; the rule changes nothing", c));
      // A rule set to None keeps its place and its condition: it can still be the first match, and
      // then it shields the rules after it.
      info.healthCalculation = HealthCalcEnum::None;
    }
    if (info.healthCalculation == HealthCalcEnum::Divide && info.healthValueDivided == 0.f) {
      r.error(eng::format("healthInfos[{0}].healthValueDivided", i), "division by 0; the rule changes nothing");
      info.healthCalculation = HealthCalcEnum::None;
    }
  }
  trackedHealth = startHealth;
}

}  // namespace holdout
