// Sound variations: the pick, the pitch and volume draws, and a list with nothing to pick.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/audio_clip_data.hpp"
#include "engine/audio/audio.hpp"
#include "engine/core/engine.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

using namespace holdout;

namespace {

// Plays AudioClipData on one source and checks the result through the recording audio backend,
// which lists each play with its clip, pitch and volume. The clips are made from samples in
// memory, so no asset files are needed. The fixture owns them, and each test lends raw pointers to
// its clip lists.
class SoundVariation : public ::testing::Test {
 protected:
  void SetUp() override { registerGame(world.registry()); }
  std::unique_ptr<eng::AudioClip> clip(const char* id) {
    // 4800 samples of one channel at 48000 Hz, a tenth of a second.
    return eng::AudioClip::fromSamples(std::vector<float>(4800, 0.25f), 1, 48000, id);
  }
  eng::audio::RecordingAudio& recording() { return *eng::audio::recording(); }

  // Declared first because members initialise in order and the source below is created as an
  // object while the fixture is being constructed.
  eng::testing::TestWorld world;
  eng::AudioSource& source = eng::createObject("Zombie").addComponent<eng::AudioSource>();
  std::unique_ptr<eng::AudioClip> groan = clip("groan"), growl = clip("growl");
};

TEST_F(SoundVariation, EqualBoundsGiveExactlyThatPitchAndOneClipIsAlwaysPicked) {
  AudioClipData d;
  d.clips = {groan.get()};
  // With equal bounds the random draw has one possible result, so exact values can be expected.
  d.minPitch = d.maxPitch = 0.9f;
  d.minVolume = d.maxVolume = 0.5f;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Play(source), groan.get());
  const auto plays = recording().filter(eng::audio::AudioEventKind::Play);
  ASSERT_EQ(plays.size(), 5u);
  for (const auto& p : plays) {
    EXPECT_FLOAT_EQ(p.pitch, 0.9f);
    EXPECT_FLOAT_EQ(p.volume, 0.5f);
    EXPECT_EQ(p.clip, groan.get());
  }
}

TEST_F(SoundVariation, DrawsStayWithinTheirBoundsAndEveryClipComesUp) {
  AudioClipData d;
  d.clips = {groan.get(), growl.get()};
  bool seen[2] = {false, false};
  for (int i = 0; i < 200; ++i) {
    // The bounds are left at their defaults, which the checks expect to be 0.8 and 1.2.
    const float p = d.Pitch(), v = d.Volume();
    EXPECT_GE(p, 0.8f);
    EXPECT_LE(p, 1.2f);
    EXPECT_GE(v, 0.8f);
    EXPECT_LE(v, 1.2f);
    // The comparison serves as the index: false marks groan in slot 0, true marks growl in slot 1.
    seen[d.GetRandomClip() == growl.get()] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(SoundVariation, NothingToPickSkipsTheSoundAndLeavesTheSourceAlone) {
  AudioClipData empty;
  source.setPitch(1.f);
  EXPECT_EQ(empty.GetRandomClip(), nullptr);
  EXPECT_EQ(empty.Play(source), nullptr);
  EXPECT_EQ(empty.Play(source), nullptr);
  AudioClipData missing;   // an entry whose clip failed to load
  missing.clips = {nullptr};
  EXPECT_EQ(missing.Play(source), nullptr);

  EXPECT_EQ(recording().count(eng::audio::AudioEventKind::Play), 0u);
  EXPECT_EQ(source.pitch(), 1.f);
  EXPECT_EQ(world.log().countContaining("no clip to play"), 1u);   // once per source
}

TEST_F(SoundVariation, ASecondPlayReplacesTheFirst) {
  AudioClipData first, second;
  first.clips = {groan.get()};
  second.clips = {growl.get()};
  first.Play(source);
  second.Play(source);
  EXPECT_EQ(source.clip(), growl.get());
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(source.activeVoices(), 1);
}

TEST_F(SoundVariation, TheChanceGatesOnlyWhenSwitchedOn) {
  AudioClipData d;
  // 0 and 1 are the ends of the range, so the results do not depend on the draw.
  d.chanceToPlay = 0;
  EXPECT_TRUE(d.RollChanceToPlay());   // off: always plays
  d.hasChanceToPlay = true;
  EXPECT_FALSE(d.RollChanceToPlay());
  d.chanceToPlay = 1;
  EXPECT_TRUE(d.RollChanceToPlay());
}

}  // namespace
