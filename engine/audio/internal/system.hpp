#pragma once
// Between the components and the audio system: the voice pool and the listener list of the installed
// engine. Every entry point is safe to call when audio is not installed (it then does nothing).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio.hpp"

namespace eng::audio::detail {

struct Voice {
  bool used = false;
  bool oneShot = false;
  AudioSource* source = nullptr;   // cleared by sourceGone before the source dies
  Ref<AudioSource> ref;
  const AudioClip* clip = nullptr;
  float volumeScale = 1;
  std::uint64_t serial = 0;
  VoiceParams params;
};

struct ListenerPose {
  vec3 position{0.f};
  quat rotation{1.f, 0.f, 0.f, 0.f};
  bool found = false;   // false: no live listener, the ear is at the origin
};

enum class StopRecord { Always, IfSounding, Never };

class System {
 public:
  System(std::unique_ptr<AudioBackend> backend, BackendKind kind);
  ~System();

  AudioBackend& backend() { return *backend_; }
  BackendKind kind() const { return kind_; }
  std::vector<Voice>& voices() { return voices_; }

  void play(AudioSource&);
  void playOneShot(AudioSource&, const AudioClip&, float volumeScale);
  // Stops the source's voices (its clip only, unless oneShotsToo) and records the stop as asked.
  void stop(AudioSource&, StopRecord, bool oneShotsToo = true);
  bool isPlaying(const AudioSource&);
  int activeVoices(const AudioSource&);
  void refreshSource(AudioSource&);
  void sourceGone(AudioSource&);
  void clipGone(const AudioClip&);
  void listenerOn(AudioListener&);
  void listenerOff(AudioListener&);
  void refreshAll();   // the frame hook

 private:
  int takeVoice(bool forOneShot);
  void reclaim(int index);                    // frees a voice whose backend voice has ended
  bool sounding(int index);
  ListenerPose listener();
  VoiceParams paramsFor(const Voice&, const ListenerPose&);
  void recordEvent(AudioEventKind, const AudioSource&, const AudioClip*, float volume);

  std::unique_ptr<AudioBackend> backend_;
  BackendKind kind_;
  std::vector<Voice> voices_;
  std::vector<Ref<AudioListener>> listeners_;   // enabled, in enable order
  std::uint64_t serial_ = 0;
};

System* system();   // null when audio is not installed
void install(Engine&, const AudioOptions&);
void shutdown();

}  // namespace eng::audio::detail
