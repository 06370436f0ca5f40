/*
 * Plays one random variation of a sound on a source the caller supplies. Play draws a clip, a
 * pitch and a volume, sets them on the source and starts it; nothing is remembered between calls,
 * so spacing and the chance gate are left to the caller. validate puts reversed pitch and volume
 * ranges in order.
 */
#include "core/audio_clip_data.hpp"

#include <utility>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace holdout {

float AudioClipData::Pitch() const { return eng::random().range(minPitch, maxPitch); }

float AudioClipData::Volume() const { return eng::random().range(minVolume, maxVolume); }

const eng::AudioClip* AudioClipData::GetRandomClip() const {
  const int i = eng::random().index(clips.size());
  return i < 0 ? nullptr : clips[static_cast<std::size_t>(i)].get();
}

// Without the gate the roll is skipped altogether, so no random number is used up.
bool AudioClipData::RollChanceToPlay() const { return !hasChanceToPlay || eng::random().chance() < chanceToPlay; }

const eng::AudioClip* AudioClipData::Play(eng::AudioSource& source) const {
  const eng::AudioClip* clip = GetRandomClip();
  if (!clip) {
    // The source's path is part of the key, so one silent source does not hide the warning for
    // another.
    eng::log::warnOnce("AudioClipData.nothingToPlay:" + source.path(),
                       "AudioClipData: no clip to play on '{0}' (the clip list is empty or holds a missing clip)",
                       source.path());
    return nullptr;
  }
  // Pitch before volume, as the variations were tuned.
  const float pitch = Pitch();
  const float volume = Volume();
  // Settings go in before play, so the clip is heard with its own pitch and volume from the start.
  source.setPitch(pitch);
  source.setVolume(volume);
  source.setClip(clip);
  source.play();
  return clip;
}

void AudioClipData::describe(eng::Fields<AudioClipData>& f) {
  f.field("clips", &AudioClipData::clips).nonEmpty();
  f.field("hasChanceToPlay", &AudioClipData::hasChanceToPlay);
  f.field("chanceToPlay", &AudioClipData::chanceToPlay).min(0).max(1);
  f.field("hasPlayRate", &AudioClipData::hasPlayRate);
  f.field("playRate", &AudioClipData::playRate).min(0);
  // Pitch has to be above 0, while a volume of 0 is allowed as a silent variation.
  f.field("minPitch", &AudioClipData::minPitch).greater(0);
  f.field("maxPitch", &AudioClipData::maxPitch).greater(0);
  f.field("minVolume", &AudioClipData::minVolume).min(0);
  f.field("maxVolume", &AudioClipData::maxVolume).min(0);
}

void AudioClipData::validate(eng::LoadReport& r) {
  // A reversed range still draws between its ends; say so, since it is usually a typo.
  if (minPitch > maxPitch) {
    r.warning("minPitch", eng::format("minPitch {0} is above maxPitch {1}; swapping them", minPitch, maxPitch));
    std::swap(minPitch, maxPitch);
  }
  if (minVolume > maxVolume) {
    r.warning("minVolume", eng::format("minVolume {0} is above maxVolume {1}; swapping them", minVolume, maxVolume));
    std::swap(minVolume, maxVolume);
  }
}

}  // namespace holdout
