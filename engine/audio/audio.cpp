/*
 * Shares a fixed pool of voices among the audio sources, where a voice's index in the pool is also
 * its index in the backend. Starting a sound claims a slot, computes gain, pitch and direction
 * from the source and the listener, and hands them to the backend; a render hook then recomputes
 * them for sounding voices and frees the rest. Finished voices are also freed whenever a search or
 * query comes across them. One global System holds this state: install() replaces it, shutdown()
 * removes it, and the public functions at the end return empty results without it.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/internal/system.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace eng {

namespace audio::detail {

namespace {

// A plain pointer: it stays readable during static destruction, when assets (and their clips) go.
System* g_system = nullptr;
// Raised by install() and shutdown(), so that a render hook added by an earlier install can tell
// it is out of date and do nothing.
std::uint64_t g_generation = 0;

// Frees the system at exit when shutdown() has not done so.
struct ExitGuard {
  ~ExitGuard() {
    delete g_system;
    g_system = nullptr;
  }
} g_exitGuard;

constexpr int kMaxVoices = 256;

}  // namespace

System* system() { return g_system; }

// The pool size is read through backend_, as the parameter has been moved from by then; backend_
// must therefore be declared before voices_ in the class.
System::System(std::unique_ptr<AudioBackend> backend, BackendKind kind)
    : backend_(std::move(backend)), kind_(kind), voices_(static_cast<std::size_t>(backend_->voiceCount())) {}

// Runs before the members are destroyed, so the backend still exists to stop its voices.
System::~System() {
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].used) backend_->stop(static_cast<int>(i));
}

bool System::sounding(int index) { return backend_->playing(index); }

// Stops the backend voice and clears the slot, which also drops its raw source and clip pointers.
// Does nothing on a free slot.
void System::reclaim(int index) {
  Voice& v = voices_[static_cast<std::size_t>(index)];
  if (!v.used) return;
  backend_->stop(index);
  v = Voice{};
}

// Returns the first slot that is free or whose sound has ended, else steals the one-shot with the
// lowest serial. With a play() voice of serial 3 and one-shots of serials 9 and 5 all sounding,
// the one-shot with 5 goes. Voices started by play() are not stolen while they sound, so the
// result is -1 when they fill the pool.
int System::takeVoice(bool forOneShot) {
  int oldest = -1;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    const int idx = static_cast<int>(i);
    Voice& v = voices_[i];
    if (v.used && !sounding(idx)) reclaim(idx);
    if (!v.used) return idx;
    if (v.oneShot && (oldest < 0 || v.serial < voices_[static_cast<std::size_t>(oldest)].serial)) oldest = idx;
  }
  if (oldest >= 0) {
    reclaim(oldest);
    return oldest;
  }
  log::warnOnce(forOneShot ? "audio.noVoice.oneShot" : "audio.noVoice.play",
                "Audio: all {0} voices are busy with looping or played clips; a {1} is dropped", voices_.size(),
                forOneShot ? "one-shot" : "play()");
  return -1;
}

// The first live listener in the order of listenerOn() calls gives the pose. With none live,
// `found` keeps its default and the caller works from the default pose.
ListenerPose System::listener() {
  ListenerPose pose;
  std::erase_if(listeners_, [](const Ref<AudioListener>& r) { return !r.get(); });
  int live = 0;
  for (auto& r : listeners_) {
    AudioListener* l = r.get();
    if (!l->isLive()) continue;
    if (++live == 1) {
      pose.position = l->transform().position();
      pose.rotation = l->transform().rotation();
      pose.found = true;
    }
  }
  if (live > 1) log::warnOnce("audio.manyListeners", "Audio: {0} audio listeners are live; the first enabled one hears", live);
  return pose;
}

// Reads the voice's source, clip, oneShot and volumeScale, so these must be set before the call,
// and the source must still exist. One-shots do not loop, whatever the source says.
VoiceParams System::paramsFor(const Voice& v, const ListenerPose& pose) {
  const AudioSource& s = *v.source;
  VoiceParams p;
  p.clip = v.clip;
  p.pitch = s.pitch();
  p.loop = !v.oneShot && s.loop();
  float gain = s.volume() * v.volumeScale * mixer::busGain(s.bus());
  const float blend = s.spatialBlend();
  if (blend > 0) {
    if (!pose.found)
      log::warnOnce("audio.noListener", "Audio: no live audio listener; 3D sounds are heard from the origin");
    // The offset is turned into the listener's own space, where +Z is straight ahead.
    const vec3 rel = glm::inverse(pose.rotation) * (s.transform().position() - pose.position);
    const float d = glm::length(rel);
    if (std::isfinite(d)) {
      // The floors prevent a division by zero and keep the clamp's bounds in order. With distances
      // 1 to 20, a source 4 away gets 0.25, and at blend 0.5 a factor of 0.625. Past the maximum
      // the gain stays at 1/20 rather than falling to silence.
      const float mn = std::max(s.minDistance(), 1e-3f);
      const float mx = std::max(s.maxDistance(), mn);
      const float att = mn / std::clamp(d, mn, mx);
      gain *= 1.f + (att - 1.f) * blend;
      if (d > 1e-4f) {
        vec3 dir = rel / d;
        // A partial blend pulls the direction towards straight ahead. Directly behind at blend 0.5
        // the two cancel to zero, and the voice is left unpositioned.
        if (blend < 1) dir = normalizeOrZero(vec3(0, 0, 1) + (dir - vec3(0, 0, 1)) * blend);
        if (dir != vec3(0.f)) {
          p.positioned = true;
          p.direction = dir;
        }
      }
    }
  }
  p.gain = std::max(gain, 0.f);
  return p;
}

// `clip` is null for a stop, which leaves the clip id at its default. `volume` comes from the
// caller before bus gain and distance are applied.
void System::recordEvent(AudioEventKind kind, const AudioSource& s, const AudioClip* clip, float volume) {
  AudioEvent e;
  e.kind = kind;
  e.time = time::realNow();
  e.frame = time::frameCount();
  e.source = s.gameObject().path();
  e.sourceId = s.gameObject().id();
  e.clip = clip;
  if (clip) e.clipId = clip->assetId();
  e.pitch = s.pitch();
  e.volume = volume;
  e.position = s.transform().position();
  e.bus = s.bus();
  e.spatial = s.spatial();
  e.loop = kind == AudioEventKind::Play && s.loop();
  backend_->record(e);
}

void System::play(AudioSource& s) {
  const AudioClip* clip = s.clip();
  if (!clip || clip->empty()) {
    log::warnOnce("audio.noClip:" + s.gameObject().path(), "AudioSource {0}: play() without a clip to play",
                  s.gameObject().path());
    return;
  }
  if (!s.isLive()) {
    log::warnOnce("audio.notLive:" + s.gameObject().path(), "AudioSource {0}: cannot play while disabled or inactive",
                  s.gameObject().path());
    return;
  }
  int idx = -1;
  // A source has at most one play() voice: playing again restarts that voice, while its one-shots
  // carry on.
  for (std::size_t i = 0; i < voices_.size() && idx < 0; ++i)
    if (voices_[i].used && !voices_[i].oneShot && voices_[i].source == &s) idx = static_cast<int>(i);
  if (idx < 0) idx = takeVoice(false);
  if (idx < 0) return;
  Voice& v = voices_[static_cast<std::size_t>(idx)];
  v = Voice{};
  v.used = true;
  v.source = &s;
  v.ref = Ref<AudioSource>(&s);
  v.clip = clip;
  v.serial = ++serial_;
  // Computed once the fields above are filled, since paramsFor() reads them from the voice.
  v.params = paramsFor(v, listener());
  clip->played_ = true;
  backend_->start(idx, v.params);
  recordEvent(AudioEventKind::Play, s, clip, s.volume());
}

void System::playOneShot(AudioSource& s, const AudioClip& clip, float volumeScale) {
  if (clip.empty()) {
    log::warnOnce("audio.emptyClip:" + clip.assetId(), "AudioSource {0}: one-shot of an empty clip '{1}'",
                  s.gameObject().path(), clip.assetId());
    return;
  }
  if (!s.isLive()) {
    log::warnOnce("audio.notLive:" + s.gameObject().path(), "AudioSource {0}: cannot play while disabled or inactive",
                  s.gameObject().path());
    return;
  }
  // A one-shot does not look for a voice the source already holds, so several from one source can
  // overlap.
  const int idx = takeVoice(true);
  if (idx < 0) return;
  Voice& v = voices_[static_cast<std::size_t>(idx)];
  v = Voice{};
  v.used = true;
  v.oneShot = true;
  v.source = &s;
  v.ref = Ref<AudioSource>(&s);
  v.clip = &clip;
  v.volumeScale = volumeScale;
  v.serial = ++serial_;
  v.params = paramsFor(v, listener());
  clip.played_ = true;
  backend_->start(idx, v.params);
  recordEvent(AudioEventKind::OneShot, s, &clip, s.volume() * volumeScale);
}

void System::stop(AudioSource& s, StopRecord rec, bool oneShotsToo) {
  bool any = false;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.used || v.source != &s || (v.oneShot && !oneShotsToo)) continue;
    // Asked before reclaim(), which silences the voice and would make the answer false.
    any = any || sounding(static_cast<int>(i));
    reclaim(static_cast<int>(i));
  }
  if (rec == StopRecord::Always || (rec == StopRecord::IfSounding && any))
    recordEvent(AudioEventKind::Stop, s, nullptr, s.volume());
}

// Reports on the play() voice alone; a source with just one-shots sounding gives false.
// activeVoices() counts both kinds.
bool System::isPlaying(const AudioSource& s) {
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.used || v.oneShot || v.source != &s) continue;
    if (sounding(static_cast<int>(i))) return true;
    reclaim(static_cast<int>(i));
  }
  return false;
}

int System::activeVoices(const AudioSource& s) {
  int n = 0;
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.used || v.source != &s) continue;
    if (sounding(static_cast<int>(i))) ++n;
    else reclaim(static_cast<int>(i));
  }
  return n;
}

// Applies a source's current settings at once instead of at the next refreshAll(). The first loop
// spares the listener lookup when the source holds no voice.
void System::refreshSource(AudioSource& s) {
  bool any = false;
  for (auto& v : voices_) any = any || (v.used && v.source == &s);
  if (!any) return;
  const ListenerPose pose = listener();
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.used || v.source != &s) continue;
    v.params = paramsFor(v, pose);
    backend_->update(static_cast<int>(i), v.params);
  }
}

// Must be called while the source still exists or as it goes, because voices keep a raw pointer
// that paramsFor() follows. No stop event is recorded.
void System::sourceGone(AudioSource& s) {
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].used && voices_[i].source == &s) reclaim(static_cast<int>(i));
}

// Voices using the clip are stopped before the backend is told to forget it.
void System::clipGone(const AudioClip& clip) {
  for (std::size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].used && voices_[i].clip == &clip) reclaim(static_cast<int>(i));
  backend_->forgetClip(clip);
}

// Removing the listener first prevents duplicates and moves it to the end of the order.
void System::listenerOn(AudioListener& l) {
  listenerOff(l);
  listeners_.emplace_back(&l);
}

void System::listenerOff(AudioListener& l) {
  std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return r.unsafePtr() == &l || !r.get(); });
}

void System::refreshAll() {
  const ListenerPose pose = listener();
  for (std::size_t i = 0; i < voices_.size(); ++i) {
    Voice& v = voices_[i];
    if (!v.used) continue;
    const int idx = static_cast<int>(i);
    AudioSource* s = v.ref.get();
    // The order of the tests matters: the reference must prove that the source still exists before
    // isLive() is called on it.
    if (!s || s != v.source || !s->isLive() || !sounding(idx)) {
      reclaim(idx);
      continue;
    }
    v.params = paramsFor(v, pose);
    backend_->update(idx, v.params);
  }
}

void install(Engine& engine, const AudioOptions& opt) {
  // The old system goes first, stopping its voices before another backend is opened.
  delete g_system;
  g_system = nullptr;
  const std::uint64_t generation = ++g_generation;

  const int voices = std::clamp(opt.voices, 1, kMaxVoices);
  if (voices != opt.voices) log::warning("Audio: {0} voices asked for; using {1}", opt.voices, voices);
  BackendKind kind = opt.backend;
  if (kind == BackendKind::Automatic) kind = engine.config().headless ? BackendKind::Recording : BackendKind::Device;

  std::unique_ptr<AudioBackend> backend;
  std::string why;
  switch (kind) {
    case BackendKind::Recording: backend = std::make_unique<RecordingAudio>(voices); break;
    case BackendKind::Device:
      if (opt.noDevice) why = "no sound device";
      else backend = OpenAlAudio::openDevice(voices, why);
      break;
    case BackendKind::Loopback: backend = LoopbackAudio::open(voices, opt.loopbackRate, why); break;
    case BackendKind::Automatic:
    case BackendKind::Silent: break;
  }
  // Reached on request for silence, without a warning, or when a device or loopback could not be
  // opened. Either way a backend exists from here on.
  if (!backend) {
    if (kind != BackendKind::Silent) log::warning("Audio: {0}; running silent", why);
    kind = BackendKind::Silent;
    backend = std::make_unique<SilentAudio>(voices);
  }
  g_system = new System(std::move(backend), kind);
  // Listeners enabled before this install (a test switching backends) still hear.
  engine.forEachComponent([](Component& c) {
    if (auto* l = dynamic_cast<AudioListener*>(&c); l && l->isLive()) g_system->listenerOn(*l);
  });

  if (opt.mixerFile.empty()) {
    mixer::resetToDefault();
  } else {
    mixer::loadFile(assets().root() / opt.mixerFile);
  }

  engine.addHook(
      Phase::Render,
      [generation] {
        if (g_system && g_generation == generation) g_system->refreshAll();
      },
      1000);
}

void shutdown() {
  delete g_system;
  g_system = nullptr;
  ++g_generation;
  mixer::resetToDefault();
}

}  // namespace audio::detail

namespace audio {

bool installed() { return detail::g_system != nullptr; }
AudioBackend* backend() { return detail::g_system ? &detail::g_system->backend() : nullptr; }
std::string_view backendName() { return detail::g_system ? detail::g_system->backend().name() : std::string_view(); }
// Null when nothing is installed or another backend is running, as dynamic_cast passes a null
// pointer through.
RecordingAudio* recording() { return dynamic_cast<RecordingAudio*>(backend()); }
LoopbackAudio* loopback() { return dynamic_cast<LoopbackAudio*>(backend()); }
int voiceCount() { return detail::g_system ? static_cast<int>(detail::g_system->voices().size()) : 0; }

std::vector<VoiceInfo> voices() {
  std::vector<VoiceInfo> out;
  auto* s = detail::g_system;
  if (!s) return out;
  auto& vs = s->voices();
  for (std::size_t i = 0; i < vs.size(); ++i) {
    const auto& v = vs[i];
    // Ended voices are left out but not reclaimed, so taking this snapshot does not change the
    // pool.
    if (!v.used || !s->backend().playing(static_cast<int>(i))) continue;
    VoiceInfo info;
    info.index = static_cast<int>(i);
    info.oneShot = v.oneShot;
    info.source = v.ref.get();
    info.clip = v.clip;
    info.params = v.params;
    info.startSerial = v.serial;
    out.push_back(info);
  }
  return out;
}

void refresh() {
  if (detail::g_system) detail::g_system->refreshAll();
}

}  // namespace audio

void registerAudio(Registry& reg) {
  reg.component<AudioSource>("eng.AudioSource");
  reg.component<AudioListener>("eng.AudioListener");
  // Level scripting plays a source's clip from an event list (a plank torn off, a door opening).
  reg.op<AudioSource>("Play", &AudioSource::play);
  reg.mediaLoader({".wav", ".ogg", ".flac"}, [](const std::filesystem::path& file, LoadReport& report) {
    // Ownership passes from the clip's pointer to an Asset pointer; a null decode result stays
    // null.
    return std::unique_ptr<Asset>(AudioClip::decode(file, report).release());
  });
}

void installAudio(Engine& engine, const audio::AudioOptions& opt) { audio::detail::install(engine, opt); }

void shutdownAudio() { audio::detail::shutdown(); }

}  // namespace eng
