#pragma once
// Plays one of its clips, picked at random, at a random pitch and volume, as a one-shot on its source (so
// it overlaps whatever already sounds there): on demand, and on every enable when `playOnEnable` is set.
// Volumes outside [0, 1] are clamped on the source.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace eng {
class AudioSource;
}

namespace holdout {

class RandomSFXPlayer : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> audioSource;   // on this object when not set
  std::vector<eng::AssetRef<const eng::AudioClip>> clips;
  float minPitch = 0.9f;
  float maxPitch = 1.1f;
  float minVolume = 0.9f;
  float maxVolume = 1.1f;
  bool playOnEnable = false;

  void PlayRandomClip();

  void onEnable() override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<RandomSFXPlayer>& f);
};

}  // namespace holdout
