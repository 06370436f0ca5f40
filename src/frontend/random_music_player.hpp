#pragma once
// Plays its tracks in shuffled cycles: every track once, in random order, before any repeats, with
// `waitTime` seconds of silence (game time, so a pause holds it) after each. The last track of a cycle may
// open the next one. Runs from start until the object goes off; with no tracks it warns and plays nothing.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/fields_fwd.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"

namespace eng {
class AudioSource;
}

namespace holdout {

class RandomMusicPlayer : public eng::Component {
 public:
  std::vector<eng::AssetRef<const eng::AudioClip>> musicClips;
  eng::Ref<eng::AudioSource> audioSource;   // on this object when not set
  float waitTime = 2;

  const std::vector<int>& PlayedIndices() const { return playedIndices; }

  void start() override;
  void validate(eng::LoadReport& r) override;
  static void describe(eng::Fields<RandomMusicPlayer>& f);

 private:
  int GetUnplayedIndex() const;
  eng::Routine PlayMusicLoop();

  std::vector<int> playedIndices;
};

}  // namespace holdout
