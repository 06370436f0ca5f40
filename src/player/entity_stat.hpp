#pragma once
// A value with a maximum that regenerates towards it and degenerates by a signed rate, each after a delay;
// health and stamina of the player. Times are game time (scaled seconds since start).
//
// Kept as tuned, so data written for it behaves the same:
// - Degeneration waits degenerationDelay after timeToDegenerate, which nothing moves from 0: once the level
//   has run longer than the delay, degeneration starts on the first tick it is switched on.
// - The degeneration rate is added as it stands, so a stat meant to drain (stamina) carries a negative
//   rate; with a positive rate, degeneration fills it.
// - Only regeneration has a delay multiplier; degeneration has none.
#include "engine/core/event_list.hpp"
#include "engine/core/fields_fwd.hpp"

namespace holdout {

struct EntityStat {
  float currentValue = 0;
  float maxValue = 100;                 // base maximum
  bool regenerate = false;
  float regenerationRate = 25;          // per second
  float regenerationDelay = 5;          // seconds after the last change
  double timeToRegenerate = 0;          // game time of the last change (MarkChanged)
  bool degenerate = false;
  float degenerationRate = 25;          // signed, per second
  float degenerationDelay = 5;
  double timeToDegenerate = 0;          // reference time of degeneration; stays 0
  eng::EventList OnRegenStarted;        // raised at the first regeneration of the stat's life
  bool isRegenerating = false;          // regeneration ran in the last tick
  bool isDegenerating = false;
  float normalizedValMult = 1;
  float regenerationMultiplier = 1;
  float maxValueMultiplier = 1;
  float regenerationDelayMultiplier = 1;
  bool regenStarted = false;            // latches; never cleared
  bool degenerateStarted = false;       // latches; never cleared

  float EffectiveMax() const { return maxValue * maxValueMultiplier; }

  // One frame: regeneration first, then degeneration; both may run in the same frame.
  void Tick();
  void Tick(double gameTime, float frameTime);
  // currentValue - amount, clamped to [0, effective maximum]. The amount is finite (asserted).
  void Remove(float amount);
  // Restarts the regeneration delay from now.
  void MarkChanged();
  void MarkChanged(double gameTime) { timeToRegenerate = gameTime; }
  bool IsAlive() const { return currentValue > 0; }
  // normalizedValMult x currentValue / effective maximum; 0 when that maximum is not above 0.
  float GetNormalized() const;

  static void describe(eng::Fields<EntityStat>& f);
};

}  // namespace holdout
