/*
 * Holds the settings of sound sources and passes requests to the installed audio system, which
 * owns the voices. Most setters bring the value into range, store it, then call refreshSource so
 * that sounding voices pick it up; storing has to come first. Each call fetches system() anew and
 * tolerates null, so without audio the settings are still kept but play requests are dropped.
 * Listeners only register and unregister themselves.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/internal/system.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/check.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"

namespace eng {

using audio::detail::StopRecord;
using audio::detail::system;

// Voices hold a raw pointer to their source, so the system must let go of it before this object is
// gone.
AudioSource::~AudioSource() {
  if (auto* s = system()) s->sourceGone(*this);
}

// Fields bind straight to the members, so the setters do not run for them and their limits are
// repeated here. The rule that ties the two distances together needs both values and is left to
// validate.
void AudioSource::describe(Fields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip_);
  f.field("playOnAwake", &AudioSource::playOnAwake_);
  f.field("loop", &AudioSource::loop_);
  f.field("spatial", &AudioSource::spatial_);
  f.field("spatialBlend", &AudioSource::spatialBlend_).min(0).max(1);
  f.field("volume", &AudioSource::volume_).min(0).max(1);
  f.field("pitch", &AudioSource::pitch_).min(kMinPitch).max(kMaxPitch);
  f.field("bus", &AudioSource::bus_);
  f.field("minDistance", &AudioSource::minDistance_).min(0.01);
  f.field("maxDistance", &AudioSource::maxDistance_).min(0.01).allowInfinite();
}

// With minDistance 5 and maxDistance 2, maxDistance becomes 5. An unknown bus only warns; its name
// is kept.
void AudioSource::validate(LoadReport& r) {
  if (maxDistance_ < minDistance_) {
    r.warning("maxDistance", eng::format("below minDistance ({0}); raised to it", minDistance_));
    maxDistance_ = minDistance_;
  }
  if (!bus_.empty() && !mixer::hasBus(bus_)) r.warning("bus", eng::format("no mixer bus '{0}'; it plays on Master", bus_));
}

void AudioSource::setClip(const AudioClip* c) {
  if (c == clip_.get()) return;
  // Runs while clip_ still holds the old clip. The false leaves one-shots sounding, since they do
  // not depend on clip_.
  if (auto* s = system()) s->stop(*this, StopRecord::IfSounding, false);
  clip_ = AssetRef<const AudioClip>(c);
}

void AudioSource::setLoop(bool b) {
  loop_ = b;
  if (auto* s = system()) s->refreshSource(*this);
}

void AudioSource::setSpatial(bool b) {
  spatial_ = b;
  if (auto* s = system()) s->refreshSource(*this);
}

// A blend of 0 turns spatial off but keeps the last non-zero blend. After 0.6 and then 0,
// spatialBlend() returns 0, and setSpatial(true) brings 0.6 back.
void AudioSource::setSpatialBlend(float blend) {
  ENG_ASSERT(!std::isnan(blend), "AudioSource: a NaN spatial blend");
  blend = std::clamp(blend, 0.f, 1.f);
  spatial_ = blend > 0;
  if (spatial_) spatialBlend_ = blend;
  if (auto* s = system()) s->refreshSource(*this);
}

void AudioSource::setVolume(float v) {
  ENG_ASSERT(!std::isnan(v), "AudioSource: a NaN volume");
  volume_ = std::clamp(v, 0.f, 1.f);
  if (auto* s = system()) s->refreshSource(*this);
}

void AudioSource::setPitch(float p) {
  ENG_ASSERT(!std::isnan(p), "AudioSource: a NaN pitch");
  pitch_ = std::clamp(p, kMinPitch, kMaxPitch);
  if (auto* s = system()) s->refreshSource(*this);
}

// The warning is keyed by bus name, so many sources naming the same missing bus log it once.
void AudioSource::setBus(std::string_view b) {
  bus_ = std::string(b);
  if (!bus_.empty() && !mixer::hasBus(bus_))
    log::warnOnce("audio.unknownBus:" + bus_, "AudioSource {0}: no mixer bus '{1}'; it plays on Master",
                  gameObject().path(), bus_);
  if (auto* s = system()) s->refreshSource(*this);
}

// Raises maxDistance when needed to keep it at or above minDistance: a minimum of 600 against a
// maximum of 500 makes both 600. The floor of 0.01 keeps the minimum above zero.
void AudioSource::setMinDistance(float d) {
  ENG_ASSERT(!std::isnan(d), "AudioSource: a NaN min distance");
  minDistance_ = std::clamp(d, 0.01f, 1e6f);
  maxDistance_ = std::max(maxDistance_, minDistance_);
  if (auto* s = system()) s->refreshSource(*this);
}

// There is no upper clamp, so infinity is accepted here as it is in describe.
void AudioSource::setMaxDistance(float d) {
  ENG_ASSERT(!std::isnan(d), "AudioSource: a NaN max distance");
  maxDistance_ = std::max(d, minDistance_);
  if (auto* s = system()) s->refreshSource(*this);
}

void AudioSource::play() {
  if (auto* s = system()) s->play(*this);
}

// An explicit stop is recorded even when nothing sounds, unlike the one in onDisable.
void AudioSource::stop() {
  if (auto* s = system()) s->stop(*this, StopRecord::Always);
}

bool AudioSource::isPlaying() const {
  auto* s = system();
  return s && s->isPlaying(*this);
}

void AudioSource::playOneShot(const AudioClip& clip, float volumeScale) {
  ENG_ASSERT(std::isfinite(volumeScale), "AudioSource::playOneShot takes a finite volume scale");
  // A negative scale becomes 0, while one above 1 is passed on as it is.
  if (auto* s = system()) s->playOneShot(*this, clip, std::max(volumeScale, 0.f));
}

int AudioSource::activeVoices() const {
  auto* s = system();
  return s ? s->activeVoices(*this) : 0;
}

// Starts the clip on each onEnable, not just the first.
void AudioSource::onEnable() {
  if (playOnAwake_ && clip_) play();
}

// The default argument makes this end the one-shots as well as the clip.
void AudioSource::onDisable() {
  if (auto* s = system()) s->stop(*this, StopRecord::IfSounding);
}

// Covers a listener destroyed while still enabled. After an onDisable this is a second
// listenerOff, which must therefore accept a listener that is already off the list.
AudioListener::~AudioListener() {
  if (auto* s = system()) s->listenerOff(*this);
}

void AudioListener::onEnable() {
  if (auto* s = system()) s->listenerOn(*this);
}

void AudioListener::onDisable() {
  if (auto* s = system()) s->listenerOff(*this);
}

}  // namespace eng
