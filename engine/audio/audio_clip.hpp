#pragma once
// A sound decoded once into memory (WAV, OGG or FLAC through libsndfile) and shared by every source
// that plays it. Samples are 16-bit, interleaved, mono or stereo.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"

namespace eng {

class LoadReport;
namespace audio::detail {
class System;
}

class AudioClip : public Asset {
 public:
  AudioClip();
  ~AudioClip() override;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Decodes a file; null, with the reason in the report, when it cannot be read or holds no sound.
  static std::unique_ptr<AudioClip> decode(const std::filesystem::path& file, LoadReport& report);
  // A clip made in code from samples in [-1, 1] (out-of-range values are clipped). More than two
  // channels are mixed down to mono; a bad channel count or rate gives an empty clip and a log line.
  static std::unique_ptr<AudioClip> fromSamples(const std::vector<float>& interleaved, int channels, int sampleRate,
                                                std::string id = {});

  float length() const;                       // seconds at pitch 1
  int channels() const { return channels_; }  // 1 or 2
  int sampleRate() const { return sampleRate_; }
  std::int64_t frames() const { return channels_ > 0 ? static_cast<std::int64_t>(samples_.size()) / channels_ : 0; }
  bool empty() const { return samples_.empty(); }
  const std::vector<std::int16_t>& samples() const { return samples_; }   // interleaved
  float sample(std::int64_t frame, int channel) const;                     // [-1, 1]; 0 out of range
  // Unique for the run; backends key their buffers by it, never by address.
  std::uint64_t serial() const { return serial_; }

 private:
  friend class audio::detail::System;
  void assign(const std::vector<float>& interleaved, int channels, int sampleRate);
  std::vector<std::int16_t> samples_;
  int channels_ = 1;
  int sampleRate_ = 48000;
  std::uint64_t serial_;
  // Set on the main thread when a voice first plays it; a clip never played (say one decoded on a
  // loader thread and dropped) has nothing in the backend to release.
  mutable bool played_ = false;
};

namespace audio {
// Decodes a clip outside the asset store (tools, tests). Null with one log line on failure.
std::unique_ptr<AudioClip> loadClip(const std::filesystem::path& file);
}  // namespace audio

}  // namespace eng
