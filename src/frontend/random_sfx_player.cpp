/*
 * PlayRandomClip does the work, whether called directly or from onEnable: it finds the source,
 * rolls pitch and volume onto it, then starts a random clip.
 */
#include "frontend/random_sfx_player.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace holdout {

void RandomSFXPlayer::describe(eng::Fields<RandomSFXPlayer>& f) {
  f.field("audioSource", &RandomSFXPlayer::audioSource);
  f.field("clips", &RandomSFXPlayer::clips);
  f.field("minPitch", &RandomSFXPlayer::minPitch);
  f.field("maxPitch", &RandomSFXPlayer::maxPitch);
  f.field("minVolume", &RandomSFXPlayer::minVolume);
  f.field("maxVolume", &RandomSFXPlayer::maxVolume);
  f.field("playOnEnable", &RandomSFXPlayer::playOnEnable);
}

void RandomSFXPlayer::validate(eng::LoadReport& r) {
  if (clips.empty()) r.warning("clips", "empty: nothing plays");
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (!clips[i]) r.warning("clips" + eng::indexSegment(i), "empty: a pick of it is silent");
}

void RandomSFXPlayer::onEnable() {
  if (playOnEnable) PlayRandomClip();
}

void RandomSFXPlayer::PlayRandomClip() {
  // The result is kept, so later plays skip the search; while nothing is found, each play looks
  // again.
  if (!audioSource) audioSource = eng::Ref<eng::AudioSource>(gameObject().getComponent<eng::AudioSource>());
  eng::AudioSource* source = audioSource.get();
  if (!source) {
    eng::log::warnOnce("random-sfx-source", "RandomSFXPlayer on '{0}': no audio source to play on",
                       gameObject().path());
    return;
  }
  // Pitch and volume go onto the source before the clip is picked, so both change even when the
  // pick turns out empty.
  source->setPitch(eng::random().range(minPitch, maxPitch));
  // The default range reaches 1.1: a source cannot play louder than full volume.
  source->setVolume(std::clamp(eng::random().range(minVolume, maxVolume), 0.f, 1.f));
  // pick points at a list entry, and that entry may itself hold no clip, hence the two tests.
  const auto* pick = eng::random().pick(clips);
  if (pick && pick->get()) source->playOneShot(*pick->get());
}

}  // namespace holdout
