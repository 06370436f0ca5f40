/*
 * Turns sound files or float samples into 16-bit clips of one or two channels. File loading runs
 * from loadClip through decode to assign, while fromSamples goes straight to assign, which does
 * the conversion and the mixdown for both. Limits are checked before assign, because it trusts its
 * channel count. The only state clips share here is the serial counter, and a played clip reports
 * its end to the audio system.
 */
#include "engine/audio/audio_clip.hpp"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/internal/system.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"

namespace eng {

namespace {

// Atomic, so clips built on different threads cannot draw the same serial. Counting starts at 1,
// so 0 is not handed out.
std::atomic<std::uint64_t> g_nextSerial{1};

// Ten minutes of 48 kHz stereo: anything longer is a mistake in the data, not a sound effect or a track.
constexpr std::int64_t kMaxSamples = std::int64_t{48000} * 2 * 600;
constexpr int kMaxRate = 384000;

// The scale is symmetric: 1 becomes 32767 and -1 becomes -32767, so sample(), dividing by the same
// number, gives back exactly 1 and -1.
std::int16_t toPcm16(float v) {
  // std::clamp would let a NaN through, and rounding one to an integer has no defined value.
  if (!(v == v)) return 0;   // NaN
  const float c = std::clamp(v, -1.f, 1.f);
  return static_cast<std::int16_t>(std::lround(c * 32767.f));
}

}  // namespace

AudioClip::AudioClip() : serial_(g_nextSerial.fetch_add(1)) {}

// The early return keeps an unplayed clip's destructor away from the audio system, whichever
// thread runs it.
AudioClip::~AudioClip() {
  if (!played_) return;
  if (auto* s = audio::detail::system()) s->clipGone(*this);
}

float AudioClip::length() const {
  if (sampleRate_ <= 0) return 0.f;
  return static_cast<float>(static_cast<double>(frames()) / sampleRate_);
}

// The range test must precede the indexing. In a stereo clip, frame 3 of channel 1 is element 3 *
// 2 + 1 = 7.
float AudioClip::sample(std::int64_t frame, int channel) const {
  if (frame < 0 || channel < 0 || channel >= channels_ || frame >= frames()) return 0.f;
  return static_cast<float>(samples_[static_cast<std::size_t>(frame * channels_ + channel)]) / 32767.f;
}

// Needs channels >= 1, since it divides by it. An incomplete last frame is dropped: 7 stereo
// samples give 3 frames, so 6 are kept.
void AudioClip::assign(const std::vector<float>& in, int channels, int rate) {
  samples_.clear();
  sampleRate_ = rate;
  const std::size_t frameCount = in.size() / static_cast<std::size_t>(channels);
  if (channels <= 2) {
    channels_ = channels;
    samples_.resize(frameCount * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < samples_.size(); ++i) samples_[i] = toPcm16(in[i]);
    return;
  }
  // Surround files: the voices play mono or stereo only, and a mono mix keeps every channel audible.
  channels_ = 1;
  samples_.resize(frameCount);
  for (std::size_t f = 0; f < frameCount; ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += in[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    // Averaging instead of summing keeps the mix in range: six channels at 1 give 1, not a clipped
    // 6.
    samples_[f] = toPcm16(sum / static_cast<float>(channels));
  }
}

// The result is not null even for bad input; the clip then has its id but no samples.
std::unique_ptr<AudioClip> AudioClip::fromSamples(const std::vector<float>& interleaved, int channels, int sampleRate,
                                                  std::string id) {
  auto clip = std::make_unique<AudioClip>();
  clip->setAssetId(std::move(id));
  if (channels < 1 || channels > 64 || sampleRate < 1 || sampleRate > kMaxRate ||
      static_cast<std::int64_t>(interleaved.size()) > kMaxSamples) {
    log::error("AudioClip '{0}': {1} channels at {2} Hz is not a clip; it stays empty", clip->assetId(), channels,
               sampleRate);
    return clip;
  }
  clip->assign(interleaved, channels, sampleRate);
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::decode(const std::filesystem::path& file, LoadReport& report) {
  SF_INFO info{};
  SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
  if (!f) {
    report.error("", eng::format("cannot decode sound: {0}", sf_strerror(nullptr)));
    return nullptr;
  }
  // Closes the file on every return below, after sf_strerror(f) has read its message from the open
  // handle.
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{f};
  if (info.channels < 1 || info.channels > 64 || info.samplerate < 1 || info.samplerate > kMaxRate) {
    report.error("", eng::format("unsupported sound: {0} channels at {1} Hz", info.channels, info.samplerate));
    return nullptr;
  }
  if (info.frames <= 0) {
    report.error("", "the sound holds no samples");
    return nullptr;
  }
  // Dividing the limit avoids overflow in frames * channels when a header claims a huge count. It
  // has to come before the buffer is sized from that count.
  if (info.frames > kMaxSamples / info.channels) {
    report.error("", eng::format("the sound is too long ({0} frames); the limit is ten minutes", info.frames));
    return nullptr;
  }
  std::vector<float> buf(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_float(f, buf.data(), info.frames);
  if (got <= 0) {
    report.error("", eng::format("cannot read samples: {0}", sf_strerror(f)));
    return nullptr;
  }
  if (got < info.frames) {
    report.warning("", eng::format("the sound is cut short: {0} of {1} frames read", got, info.frames));
    // Trims the zeros that were never filled, which would otherwise play as trailing silence.
    buf.resize(static_cast<std::size_t>(got * info.channels));
  }
  if (info.channels > 2) report.warning("", eng::format("{0} channels mixed down to mono", info.channels));
  auto clip = std::make_unique<AudioClip>();
  clip->assign(buf, info.channels, info.samplerate);
  return clip;
}

namespace audio {

// The report is flushed on success too, so warnings about short or mixed-down files reach the log.
// The id drops the extension and uses forward slashes: "sfx/hit.wav" becomes "sfx/hit".
std::unique_ptr<AudioClip> loadClip(const std::filesystem::path& file) {
  LoadReport report(file.string());
  auto clip = AudioClip::decode(file, report);
  report.flushToLog();
  if (clip) {
    auto id = file;
    clip->setAssetId(id.replace_extension().generic_string());
  }
  return clip;
}

}  // namespace audio
}  // namespace eng
