/*
 * Moves a stat over time and by direct removals, putting each result back between 0 and the
 * effective maximum. Tick compares game time with two reference times; MarkChanged moves only the
 * regeneration one. Regeneration comes first, so when both run in a frame, degeneration works on
 * its clamped result.
 */
#include "player/entity_stat.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"

namespace holdout {

namespace {
// The upper bound is raised to at least 0 because std::clamp needs its low bound no higher than
// its high one; a negative maximum therefore pins the value at 0.
float clampToMax(float v, float effectiveMax) {
  ENG_ASSERT(!std::isnan(v), "a stat became NaN");
  return std::clamp(v, 0.f, std::max(effectiveMax, 0.f));
}
}  // namespace

void EntityStat::Tick() { Tick(eng::time::now(), eng::time::dt()); }

void EntityStat::Tick(double gameTime, float frameTime) {
  // With a change at 10 s, a delay of 5 and a multiplier of 0.5, regeneration runs only once game
  // time is past 12.5.
  const double regenAt = timeToRegenerate + static_cast<double>(regenerationDelay * regenerationDelayMultiplier);
  if (regenerate && gameTime > regenAt) {
    if (!regenStarted) {
      regenStarted = true;   // latched before the raise, so a listener that ticks the stat cannot raise twice
      OnRegenStarted.invoke();
    }
    isRegenerating = true;
    currentValue = clampToMax(currentValue + regenerationRate * regenerationMultiplier * frameTime, EffectiveMax());
  } else {
    isRegenerating = false;
  }

  const double degenAt = timeToDegenerate + static_cast<double>(degenerationDelay);
  if (degenerate && gameTime > degenAt) {
    degenerateStarted = true;
    isDegenerating = true;
    // A rate of -25 over a 0.02 s frame takes off 0.5.
    currentValue = clampToMax(currentValue + degenerationRate * frameTime, EffectiveMax());
  } else {
    isDegenerating = false;
  }
}

// Does not restart the regeneration delay; a caller that wants the pause calls MarkChanged too. A
// negative amount adds.
void EntityStat::Remove(float amount) {
  ENG_ASSERT(std::isfinite(amount), "a non-finite removal");
  currentValue = clampToMax(currentValue - amount, EffectiveMax());
}

void EntityStat::MarkChanged() { MarkChanged(eng::time::now()); }

float EntityStat::GetNormalized() const {
  const float max = EffectiveMax();
  // Written as a negation so that a NaN maximum also returns 0 instead of reaching the division.
  if (!(max > 0)) return 0;
  return normalizedValMult * currentValue / max;
}

void EntityStat::describe(eng::Fields<EntityStat>& f) {
  f.field("currentValue", &EntityStat::currentValue);
  f.field("maxValue", &EntityStat::maxValue);
  f.field("regenerate", &EntityStat::regenerate);
  f.field("regenerationRate", &EntityStat::regenerationRate);
  f.field("regenerationDelay", &EntityStat::regenerationDelay).min(0);
  f.field("timeToRegenerate", &EntityStat::timeToRegenerate);
  f.field("degenerate", &EntityStat::degenerate);
  f.field("degenerationRate", &EntityStat::degenerationRate);
  f.field("degenerationDelay", &EntityStat::degenerationDelay).min(0);
  f.field("timeToDegenerate", &EntityStat::timeToDegenerate);
  f.field("OnRegenStarted", &EntityStat::OnRegenStarted);
  f.field("isRegenerating", &EntityStat::isRegenerating);
  f.field("isDegenerating", &EntityStat::isDegenerating);
  f.field("normalizedValMult", &EntityStat::normalizedValMult);
  f.field("regenerationMultiplier", &EntityStat::regenerationMultiplier);
  f.field("maxValueMultiplier", &EntityStat::maxValueMultiplier);
  f.field("regenerationDelayMultiplier", &EntityStat::regenerationDelayMultiplier);
  f.field("regenStarted", &EntityStat::regenStarted);
  f.field("degenerateStarted", &EntityStat::degenerateStarted);
}

}  // namespace holdout
