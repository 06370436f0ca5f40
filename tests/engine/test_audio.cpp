/*
 * Checks audio playback at two levels: some tests render sound into memory through a loopback
 * device and measure its loudness and frequency, others read the events, voices and mixer values
 * the engine keeps. A shared fixture owns the world, and a test must install a backend before it
 * plays or reads anything; teardown shuts audio down again. Clips are mostly generated sine tones,
 * so the expected loudness and pitch can be worked out by hand. The later tests cover mixer data,
 * clip decoding and component fields read from JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/testing/test_world.hpp"

namespace {

using eng::AudioClip;
using eng::AudioListener;
using eng::AudioSource;
using eng::GameObject;
using eng::vec3;
using eng::audio::AudioEventKind;
using eng::audio::AudioOptions;
using eng::audio::BackendKind;
using eng::testing::TestWorld;

constexpr int kRate = 48000;

// Makes a mono sine tone at kRate whose id is what recorded events later report as clipId. A tone
// of 440 Hz for 1 s gives 48000 samples peaking near 0.5. The caller owns the clip and must keep
// it alive while a source plays it, because the sources are handed a raw pointer or a reference.
std::unique_ptr<AudioClip> sine(float hz, float seconds, std::string id, float amplitude = 0.5f) {
  std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate));
  return AudioClip::fromSamples(s, 1, kRate, std::move(id));
}

// Root-mean-square of one channel of interleaved stereo, from frame `skip` on (past OpenAL's gain ramps).
float rms(const std::vector<float>& st, int channel, std::size_t skip = 2048) {
  // Summed in double so that tens of thousands of small squares do not lose precision.
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t f = skip; 2 * f + 1 < st.size(); ++f, ++n) sum += st[2 * f + channel] * st[2 * f + channel];
  // A buffer no longer than the skipped part gives 0 instead of dividing by zero.
  return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.f;
}

// Frequency from the first and last upward zero crossings of a channel, with linear interpolation.
float frequency(const std::vector<float>& st, int channel, int rate, std::size_t skip = 2048) {
  // The value -1 marks that no crossing was seen yet; real crossing times are frame indices and
  // never negative.
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t f = skip + 1; 2 * f + 1 < st.size(); ++f) {
    const float a = st[2 * (f - 1) + channel], b = st[2 * f + channel];
    // A strict test on one side and an inclusive one on the other counts a sample of exactly 0
    // once, and keeps a - b below zero, so the division that follows is defined.
    if (a < 0 && b >= 0) {
      // Places the crossing between the two frames: a = -0.1 and b = 0.3 give -0.1 / -0.4 = 0.25,
      // a quarter of a frame after f - 1.
      const double t = static_cast<double>(f - 1) + static_cast<double>(a / (a - b));
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  // One crossing spans no full period, and first would equal last, making the division below 0 /
  // 0.
  if (crossings < 2) return 0;
  // N crossings enclose N - 1 periods: 101 crossings spread over 12000 frames at 48000 Hz are 100
  // periods in 0.25 s, so 400 Hz.
  return static_cast<float>((crossings - 1) / ((last - first) / rate));
}

// Fixture with a fresh world for each test. Tests choose their backend through install() or
// installLoopback(); nothing is installed in advance.
class AudioTest : public ::testing::Test {
 protected:
  // Runs before the world member is destroyed, so audio shuts down while the engine it was
  // installed on still exists.
  void TearDown() override { eng::shutdownAudio(); }

  void install(AudioOptions opt = {}) { eng::installAudio(world.engine(), opt); }
  // The loopback device, or null (the test then skips) when this OpenAL build cannot render to memory.
  eng::audio::LoopbackAudio* installLoopback(int voices = 8) {
    install({.backend = BackendKind::Loopback, .voices = voices});
    return eng::audio::loopback();
  }

  // Creates an object in the world at a position, turned about the vertical axis by yawDeg
  // degrees. The reference belongs to the world, not to the test.
  GameObject& object(const char* name, vec3 pos = vec3(0), float yawDeg = 0) {
    GameObject& g = world.engine().createObject(name);
    g.transform().setPosition(pos);
    g.transform().setEulerAngles(vec3(0, yawDeg, 0));
    return g;
  }
  AudioSource& source(const char* name, vec3 pos = vec3(0)) { return object(name, pos).addComponent<AudioSource>(); }

  TestWorld world;
};

// ---- loopback: what is actually heard ----

TEST_F(AudioTest, OneShotPitchScalesTheHeardFrequency) {
  auto* lb = installLoopback();
  if (!lb) GTEST_SKIP() << "no ALC_SOFT_loopback in this OpenAL";
  auto tone = sine(440, 1, "test/sine440");
  AudioSource& src = source("Speaker");
  struct Case {
    float pitch, hz;
  };
  // The expected pitches are plain products: 440 * 1.2 = 528 and 440 * 0.5 = 220. The tolerance of
  // 0.5% is 2.2 Hz at 440 Hz.
  for (Case c : {Case{1.f, 440.f}, Case{1.2f, 528.f}, Case{0.5f, 220.f}}) {
    // Ends the one-shot of the previous case, which can outlast its render; otherwise two tones
    // would mix and the zero crossings would belong to neither.
    src.stop();
    src.setPitch(c.pitch);
    src.playOneShot(*tone);
    // Half a second is shorter than the 1 s tone even at pitch 1.2, where it lasts about 0.83 s,
    // so no silence at the end enters the measurement.
    const auto out = lb->render(kRate / 2);
    EXPECT_NEAR(frequency(out, 0, lb->sampleRate()), c.hz, c.hz * 0.005f) << "pitch " << c.pitch;
    EXPECT_NEAR(frequency(out, 1, lb->sampleRate()), c.hz, c.hz * 0.005f) << "pitch " << c.pitch;
  }
}

TEST_F(AudioTest, SpatialSourcesPanTowardTheirSideOfTheListener) {
  auto* lb = installLoopback();
  if (!lb) GTEST_SKIP() << "no ALC_SOFT_loopback in this OpenAL";
  auto tone = sine(440, 1, "test/sine440");
  // The listener faces +X, so its right is -Z: the pan must follow the listener's rotation, not the world axes.
  GameObject& ear = object("Camera", vec3(5, 1, 0), 90);
  ear.addComponent<AudioListener>();
  AudioSource& src = source("Speaker");
  src.setClip(tone.get());
  src.setLoop(true);
  src.setSpatial(true);
  src.setMinDistance(10);   // no distance loss at 3 m: only the direction differs
  src.play();

  struct Case {
    const char* where;
    vec3 offset;   // in the listener's frame: +X right, +Z ahead
    int louder;    // channel expected louder, -1 for balanced
  };
  for (Case c : {Case{"right", {3, 0, 0}, 1}, Case{"left", {-3, 0, 0}, 0}, Case{"ahead", {0, 0, 3}, -1}}) {
    // Converts the listener-relative offset to world space: with the ear at (5, 1, 0) facing +X,
    // "right" becomes (5, 1, -3) and "ahead" becomes (8, 1, 0).
    src.transform().setPosition(ear.transform().transformPoint(c.offset));
    world.step();   // the source follows its transform in the frame hook
    const auto out = lb->render(kRate / 4);
    const float l = rms(out, 0), r = rms(out, 1);
    // Makes sure something is heard first, since on silence the ratio below would be 0 / 0 and
    // tell nothing about panning.
    ASSERT_GT(l + r, 0.05f) << c.where;
    if (c.louder < 0) {
      EXPECT_NEAR(l / r, 1.f, 0.05f) << c.where;
    } else {
      const float loud = c.louder == 1 ? r : l, quiet = c.louder == 1 ? l : r;
      EXPECT_GT(loud, 3 * quiet) << c.where << ": left " << l << ", right " << r;
    }
  }
}

TEST_F(AudioTest, MixerParametersScaleTheOutputInDecibels) {
  auto* lb = installLoopback();
  if (!lb) GTEST_SKIP() << "no ALC_SOFT_loopback in this OpenAL";
  auto tone = sine(440, 1, "test/sine440");
  AudioSource& src = source("Speaker");
  src.setClip(tone.get());
  src.setLoop(true);
  src.setBus("SFX");
  src.play();
  // The loudness at 0 dB is the baseline. Later checks divide by it, so the tone's own amplitude
  // and any constant gain of the device cancel out.
  const float full = rms(lb->render(kRate / 4), 0);
  ASSERT_GT(full, 0.1f);

  // Decibels convert as 10^(dB / 20), so -6.0206 dB is a factor of 0.5.
  ASSERT_TRUE(eng::mixer::setParameter("SFXVolume", -6.0206f));
  EXPECT_NEAR(rms(lb->render(kRate / 4), 0) / full, 0.5f, 0.01f);
  // Buses multiply down the tree: Master at -6 dB on top of SFX at -6 dB.
  ASSERT_TRUE(eng::mixer::setParameter("MasterVolume", -6.0206f));
  EXPECT_NEAR(rms(lb->render(kRate / 4), 0) / full, 0.25f, 0.01f);
  // Another bus is untouched by SFX, but not by Master.
  src.setBus("Music");
  EXPECT_NEAR(rms(lb->render(kRate / 4), 0) / full, 0.5f, 0.01f);

  // The bottom of the mixer's range means true silence, not the factor 0.0001 that the decibel
  // formula would give.
  ASSERT_TRUE(eng::mixer::setParameter("MusicVolume", -80));
  EXPECT_LT(rms(lb->render(kRate / 4), 0), 1e-6f);
  // Made audible again first, so that the -80 read back after the NaN cannot be left over from the
  // earlier call.
  ASSERT_TRUE(eng::mixer::setParameter("MusicVolume", 0));
  EXPECT_GT(rms(lb->render(kRate / 4), 0), 0.1f * full);
  ASSERT_TRUE(eng::mixer::setParameter("MusicVolume", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(eng::mixer::getParameter("MusicVolume"), -80.f);
  EXPECT_LT(rms(lb->render(kRate / 4), 0), 1e-6f);
}

// ---- the recording backend ----

TEST_F(AudioTest, RecordingKeepsPlaysOneShotsAndStops) {
  install();
  ASSERT_EQ(eng::audio::backendName(), "recording");
  auto* rec = eng::audio::recording();
  ASSERT_NE(rec, nullptr);
  auto a = sine(440, 1, "audio/a");
  auto b = sine(440, 0.5f, "audio/b");
  GameObject& parent = object("Zombie", vec3(1, 2, 3));
  GameObject& head = world.engine().createObject("Head");
  // The head hangs one unit above a parent at y = 2, so the recorded position must be the world
  // height 3, not the local 1.
  head.transform().setParent(&parent.transform(), false);
  head.transform().setLocalPosition(vec3(0, 1, 0));
  AudioSource& src = head.addComponent<AudioSource>();
  src.setClip(a.get());
  src.setPitch(1.25f);
  src.setVolume(0.8f);
  src.setSpatial(true);
  src.setBus("SFX");

  world.stepFrames(3);
  // All three calls fall in one frame, so the first event's time can be compared with the current
  // real time. The stop ends both the clip and the one-shot but adds a single Stop event.
  src.play();
  src.playOneShot(*b, 0.5f);
  src.stop();

  const auto& ev = rec->events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, AudioEventKind::Play);
  EXPECT_EQ(ev[1].kind, AudioEventKind::OneShot);
  EXPECT_EQ(ev[2].kind, AudioEventKind::Stop);
  EXPECT_DOUBLE_EQ(ev[0].time, eng::time::realNow());
  EXPECT_EQ(ev[0].frame, 3);
  EXPECT_EQ(ev[0].source, "Zombie/Head");
  EXPECT_EQ(ev[0].sourceId, head.id());
  EXPECT_EQ(ev[0].clip, a.get());
  EXPECT_EQ(ev[0].clipId, "audio/a");
  EXPECT_EQ(ev[1].clipId, "audio/b");
  EXPECT_FLOAT_EQ(ev[0].pitch, 1.25f);
  EXPECT_FLOAT_EQ(ev[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(ev[1].volume, 0.4f);   // the source's volume times the one-shot's scale
  EXPECT_FLOAT_EQ(ev[0].position.y, 3.f);
  EXPECT_EQ(ev[0].bus, "SFX");
  EXPECT_TRUE(ev[0].spatial);
  EXPECT_EQ(rec->count(AudioEventKind::OneShot, "audio/b"), 1u);
  EXPECT_FALSE(src.isPlaying());
  EXPECT_EQ(src.activeVoices(), 0);   // stop() takes the one-shots too

  // Disabling a sounding source stops it and says so; disabling a silent one records nothing.
  src.play();
  src.setEnabled(false);
  EXPECT_EQ(rec->count(AudioEventKind::Stop), 2u);
  EXPECT_FALSE(src.isPlaying());
  // Enabling again must not resume the sound; if it did, the next disable would record a third
  // Stop.
  src.setEnabled(true);
  src.setEnabled(false);
  EXPECT_EQ(rec->count(AudioEventKind::Stop), 2u);
}

TEST_F(AudioTest, PlayingIsModelledFromLengthAndPitchInRealTimeThroughThePause) {
  install();
  auto clip = sine(440, 1, "audio/one-second");
  AudioSource& src = source("Speaker");
  src.setClip(clip.get());
  src.setPitch(2);   // lasts 0.5 s
  src.play();
  EXPECT_TRUE(src.isPlaying());
  eng::time::setScale(0);   // paused: audio goes on in real time
  world.stepSeconds(0.45f);
  EXPECT_TRUE(src.isPlaying());
  world.stepSeconds(0.1f);
  EXPECT_FALSE(src.isPlaying());

  // A pitch change mid-play counts from the change on: 0.25 s at 2x, then the remaining 0.5 s of clip at 1x.
  src.play();
  world.stepSeconds(0.25f);
  src.setPitch(1);
  // Both bounds matter: keeping 2x to the end would finish 0.25 s after the change, and counting
  // the whole clip at 1x would still be playing at 0.55 s.
  world.stepSeconds(0.45f);
  EXPECT_TRUE(src.isPlaying());
  world.stepSeconds(0.1f);
  EXPECT_FALSE(src.isPlaying());

  src.setLoop(true);
  src.play();
  // Three times the clip's 1 s length at pitch 1, so a source that ignored the loop flag would
  // have ended.
  world.stepSeconds(3);
  EXPECT_TRUE(src.isPlaying());
}

TEST_F(AudioTest, PlayReplacesTheClipWhileOneShotsOverlap) {
  install();
  auto a = sine(440, 1, "audio/a");
  auto b = sine(440, 1, "audio/b");
  AudioSource& src = source("Speaker");
  src.setClip(a.get());
  src.play();
  src.setClip(b.get());   // a different clip stops the one playing
  EXPECT_FALSE(src.isPlaying());
  src.play();
  src.play();   // twice in one frame: still one voice, playing b
  src.playOneShot(*a);
  src.playOneShot(*a);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(src.activeVoices(), 3);
  int mains = 0;
  // The list holds one-shots as well, so they are skipped to count the voices started by play().
  for (auto& v : eng::audio::voices()) {
    if (v.oneShot) continue;
    ++mains;
    EXPECT_EQ(v.clip, b.get());
  }
  EXPECT_EQ(mains, 1);
}

TEST_F(AudioTest, AOneShotStealsTheOldestOneShotWhenAllVoicesAreBusy) {
  // Three voices are filled by the loop, s1 and s2, which makes s3 the first sound that needs
  // someone else's voice.
  install({.backend = BackendKind::Recording, .voices = 3});
  auto loop = sine(440, 1, "audio/loop");
  auto s1 = sine(440, 1, "audio/s1");
  auto s2 = sine(440, 1, "audio/s2");
  auto s3 = sine(440, 1, "audio/s3");
  AudioSource& music = source("Music");
  music.setClip(loop.get());
  music.setLoop(true);
  music.play();
  AudioSource& gun = source("Gun");
  gun.playOneShot(*s1);
  gun.playOneShot(*s2);
  gun.playOneShot(*s3);

  std::vector<const AudioClip*> sounding;
  for (auto& v : eng::audio::voices()) sounding.push_back(v.clip);
  EXPECT_EQ(sounding.size(), 3u);
  EXPECT_EQ(std::count(sounding.begin(), sounding.end(), s1.get()), 0) << "the oldest one-shot goes";
  EXPECT_EQ(std::count(sounding.begin(), sounding.end(), s2.get()), 1);
  EXPECT_EQ(std::count(sounding.begin(), sounding.end(), s3.get()), 1);
  EXPECT_TRUE(music.isPlaying()) << "a played clip is never stolen";

  // With every voice held by played clips, one-shots are dropped with a single warning.
  AudioSource& b = source("B");
  AudioSource& c = source("C");
  // Together with the music these two need all three voices, so they take over the ones s2 and s3
  // held.
  for (AudioSource* s : {&b, &c}) {
    s->setClip(loop.get());
    s->setLoop(true);
    s->play();
  }
  world.log().clear();
  gun.playOneShot(*s1);
  gun.playOneShot(*s1);
  EXPECT_EQ(gun.activeVoices(), 0);
  EXPECT_EQ(world.log().countContaining("voices are busy"), 1u) << world.log().dump();
}

TEST_F(AudioTest, SpatialGainFallsOffWithDistanceAndBlend) {
  install();
  auto clip = sine(440, 1, "audio/a");
  object("Camera").addComponent<AudioListener>();
  AudioSource& src = source("Speaker");
  src.setClip(clip.get());
  src.setLoop(true);
  src.setMinDistance(1);
  src.setMaxDistance(10);
  src.setSpatial(true);
  src.play();
  struct Case {
    float distance, blend, gain;
  };
  // The gain is minDistance divided by the distance clamped to 1..10: 4 gives 0.25, 0.5 gives 1
  // and 20 gives 0.1. Blend mixes that with the unattenuated 1, so 4 at blend 0.5 gives (1 + 0.25)
  // / 2 = 0.625.
  for (Case c : {Case{0.5f, 1, 1}, Case{4, 1, 0.25f}, Case{20, 1, 0.1f}, Case{4, 0.5f, 0.625f}, Case{4, 0, 1}}) {
    src.transform().setPosition(vec3(c.distance, 0, 0));
    src.setSpatialBlend(c.blend);
    // Voice parameters follow the transform during a frame, so without this step the check would
    // see the previous case's gain.
    world.step();
    auto v = eng::audio::voices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].params.gain, c.gain, 1e-5f) << "distance " << c.distance << ", blend " << c.blend;
    EXPECT_EQ(v[0].params.positioned, c.blend > 0);
  }
}

TEST_F(AudioTest, NoSoundDeviceRunsSilentWithOneLogLine) {
  // Cleared before installing so that the counts cover the install itself; exactly one line may be
  // a warning or an error.
  world.log().clear();
  install({.backend = BackendKind::Device, .noDevice = true});
  EXPECT_EQ(eng::audio::backendName(), "silent");
  EXPECT_EQ(world.log().countContaining("running silent"), 1u) << world.log().dump();
  EXPECT_EQ(world.log().count(eng::log::Level::Warning) + world.log().count(eng::log::Level::Error), 1u)
      << world.log().dump();
  // The game's logic sees the same behaviour: sources play and end on time.
  auto clip = sine(440, 0.5f, "audio/a");
  AudioSource& src = source("Speaker");
  src.setClip(clip.get());
  src.play();
  EXPECT_TRUE(src.isPlaying());
  world.stepSeconds(0.6f);
  EXPECT_FALSE(src.isPlaying());
}

// ---- mixer data ----

TEST_F(AudioTest, MixerStoresSilenceForNaNAndVeryLowValues) {
  install();
  struct Case {
    float in, stored;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Stored values stay within -80..20. NaN goes to the silent end, so a broken value cannot reach
  // the gains. The infinite case has to stay last, because the bus gain check after the loop
  // relies on the +20 it leaves behind.
  for (Case c : {Case{-6, -6}, Case{-80, -80}, Case{-200, -80}, Case{nan, -80}, Case{-inf, -80}, Case{inf, 20}}) {
    ASSERT_TRUE(eng::mixer::setParameter("UIVolume", c.in));
    EXPECT_EQ(eng::mixer::getParameter("UIVolume"), c.stored) << "set " << c.in;
  }
  EXPECT_EQ(eng::mixer::busGain("UI"), 1e1f);   // +20 dB
  EXPECT_FALSE(eng::mixer::setParameter("NoSuchVolume", 0));
  EXPECT_FALSE(eng::mixer::getParameter("NoSuchVolume").has_value());
  EXPECT_EQ(eng::mixer::dbToLinear(-80), 0.f);
  EXPECT_EQ(eng::mixer::linearToDb(0), -80.f);
  EXPECT_NEAR(eng::mixer::linearToDb(0.5f), -6.0206f, 1e-3f);
}

TEST_F(AudioTest, MixerFileIsValidatedEntryByEntry) {
  install();   // the project's assets/audio/mixer.json
  for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume", "UIVolume"})
    EXPECT_EQ(eng::mixer::getParameter(p), 0.f) << p;

  // Mixes good and bad entries to show that a bad one does not discard its neighbours.
  const auto doc = nlohmann::json::parse(R"({
    "buses": [ { "name": "Music", "volume": -10 }, { "name": "Stings", "parent": "Music", "volume": -10 },
               { "name": "Loose", "parent": "Nowhere" }, { "volume": 3 }, { "name": "Music" } ],
    "parameters": [ { "name": "StingVolume", "bus": "Stings" }, { "name": "Ghost", "bus": "Missing" } ],
    "extra": 1 })");
  eng::LoadReport report("audio/mixer.json");
  eng::mixer::load(doc, report);
  EXPECT_EQ(report.errorCount(), 4u);   // bad parent, nameless bus, duplicate bus, unknown bus of a parameter
  EXPECT_TRUE(eng::mixer::hasBus("Master"));
  EXPECT_TRUE(eng::mixer::hasBus("Loose"));   // kept, under Master
  // Music at -10 dB and Stings at -10 dB add up to -20 dB, a factor of 0.1. This also shows that
  // the second "Music" entry did not reset the first one's volume.
  EXPECT_NEAR(eng::mixer::busGain("Stings"), 0.1f, 1e-5f);
  // The parameter starts from its bus's own volume, without the parent's share.
  EXPECT_EQ(eng::mixer::getParameter("StingVolume"), -10.f);
  EXPECT_FALSE(eng::mixer::getParameter("Ghost").has_value());
  // An unknown bus name falls back to Master's gain rather than to silence.
  EXPECT_EQ(eng::mixer::busGain("NoSuchBus"), eng::mixer::busGain("Master"));
}

// ---- clips and scene fields ----

TEST_F(AudioTest, ClipsDecodeFromFilesAndBadFilesFailCleanly) {
  const std::filesystem::path root = eng::assets().root();
  auto beep = eng::audio::loadClip(root / "audio/beep.wav");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->channels(), 1);
  EXPECT_EQ(beep->sampleRate(), 48000);
  EXPECT_NEAR(beep->length(), 0.25f, 1e-4f);
  float peak = 0;
  // Uses absolute values so that negative half-waves count towards the peak too.
  for (std::int64_t f = 0; f < beep->frames(); ++f) peak = std::max(peak, std::abs(beep->sample(f, 0)));
  EXPECT_NEAR(peak, 0.5f, 0.01f);

  const auto junk = std::filesystem::temp_directory_path() / "holdout_audio_junk.wav";
  // The text opens with the tag of a real WAV container, so the first bytes alone cannot reject
  // it. The stream is a temporary, closed at the end of this statement, so the content is on disk
  // before the loader opens the file.
  std::ofstream(junk) << "RIFF but not really a sound";
  world.log().clear();
  EXPECT_EQ(eng::audio::loadClip(junk), nullptr);
  EXPECT_EQ(world.log().count(eng::log::Level::Error), 1u) << world.log().dump();
  std::filesystem::remove(junk);

  // Surround input is mixed down to mono; bad formats give an empty clip, not a crash.
  auto quad = AudioClip::fromSamples({0.4f, 0.4f, 0.4f, 0.4f}, 4, kRate);
  EXPECT_EQ(quad->channels(), 1);
  EXPECT_NEAR(quad->sample(0, 0), 0.4f, 1e-4f);
  EXPECT_TRUE(AudioClip::fromSamples({0.1f}, 0, kRate)->empty());
}

TEST_F(AudioTest, SceneFieldsLoadClipsAndClampValues) {
  eng::registerAudio(world.registry());
  install();
  // Three values break the limits: volume 1.5 ends at 1, pitch 0 at kMinPitch, and maxDistance 2
  // is raised to minDistance 5.
  const auto fields = nlohmann::json::parse(R"({
    "clip": { "asset": "audio/beep" }, "spatial": true, "bus": "SFX", "volume": 1.5, "pitch": 0,
    "minDistance": 5, "maxDistance": 2, "loop": true })");
  GameObject& g = object("Barricade");
  AudioSource& src = g.addComponent<AudioSource>();
  eng::LoadReport report("test");
  eng::ReadContext ctx(report);
  const auto& set = eng::FieldSet::of<AudioSource>();
  set.read(set.fromComponent(&src), fields, ctx);
  // Runs after every field is read, since the distance check needs both ends of the range.
  src.validate(report);
  ASSERT_NE(src.clip(), nullptr) << world.log().dump();
  EXPECT_EQ(src.clip()->assetId(), "audio/beep");
  EXPECT_TRUE(src.spatial());
  EXPECT_EQ(src.bus(), "SFX");
  EXPECT_EQ(src.volume(), 1.f);
  EXPECT_EQ(src.pitch(), AudioSource::kMinPitch);
  EXPECT_EQ(src.maxDistance(), 5.f);
  src.play();
  EXPECT_TRUE(src.isPlaying());
}

}  // namespace
