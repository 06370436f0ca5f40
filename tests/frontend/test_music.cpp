// The music player's shuffled cycles and pauses, and the effect player's random pick, pitch and volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "frontend/random_music_player.hpp"
#include "frontend/random_sfx_player.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_registry.hpp"
#include "menus_fixture.hpp"

namespace holdout {
namespace {

using eng::audio::AudioEventKind;

// The clips are silent; the tests judge playback by the events the recording backend collects,
// with their time, clip, bus, pitch and volume.
class Music : public testing::MenusWorld {
 protected:
  void SetUp() override {
    MenusWorld::SetUp();
    // Without the recording backend there is nothing to check, and a fatal failure here keeps the
    // test body from running. The clear makes every count start at zero.
    ASSERT_NE(eng::audio::recording(), nullptr);
    eng::audio::recording()->clear();
  }
  // Builds a silent clip whose length follows from its sample count: 2 s is 44100 samples at 22050
  // a second, and 0.25 s is cut to 5512. The fixture owns the clip; the returned pointer stays
  // valid when clips_ grows, because only the unique_ptr moves.
  const eng::AudioClip* makeClip(float seconds) {
    clips_.push_back(eng::AudioClip::fromSamples(std::vector<float>(static_cast<std::size_t>(seconds * 22050), 0.f),
                                                 1, 22050));
    return clips_.back().get();
  }
  // Tracks and pause are filled in after the component is added, so callers must not step the
  // world until this returns. The events carry the bus set on the source.
  RandomMusicPlayer& addPlayer(const std::vector<const eng::AudioClip*>& tracks, float wait) {
    eng::GameObject& g = eng::createObject("Music");
    g.addComponent<eng::AudioSource>().setBus("Music");
    auto& p = g.addComponent<RandomMusicPlayer>();
    for (const eng::AudioClip* c : tracks) p.musicClips.emplace_back(c);
    p.waitTime = wait;
    return p;
  }
  static std::vector<eng::audio::AudioEvent> plays() { return eng::audio::recording()->filter(AudioEventKind::Play); }

  std::vector<std::unique_ptr<eng::AudioClip>> clips_;
};

TEST_F(Music, EachCycleIsAPermutationAndEachTrackWaitsItsLengthPlusThePause) {
  const std::vector<const eng::AudioClip*> tracks = {makeClip(1), makeClip(2), makeClip(3)};
  // dt is the margin for ending the run early and, doubled, the tolerance for the gaps.
  const float wait = 0.5f, dt = 0.125f;
  for (std::uint64_t seed : {1u, 2u, 3u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    eng::testing::seedRandom(seed);
    eng::audio::recording()->clear();
    RandomMusicPlayer& player = addPlayer(tracks, wait);
    // One cycle lasts 1.5 + 2.5 + 3.5 = 7.5 s, so the thirteenth play is due at 30 s. Ending at
    // 29.875 s leaves exactly twelve.
    world.stepSeconds(4 * 7.5f - dt);   // four cycles of 1 + 2 + 3 s of music and three pauses
    const auto events = plays();
    ASSERT_EQ(events.size(), 12u);
    for (std::size_t cycle = 0; cycle < 4; ++cycle) {
      std::vector<const eng::AudioClip*> seen;
      // Cycle 2, for example, covers plays 6 to 8.
      for (std::size_t k = 0; k < 3; ++k) seen.push_back(events[cycle * 3 + k].clip);
      EXPECT_TRUE(std::is_permutation(seen.begin(), seen.end(), tracks.begin())) << "cycle " << cycle;
    }
    // The gap depends on the track that came before: after the 3 s track the next play is due 3.5
    // s later, also across the border between two cycles.
    for (std::size_t i = 1; i < events.size(); ++i)
      EXPECT_NEAR(events[i].time - events[i - 1].time, events[i - 1].clip->length() + wait, 2 * dt) << "play " << i;
    EXPECT_EQ(events.front().bus, "Music");
    // Removes this player before the next seed, or its plays would mix with those of the new one.
    eng::destroy(player.gameObject());
    world.step();
  }
}

TEST_F(Music, OneTrackRepeatsAfterItsLengthAndThePauseAndHoldsWhilePaused) {
  RandomMusicPlayer& player = addPlayer({makeClip(1)}, 2);
  world.stepSeconds(9.5f);
  auto events = plays();
  ASSERT_EQ(events.size(), 4u);   // at 0, 3, 6 and 9 s
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_NEAR(events[i].time - events[i - 1].time, 3, 0.05);
  // After four plays the list still holds a single 0, so it starts afresh with each cycle instead
  // of growing.
  EXPECT_EQ(player.PlayedIndices(), std::vector<int>{0});

  eng::time::setScale(0);
  // Running, these 10 s would have brought three more plays, at 12, 15 and 18 s. Once resumed, the
  // game clock goes on from 9.5 to 12.5 s and only the play at 12 s falls due.
  world.stepSeconds(10);
  EXPECT_EQ(plays().size(), 4u);
  eng::time::setScale(1);
  world.stepSeconds(3);
  EXPECT_EQ(plays().size(), 5u);
}

TEST_F(Music, NoTracksWarnsOnceAndPlaysNothing) {
  addPlayer({}, 2);
  // Longer than the 2 s pause, so a warning repeated in each round would be counted more than
  // once.
  world.stepSeconds(5);
  EXPECT_EQ(world.log().countContaining("No music clips available to play."), 1u);
  EXPECT_TRUE(plays().empty());
}

TEST_F(Music, EffectPlayerPicksAClipAtARandomPitchAndAClampedVolume) {
  const std::vector<const eng::AudioClip*> variations = {makeClip(0.25f), makeClip(0.5f)};
  eng::GameObject& g = eng::createObject("Creak");
  g.addComponent<eng::AudioSource>().setBus("SFX");
  auto& sfx = g.addComponent<RandomSFXPlayer>();
  for (const eng::AudioClip* c : variations) sfx.clips.emplace_back(c);
  sfx.minPitch = 0.7f;
  sfx.maxPitch = 1.3f;
  // lo and hi are the limits given to the player, expectLo and expectHi those left after capping
  // at 1. A range of 0.9 to 1.1 may give 0.9 to 1, while 1.2 to 1.5 always gives exactly 1.
  struct Range {
    float lo, hi, expectLo, expectHi;
  };
  // In range, partly above full volume, and wholly above it (the default's upper end is 1.1).
  for (Range r : {Range{0.2f, 0.6f, 0.2f, 0.6f}, Range{0.9f, 1.1f, 0.9f, 1}, Range{1.2f, 1.5f, 1, 1}}) {
    SCOPED_TRACE("volume " + std::to_string(r.lo) + ".." + std::to_string(r.hi));
    eng::audio::recording()->clear();
    sfx.minVolume = r.lo;
    sfx.maxVolume = r.hi;
    for (int i = 0; i < 40; ++i) sfx.PlayRandomClip();
    const auto shots = eng::audio::recording()->filter(AudioEventKind::OneShot);
    ASSERT_EQ(shots.size(), 40u);
    std::vector<const eng::AudioClip*> picked;
    float lowPitch = 2, highPitch = 0;
    for (const auto& e : shots) {
      EXPECT_GE(e.volume, r.expectLo);
      EXPECT_LE(e.volume, r.expectHi);
      lowPitch = std::min(lowPitch, e.pitch);
      highPitch = std::max(highPitch, e.pitch);
      picked.push_back(e.clip);
    }
    EXPECT_GE(lowPitch, 0.7f);
    EXPECT_LE(highPitch, 1.3f);
    EXPECT_GT(highPitch - lowPitch, 0.2f);   // drawn, not fixed
    // Every clip has to turn up at least once in the 40 draws.
    for (const eng::AudioClip* c : variations) EXPECT_NE(std::count(picked.begin(), picked.end(), c), 0);
  }
}

TEST_F(Music, EffectPlayerPlaysOnEveryEnableWhenAsked) {
  eng::GameObject& g = eng::createObject("Gust");
  // Switched off before the components are added, so the first enable comes after the clip and
  // playOnEnable are set, and the three rounds below give exactly three shots.
  g.setActive(false);
  g.addComponent<eng::AudioSource>();
  auto& sfx = g.addComponent<RandomSFXPlayer>();
  sfx.clips.emplace_back(makeClip(0.25f));
  sfx.playOnEnable = true;
  for (int i = 0; i < 3; ++i) {
    g.setActive(true);
    world.step();
    g.setActive(false);
  }
  EXPECT_EQ(eng::audio::recording()->count(AudioEventKind::OneShot), 3u);
}

TEST_F(Music, TheMenuPlaysItsTracksOnTheMusicBus) {
  loadScene({{{"id", "menu-music"}, {"template", "templates/menu_music"}}}, "Menu");
  world.stepSeconds(30);
  const auto events = plays();
  ASSERT_GE(events.size(), 3u);
  std::vector<std::string> firstCycle;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].bus, "Music");
    firstCycle.push_back(events[i].clipId);
  }
  // unique() drops only neighbouring duplicates, so the ids are sorted first; getting end() back
  // means that none was dropped.
  std::sort(firstCycle.begin(), firstCycle.end());
  EXPECT_EQ(std::unique(firstCycle.begin(), firstCycle.end()), firstCycle.end()) << "three different tracks";
}

// Outpost's music plays on the music bus from the start, and its ambient players take turns on the effects
// bus, each at a pitch and volume of its own range.
TEST_F(Music, OutpostPlaysItsTracksAndAmbience) {
  eng::LoadReport report;
  ASSERT_NE(eng::scenes::loadFromFile(*eng::scenes::fileFor("Outpost"), report), nullptr);
  EXPECT_FALSE(report.hasErrors()) << world.log().dump();
  world.step();
  auto music = plays();
  // Keeps only the plays whose source name contains "Ambience", which is where the music comes
  // from in this scene.
  std::erase_if(music, [](const auto& e) { return e.source.find("Ambience") == std::string::npos; });
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.front().bus, "Music");
  // rfind() with position 0 matches only at the start of the string, so this is a prefix test.
  EXPECT_EQ(music.front().clipId.rfind("audio/music/outpost_", 0), 0u) << music.front().clipId;
  EXPECT_EQ(eng::audio::recording()->count(AudioEventKind::OneShot), 0u) << "the cycle opens quietly";

  world.stepSeconds(10.5f);
  const auto shots = eng::audio::recording()->filter(AudioEventKind::OneShot);
  const auto wind = std::find_if(shots.begin(), shots.end(),
                                 [](const auto& e) { return e.source.find("Wind South") != std::string::npos; });
  // Fatal, because the checks below dereference the iterator. The pitch and volume limits that
  // follow have to agree with the ranges the scene gives this player.
  ASSERT_NE(wind, shots.end());
  EXPECT_EQ(wind->bus, "SFX");
  EXPECT_TRUE(wind->spatial);
  EXPECT_EQ(wind->clipId.rfind("audio/ambience/wind_", 0), 0u) << wind->clipId;
  EXPECT_GE(wind->pitch, 0.85f);
  EXPECT_LE(wind->pitch, 1.15f);
  EXPECT_GE(wind->volume, 0.35f);
  EXPECT_LE(wind->volume, 0.6f);
}

}  // namespace
}  // namespace holdout
