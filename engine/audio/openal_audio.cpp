/*
 * Plays voices through OpenAL, on the sound card or into memory, with one source per voice and
 * samples uploaded when a clip first needs them. Both factories open a device, then have
 * Impl::init build the context and the source pool; if that fails, Impl's destructor undoes what
 * was made. start() detaches the voice, picks a buffer and plays it, while update() adjusts a
 * voice in place. `attached` runs parallel to `sources`, so that forgetClip() can find the voices
 * holding a clip.
 */
#include "engine/audio/openal_audio.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <unordered_map>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"

namespace eng::audio {

// Owns the OpenAL objects of one backend. The destructor copes with a half-built state, so a
// factory that gives up midway only has to drop it.
struct OpenAlAudio::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<ALuint> sources;
  std::vector<std::uint64_t> attached;   // serial of the clip whose buffer each source holds; 0 for none
  struct Buffers {
    ALuint native = 0;
    ALuint mono = 0;   // stereo clips played in 3D need a mono mix: OpenAL places mono sounds only
  };
  // Keyed by AudioClip::serial(). A 0 in either slot means not made yet, or refused.
  std::unordered_map<std::uint64_t, Buffers> buffers;

  // The order matters: OpenAL won't delete a buffer that a source still holds, so the sources let
  // go first, and the context goes before its device.
  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      for (ALuint s : sources) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
      }
      if (!sources.empty()) alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
      for (auto& [serial, b] : buffers) {
        if (b.native) alDeleteBuffers(1, &b.native);
        if (b.mono) alDeleteBuffers(1, &b.mono);
      }
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // Makes the context and the voices; false with the reason when the context cannot be made.
  bool init(const ALCint* attrs, int voices, std::string& why) {
    context = alcCreateContext(device, attrs);
    if (!context || !alcMakeContextCurrent(context)) {
      why = "the OpenAL context could not be created";
      return false;
    }
    // The audio system computes distance gain and direction itself; OpenAL only pans and mixes.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.f);
    // Clears any earlier error, so that the check in the loop sees just alGenSources.
    alGetError();
    for (int i = 0; i < voices; ++i) {
      ALuint s = 0;
      alGenSources(1, &s);
      // A device may have fewer sources than asked for. The pool then stays short: with 20 of 32,
      // voiceCount() gives 20.
      if (alGetError() != AL_NO_ERROR) break;
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      // OpenAL's default maximum gain is 1, which would cut off a voice boosted above 0 dB.
      alSourcef(s, AL_MAX_GAIN, 16.f);
      sources.push_back(s);
    }
    if (sources.empty()) {
      why = "OpenAL gave no sources";
      return false;
    }
    if (static_cast<int>(sources.size()) < voices)
      log::warning("Audio: OpenAL gave {0} of {1} voices", sources.size(), voices);
    attached.assign(sources.size(), 0);
    return true;
  }

  // Uploads the clip into a new 16-bit buffer and returns its name, or 0 on failure with no buffer
  // left behind. OpenAL copies the samples, so the temporary mono mix may go on return.
  ALuint makeBuffer(const AudioClip& clip, bool mono) {
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& s = clip.samples();
    if (mono && clip.channels() == 2) {
      // Averages each left and right pair as int, since the sum can exceed 16 bits: 30000 and
      // 20000 make 50000, then 25000.
      std::vector<std::int16_t> m(s.size() / 2);
      for (std::size_t i = 0; i < m.size(); ++i)
        m[i] = static_cast<std::int16_t>((static_cast<int>(s[2 * i]) + static_cast<int>(s[2 * i + 1])) / 2);
      alBufferData(b, AL_FORMAT_MONO16, m.data(), static_cast<ALsizei>(m.size() * sizeof(std::int16_t)),
                   clip.sampleRate());
    } else {
      alBufferData(b, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                   static_cast<ALsizei>(s.size() * sizeof(std::int16_t)), clip.sampleRate());
    }
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b);
      return 0;
    }
    return b;
  }

  // A refused upload leaves the slot at 0, so the next start of the clip tries again. A mono clip
  // uses its native buffer whether placed or not.
  ALuint bufferFor(const AudioClip& clip, bool placed) {
    Buffers& b = buffers[clip.serial()];
    const bool mono = placed && clip.channels() == 2;
    ALuint& slot = mono ? b.mono : b.native;
    if (!slot) slot = makeBuffer(clip, mono);
    if (!slot) log::warnOnce("audio.buffer:" + clip.assetId(), "Audio: OpenAL refused the samples of '{0}'", clip.assetId());
    return slot;
  }

  // Negative gain becomes 0 and pitch never drops below 0.001. Straight ahead, (0, 0, 1), becomes
  // (0, 0, -1); a voice without a position sits at the listener and so isn't panned to a side.
  void apply(ALuint s, const VoiceParams& p) {
    alSourcef(s, AL_GAIN, std::max(p.gain, 0.f));
    alSourcef(s, AL_PITCH, std::max(p.pitch, 0.001f));
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // OpenAL is right-handed (-Z ahead); the engine's listener space has +Z ahead.
    if (p.positioned) alSource3f(s, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
    else alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
  }

  // Stops first, because OpenAL refuses to change the buffer of a playing source.
  void detach(std::size_t v) {
    alSourceStop(sources[v]);
    alSourcei(sources[v], AL_BUFFER, 0);
    attached[v] = 0;
  }
};

OpenAlAudio::OpenAlAudio(std::unique_ptr<Impl> impl, bool loopback) : impl_(std::move(impl)), loopback_(loopback) {}
OpenAlAudio::~OpenAlAudio() = default;

std::unique_ptr<OpenAlAudio> OpenAlAudio::openDevice(int voices, std::string& why) {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) {
    why = "no sound device";
    return nullptr;
  }
  if (!impl->init(nullptr, voices, why)) return nullptr;
  // Plain new, as make_unique can't reach the protected constructor.
  return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(impl), false));
}

int OpenAlAudio::voiceCount() const { return static_cast<int>(impl_->sources.size()); }

void OpenAlAudio::start(int voice, const VoiceParams& p) {
  // Returns before the detach, so whatever the voice was playing goes on.
  if (voice < 0 || voice >= voiceCount() || !p.clip || p.clip->empty()) return;
  const auto v = static_cast<std::size_t>(voice);
  ALuint s = impl_->sources[v];
  impl_->detach(v);
  ALuint b = impl_->bufferFor(*p.clip, p.positioned);
  // The voice is already detached here, so it stays silent and playing() gives false.
  if (!b) return;
  alSourcei(s, AL_BUFFER, static_cast<ALint>(b));
  impl_->attached[v] = p.clip->serial();
  impl_->apply(s, p);
  alSourcePlay(s);
}

// The buffer stays the one start() chose; p.clip is not read.
void OpenAlAudio::update(int voice, const VoiceParams& p) {
  if (voice < 0 || voice >= voiceCount()) return;
  impl_->apply(impl_->sources[static_cast<std::size_t>(voice)], p);
}

void OpenAlAudio::stop(int voice) {
  if (voice < 0 || voice >= voiceCount()) return;
  impl_->detach(static_cast<std::size_t>(voice));
}

bool OpenAlAudio::playing(int voice) {
  if (voice < 0 || voice >= voiceCount()) return false;
  ALint state = AL_STOPPED;
  alGetSourcei(impl_->sources[static_cast<std::size_t>(voice)], AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenAlAudio::forgetClip(const AudioClip& clip) {
  for (std::size_t v = 0; v < impl_->sources.size(); ++v)
    if (impl_->attached[v] == clip.serial()) impl_->detach(v);
  auto it = impl_->buffers.find(clip.serial());
  if (it == impl_->buffers.end()) return;
  if (it->second.native) alDeleteBuffers(1, &it->second.native);
  if (it->second.mono) alDeleteBuffers(1, &it->second.mono);
  // Without this the map would hand out deleted buffer names if the clip were started again.
  impl_->buffers.erase(it);
}

LoopbackAudio::LoopbackAudio(std::unique_ptr<Impl> impl, int rate) : OpenAlAudio(std::move(impl), true), rate_(rate) {}

std::unique_ptr<LoopbackAudio> LoopbackAudio::open(int voices, int sampleRate, std::string& why) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    why = "this OpenAL has no ALC_SOFT_loopback";
    return nullptr;
  }
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !formatSupported || !renderSamples) {
    why = "the ALC_SOFT_loopback functions are missing";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->renderSamples = renderSamples;
  impl->device = openLoopback(nullptr);
  if (!impl->device) {
    why = "the loopback device could not be opened";
    return nullptr;
  }
  if (!formatSupported(impl->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    why = eng::format("the loopback device cannot render float stereo at {0} Hz", sampleRate);
    return nullptr;
  }
  // Plain stereo panning and no limiter, so that what tests measure is what the mix computed.
  std::vector<ALCint> attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE};
  if (alcIsExtensionPresent(impl->device, "ALC_SOFT_output_limiter")) {
    attrs.push_back(ALC_OUTPUT_LIMITER_SOFT);
    attrs.push_back(ALC_FALSE);
  }
  // OpenAL reads the list as key and value pairs until it meets a 0 key.
  attrs.push_back(0);
  if (!impl->init(attrs.data(), voices, why)) return nullptr;
  return std::unique_ptr<LoopbackAudio>(new LoopbackAudio(std::move(impl), sampleRate));
}

std::vector<float> LoopbackAudio::render(int frames) {
  std::vector<float> out;
  if (frames <= 0) return out;
  out.resize(static_cast<std::size_t>(frames) * 2);
  alcMakeContextCurrent(impl_->context);
  constexpr int kChunk = 4096;
  // Renders at most 4096 frames at a time: 10000 go as 4096, 4096 and 1808. The offset doubles
  // because a frame holds two floats.
  for (int done = 0; done < frames; done += kChunk) {
    const int n = std::min(kChunk, frames - done);
    impl_->renderSamples(impl_->device, out.data() + static_cast<std::size_t>(done) * 2, n);
  }
  return out;
}

}  // namespace eng::audio
