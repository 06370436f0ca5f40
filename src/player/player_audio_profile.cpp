/*
 * Draws random clips from the player's hurt and death lists and plays them on a source supplied by
 * the caller. Both kinds share the same two helpers, so they differ only in the list passed in.
 * Loading reports an empty list, while play treats it as silence.
 */
#include "player/player_audio_profile.hpp"

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"

namespace holdout {

void VKLPlayerAudioProfile::describe(eng::Fields<VKLPlayerAudioProfile>& f) {
  f.field("deathSounds", &VKLPlayerAudioProfile::deathSounds);
  f.field("damageSounds", &VKLPlayerAudioProfile::damageSounds);
}

namespace {
// A negative index means there was nothing to draw from. A drawn entry whose clip reference is
// unset also gives null.
const eng::AudioClip* pick(const std::vector<eng::AssetRef<const eng::AudioClip>>& clips) {
  const int i = eng::random().index(clips.size());
  return i < 0 ? nullptr : clips[static_cast<std::size_t>(i)].get();
}

// Draws once and returns that same clip, so the caller learns exactly what was played, or null for
// silence.
const eng::AudioClip* playOne(const std::vector<eng::AssetRef<const eng::AudioClip>>& clips,
                              eng::AudioSource& source) {
  const eng::AudioClip* clip = pick(clips);
  if (clip) source.playOneShot(*clip);
  return clip;
}
}  // namespace

// Only draws: a later PlayDamageSound draws again and may pick another clip.
const eng::AudioClip* VKLPlayerAudioProfile::DamageSound() const { return pick(damageSounds); }
const eng::AudioClip* VKLPlayerAudioProfile::DeathSound() const { return pick(deathSounds); }

const eng::AudioClip* VKLPlayerAudioProfile::PlayDamageSound(eng::AudioSource& source) const {
  return playOne(damageSounds, source);
}

const eng::AudioClip* VKLPlayerAudioProfile::PlayDeathSound(eng::AudioSource& source) const {
  return playOne(deathSounds, source);
}

void VKLPlayerAudioProfile::validate(eng::LoadReport& r) {
  // A draw from an empty list has nothing to return: the player stays silent for that kind.
  if (damageSounds.empty()) r.error("damageSounds", "is empty; the player makes no sound when hurt");
  if (deathSounds.empty()) r.error("deathSounds", "is empty; the player makes no sound when dying");
}

}  // namespace holdout
