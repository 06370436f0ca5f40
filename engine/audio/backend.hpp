#pragma once
// What plays the voices. The audio system owns the voice pool, the mixer, spatial gain and panning, so
// every backend gets finished numbers: the OpenAL device, the OpenAL loopback device (tests listen to
// it), the recording backend (headless runs) and the silent one (no sound card).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace eng {

class AudioClip;

namespace audio {

// One voice's settings, already mixed and spatialized.
struct VoiceParams {
  const AudioClip* clip = nullptr;
  float gain = 1;       // linear: source volume x one-shot scale x bus chain x distance
  float pitch = 1;      // playback rate, > 0
  bool loop = false;
  bool positioned = false;
  vec3 direction{0, 0, 1};   // listener space (+X right, +Y up, +Z ahead), unit length; when positioned
};

enum class AudioEventKind { Play, OneShot, Stop };

// What the game asked for, as the recording backend keeps it.
struct AudioEvent {
  AudioEventKind kind = AudioEventKind::Play;
  double time = 0;              // real seconds (the audio clock; it runs through pauses)
  std::int64_t frame = 0;
  std::string source;           // object path of the source, "Root/Child"
  ObjectId sourceId = 0;
  const AudioClip* clip = nullptr;   // null for stops
  std::string clipId;           // the clip's asset id
  float pitch = 1;
  float volume = 1;             // the source's volume, times the one-shot's scale
  vec3 position{0};             // world position of the source
  std::string bus;
  bool spatial = false;
  bool loop = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  virtual int voiceCount() const = 0;
  // Replaces whatever the voice played.
  virtual void start(int voice, const VoiceParams&) = 0;
  virtual void update(int voice, const VoiceParams&) = 0;
  virtual void stop(int voice) = 0;
  virtual bool playing(int voice) = 0;
  // The clip is going away and no voice plays it any more: drop what was made from it.
  virtual void forgetClip(const AudioClip&) {}
  virtual void record(const AudioEvent&) {}
};

// No device: plays nothing, but tracks each voice's play head against the real-time clock, so that
// isPlaying ends when the clip would have, at its pitch.
class SilentAudio : public AudioBackend {
 public:
  explicit SilentAudio(int voices);
  std::string_view name() const override { return "silent"; }
  int voiceCount() const override { return static_cast<int>(voices_.size()); }
  void start(int voice, const VoiceParams&) override;
  void update(int voice, const VoiceParams&) override;
  void stop(int voice) override;
  bool playing(int voice) override;
  double playhead(int voice);   // seconds into the clip; -1 when the voice is idle

 private:
  struct Model {
    bool active = false;
    const AudioClip* clip = nullptr;
    float pitch = 1;
    bool loop = false;
    double position = 0, last = 0;
  };
  void advance(Model&);
  std::vector<Model> voices_;
};

// The headless backend: modelled like SilentAudio, and keeps every play, one-shot and stop.
class RecordingAudio : public SilentAudio {
 public:
  explicit RecordingAudio(int voices) : SilentAudio(voices) {}
  std::string_view name() const override { return "recording"; }
  void record(const AudioEvent& e) override;

  const std::vector<AudioEvent>& events() const { return events_; }
  void clear() { events_.clear(); }
  // Events of a kind, optionally only those of one clip id.
  std::vector<AudioEvent> filter(AudioEventKind kind, std::string_view clipId = {}) const;
  std::size_t count(AudioEventKind kind, std::string_view clipId = {}) const;

  static constexpr std::size_t kMaxEvents = 100000;   // the oldest half goes beyond this (long headless runs)

 private:
  std::vector<AudioEvent> events_;
};

}  // namespace audio
}  // namespace eng
