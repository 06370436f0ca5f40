/*
 * Start finds the source and launches one routine, which sets a clip, plays it and then sleeps for
 * its length plus the wait. playedIndices is the memory between turns: it holds the indices used
 * in the current cycle, and the draw repeats until it hits one that is not in it.
 */
#include "frontend/random_music_player.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace holdout {

void RandomMusicPlayer::describe(eng::Fields<RandomMusicPlayer>& f) {
  f.field("musicClips", &RandomMusicPlayer::musicClips);
  f.field("audioSource", &RandomMusicPlayer::audioSource);
  f.field("waitTime", &RandomMusicPlayer::waitTime).min(0);
}

void RandomMusicPlayer::validate(eng::LoadReport& r) {
  for (std::size_t i = 0; i < musicClips.size(); ++i)
    if (!musicClips[i]) r.warning("musicClips" + eng::indexSegment(i), "empty: its turn is silent");
}

void RandomMusicPlayer::start() {
  if (musicClips.empty()) {
    eng::log::warning("No music clips available to play.");
    return;
  }
  if (!audioSource) audioSource = eng::Ref<eng::AudioSource>(gameObject().getComponent<eng::AudioSource>());
  if (!audioSource) {
    eng::log::warning("RandomMusicPlayer on '{0}': no audio source to play on", gameObject().path());
    return;
  }
  startRoutine(PlayMusicLoop());
}

// Needs at least one index outside playedIndices, or the draw never ends; PlayMusicLoop sees to
// this by clearing a full list first.
int RandomMusicPlayer::GetUnplayedIndex() const {
  const std::size_t n = musicClips.size();
  int index = 0;
  do {
    index = eng::random().index(n);
  } while (std::find(playedIndices.begin(), playedIndices.end(), index) != playedIndices.end());
  return index;
}

eng::Routine RandomMusicPlayer::PlayMusicLoop() {
  for (;;) {
    if (playedIndices.size() >= musicClips.size()) playedIndices.clear();
    const int index = GetUnplayedIndex();
    const eng::AudioClip* clip = musicClips[static_cast<std::size_t>(index)].get();
    float length = 0;
    if (eng::AudioSource* source = audioSource.get()) {
      source->setClip(clip);
      if (clip) source->play();
    }
    if (clip) length = clip->length();
    playedIndices.push_back(index);
    // A 180 s clip with the default wait sleeps 182 s; an empty entry sleeps just the 2 s. The
    // wait holds even when the source has gone.
    co_await eng::seconds(length + waitTime);
  }
}

}  // namespace holdout
