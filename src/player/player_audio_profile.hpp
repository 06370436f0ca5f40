#pragma once
// The player's own sounds: a clip list for being hurt and one for dying, each drawn uniformly at random
// and played as a one-shot on the player's audio source (overlapping whatever it plays).
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"

namespace eng {
class AudioClip;
class AudioSource;
class LoadReport;
}  // namespace eng

namespace holdout {

class VKLPlayerAudioProfile : public eng::Asset {
 public:
  std::vector<eng::AssetRef<const eng::AudioClip>> deathSounds;
  std::vector<eng::AssetRef<const eng::AudioClip>> damageSounds;

  // A clip drawn anew on every read; null when the list is empty.
  const eng::AudioClip* DamageSound() const;
  const eng::AudioClip* DeathSound() const;
  // Play one drawn clip as a one-shot; an empty list plays nothing. Returns the clip played.
  const eng::AudioClip* PlayDamageSound(eng::AudioSource& source) const;
  const eng::AudioClip* PlayDeathSound(eng::AudioSource& source) const;

  void validate(eng::LoadReport& r) override;

  static void describe(eng::Fields<VKLPlayerAudioProfile>& f);
};

}  // namespace holdout
