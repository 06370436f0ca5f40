#pragma once
// One kind of sound as a set of clip variations, played with a random pitch and volume. Zombie audio
// profiles hold several (idle, alert, attack, death, nearby).
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"

namespace eng {
class AudioClip;
class AudioSource;
class LoadReport;
}  // namespace eng

namespace holdout {

struct AudioClipData {
  std::vector<eng::AssetRef<const eng::AudioClip>> clips;
  bool hasChanceToPlay = false;
  float chanceToPlay = 0;       // 0 to 1
  bool hasPlayRate = false;     // informative: players read playRate either way
  float playRate = 0;           // seconds of silence after a clip before the same kind repeats
  float minPitch = 0.8f;
  float maxPitch = 1.2f;
  float minVolume = 0.8f;
  float maxVolume = 1.2f;       // the source clamps volume to 1

  // Drawn anew, uniformly with both bounds included, on every call.
  float Pitch() const;
  float Volume() const;
  bool HasChanceToPlay() const { return hasChanceToPlay; }
  float ChanceToPlay() const { return chanceToPlay; }
  bool HasPlayRate() const { return hasPlayRate; }
  float PlayRate() const { return playRate; }

  // One clip, each with equal chance; null when the list is empty (or the entry failed to load).
  const eng::AudioClip* GetRandomClip() const;

  // The optional gate: true unless hasChanceToPlay is set and the roll misses chanceToPlay. Play does not
  // call it; a caller that wants the gate asks first (the zombie's idle sound plays regardless).
  bool RollChanceToPlay() const;

  // Sets the source's pitch, volume and clip, then plays it, replacing what the source was playing.
  // Returns the chosen clip so the caller can schedule the next sound by its length; null, with the source
  // untouched, when there is nothing to play.
  const eng::AudioClip* Play(eng::AudioSource& source) const;

  // Profiles call it when they reset their records; there is nothing to reset here.
  void Validate() {}

  static void describe(eng::Fields<AudioClipData>& f);
  void validate(eng::LoadReport& r);
};

}  // namespace holdout
