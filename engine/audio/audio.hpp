#pragma once
// The audio service: registration, installation into an engine, and what tests and tools inspect.
//
// installAudio picks the backend: the recording one for headless engines, the sound card otherwise
// (silent, with one log line, when there is none). The voices follow their sources and the listener in a
// render-phase hook, which runs every frame, paused or not: audio follows real time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/backend.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/audio/openal_audio.hpp"

namespace eng {

class Engine;
class Registry;

namespace audio {

enum class BackendKind {
  Automatic,   // Recording when the engine is headless, else Device
  Recording,
  Device,      // the default OpenAL output; silent when there is no sound card
  Loopback,    // OpenAL rendering into memory (tests); silent when unavailable
  Silent,
};

struct AudioOptions {
  BackendKind backend = BackendKind::Automatic;
  int voices = 32;
  int loopbackRate = 48000;
  bool noDevice = false;          // act as if there were no sound card (tests of the fallback)
  std::string mixerFile = "audio/mixer.json";   // under the asset root; empty keeps the default mixer
};

// A voice in use, for tests and the debug panel.
struct VoiceInfo {
  int index = 0;
  bool oneShot = false;
  const AudioSource* source = nullptr;   // valid for this call only
  const AudioClip* clip = nullptr;
  VoiceParams params;
  std::uint64_t startSerial = 0;         // higher started later
};

bool installed();
AudioBackend* backend();                 // null when not installed
std::string_view backendName();          // "" when not installed
RecordingAudio* recording();             // null unless the recording backend is in use
LoopbackAudio* loopback();               // null unless the loopback backend is in use
int voiceCount();
std::vector<VoiceInfo> voices();         // the voices in use, by index
// Moves the voices to their sources and the listener now (the frame hook does this every frame).
void refresh();

}  // namespace audio

void registerAudio(Registry&);
// Replaces any audio state from a previous install. Safe to call again on the same engine (tests switch
// to the loopback backend this way).
void installAudio(Engine&, const audio::AudioOptions& = {});
void shutdownAudio();

}  // namespace eng
