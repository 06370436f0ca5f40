/*
 * Stands in for a sound device: no sound is made, but each voice's playhead moves with real time,
 * so clips end and loop when they should. No timer runs; playing(), playhead() and update() first
 * bring a voice up to date through advance(). The recording half keeps a bounded list of audio
 * events that can be filtered and counted.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/backend.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace eng::audio {

SilentAudio::SilentAudio(int voices) : voices_(static_cast<std::size_t>(std::max(voices, 1))) {}

void SilentAudio::advance(Model& m) {
  const double now = time::realNow();
  if (m.active && m.clip) {
    // A clock that steps back counts as no time passed.
    m.position += std::max(0.0, now - m.last) * static_cast<double>(m.pitch);
    const double len = static_cast<double>(m.clip->length());
    if (m.position >= len) {
      // With a length of 2, position 2.5 wraps to 0.5. A zero length ends the voice, since fmod by
      // 0 gives NaN.
      if (m.loop && len > 0) m.position = std::fmod(m.position, len);
      else m.active = false;
    }
  }
  m.last = now;
}

// A null or empty clip still clears the voice and leaves it inactive.
void SilentAudio::start(int voice, const VoiceParams& p) {
  if (voice < 0 || voice >= voiceCount()) return;
  Model& m = voices_[static_cast<std::size_t>(voice)];
  m = Model{};
  m.active = p.clip != nullptr && !p.clip->empty();
  m.clip = p.clip;
  m.pitch = p.pitch;
  m.loop = p.loop;
  m.last = time::realNow();
}

void SilentAudio::update(int voice, const VoiceParams& p) {
  if (voice < 0 || voice >= voiceCount()) return;
  Model& m = voices_[static_cast<std::size_t>(voice)];
  // Time so far ran at the old pitch.
  advance(m);
  m.pitch = p.pitch;
  m.loop = p.loop;
}

void SilentAudio::stop(int voice) {
  if (voice < 0 || voice >= voiceCount()) return;
  voices_[static_cast<std::size_t>(voice)] = Model{};
}

bool SilentAudio::playing(int voice) {
  if (voice < 0 || voice >= voiceCount()) return false;
  Model& m = voices_[static_cast<std::size_t>(voice)];
  advance(m);
  return m.active;
}

double SilentAudio::playhead(int voice) {
  // playing() has just advanced the voice, so the position is current; -1 means ended or no such
  // voice.
  if (!playing(voice)) return -1;
  return voices_[static_cast<std::size_t>(voice)].position;
}

void RecordingAudio::record(const AudioEvent& e) {
  if (events_.size() >= kMaxEvents) {
    log::warnOnce("audio.recordingFull", "RecordingAudio: over {0} events; the oldest half is dropped", kMaxEvents);
    // Dropping half at once keeps a full list from shifting its contents on every new event.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(kMaxEvents / 2));
  }
  events_.push_back(e);
}

// An empty clipId matches every clip; count() uses the same test.
std::vector<AudioEvent> RecordingAudio::filter(AudioEventKind kind, std::string_view clipId) const {
  std::vector<AudioEvent> out;
  for (auto& e : events_)
    if (e.kind == kind && (clipId.empty() || e.clipId == clipId)) out.push_back(e);
  return out;
}

std::size_t RecordingAudio::count(AudioEventKind kind, std::string_view clipId) const {
  std::size_t n = 0;
  for (auto& e : events_)
    if (e.kind == kind && (clipId.empty() || e.clipId == clipId)) ++n;
  return n;
}

}  // namespace eng::audio
