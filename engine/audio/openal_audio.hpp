#pragma once
// OpenAL Soft backends: the sound card, and the loopback device that renders into memory for tests.
// Each keeps a fixed pool of sources (the voices). All placement is done by the audio system, so the
// sources are listener-relative and OpenAL's own distance attenuation is off.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/backend.hpp"

namespace eng::audio {

class OpenAlAudio : public AudioBackend {
 public:
  // The default output device; null, with the reason in `why`, when there is none.
  static std::unique_ptr<OpenAlAudio> openDevice(int voices, std::string& why);
  ~OpenAlAudio() override;

  std::string_view name() const override { return loopback_ ? "loopback" : "openal"; }
  int voiceCount() const override;
  void start(int voice, const VoiceParams&) override;
  void update(int voice, const VoiceParams&) override;
  void stop(int voice) override;
  bool playing(int voice) override;
  void forgetClip(const AudioClip&) override;

 protected:
  struct Impl;
  OpenAlAudio(std::unique_ptr<Impl> impl, bool loopback);
  std::unique_ptr<Impl> impl_;
  bool loopback_;
};

// Renders on demand instead of playing: render(n) mixes the next n frames of every voice.
class LoopbackAudio : public OpenAlAudio {
 public:
  // Null, with the reason, when this OpenAL has no ALC_SOFT_loopback or refuses the format.
  static std::unique_ptr<LoopbackAudio> open(int voices, int sampleRate, std::string& why);

  int sampleRate() const { return rate_; }
  // Interleaved stereo floats (left, right), `frames` of them per channel.
  std::vector<float> render(int frames);

 private:
  LoopbackAudio(std::unique_ptr<Impl> impl, int rate);
  int rate_;
};

}  // namespace eng::audio
