// The round HUD: its texts, the round number at level start and after a round, and round-change
// animations that overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/tween/tween.hpp"
#include "test_round_world.hpp"

using namespace holdout;
using holdout::testing::RoundWorld;

namespace {

// Builds a small level from JSON, with a canvas of four texts, a director and a spawn zone, and
// compares what the texts show with the director's state. loadWithHud has to run first in a test,
// because it sets the director and number pointers the checks read. Three tests advance time with
// tick, whose 1/16 s frames make countdowns and spawns land on exact frames. The overlap test
// plays the animation directly and steps at 1/60 s.
class RoundHud : public RoundWorld {
 protected:
  // The shipped round HUD's texts on a canvas, and a director whose record shows them.
  void loadWithHud(nlohmann::json fields) {
    const AIWaveData& wave = makeWave("w", {agentTemplate.get()});
    fields["waves"] = waveList({&wave});
    fields["waveUI"] = {{"currentWaveText", {{"object", "round-number"}}},
                        {"aiAliveText", {{"object", "alive"}}},
                        {"aiLeftText", {{"object", "left"}}},
                        {"waveCountdownText", {{"object", "countdown"}}},
                        {"waveCountMovePosition", {0, 140}}};
    nlohmann::json texts = nlohmann::json::array();
    for (const char* id : {"alive", "left", "countdown"})
      texts.push_back({{"id", id}, {"components", {{{"type", "eng.RectTransform"}}, {{"type", "eng.Text"}}}}});
    // Position, scale and colour are all set away from plain defaults, so a number put back to
    // scale 1 or to white would fail the resting checks.
    texts.push_back({{"id", "round-number"},
                     {"transform", {{"position", {-800, 420, 0}}, {"scale", {1.5, 1.5, 1}}}},
                     {"components",
                      {{{"type", "eng.RectTransform"}},
                       {{"type", "eng.Text"}, {"fields", {{"text", "1"}, {"color", {0.7, 0.05, 0.05, 1}}}}}}}});
    nlohmann::json objects = {
        {{"id", "canvas"},
         {"components", {{{"type", "eng.RectTransform"}}, {{"type", "eng.Canvas"}}}},
         {"children", texts}},
        {{"id", "director"}, {"components", {{{"type", "AIWaveSystem"}, {"fields", fields}}}}},
        {{"id", "zone"},
         {"components", {{{"type", "AISpawnZone"}, {"fields", {{"waveSystem", {{"object", "director"}}}}}}}},
         {"children", {{{"id", "p"}, {"transform", {{"position", {0, 0, 5}}}}}}}}};
    // fields was already copied into objects, so the zone reference has to be written into that
    // copy; index 1 is the director and must stay so if objects are added.
    objects[1]["components"][0]["fields"]["activeSpawnZone"] = {{"object", "zone"}};
    ASSERT_FALSE(loadLevel(objects).hasErrors()) << world.log().dump();
    director = eng::findFirst<AIWaveSystem>(true);
    ASSERT_NE(director, nullptr);
    // Read through the director's own record rather than looked up by id, so null means the
    // reference did not resolve.
    number = director->WaveUI().currentWaveText.get();
    ASSERT_NE(number, nullptr);
  }
  // An unset reference gives a readable mismatch instead of a null dereference.
  std::string shown(const eng::Ref<eng::ui::Text>& t) const { return t.get() ? t.get()->text() : "<none>"; }

  eng::ui::Text* number = nullptr;
};

TEST_F(RoundHud, CountersFollowTheCurrentWave) {
  loadWithHud({{"timeBetweenWaves", 1}});
  tick(4);
  AIWaveUI& ui = director->WaveUI();
  // Four frames take 4 x 0.0625 = 0.25 s off the 1 s pause.
  EXPECT_EQ(shown(ui.waveCountdownText), "Next round in 0.75");
  EXPECT_EQ(shown(ui.aiAliveText), "0 Zombies alive");
  EXPECT_EQ(shown(ui.aiLeftText), "0 Zombies left");
  tick(12);  // the round starts
  tick(3);   // three spawn
  // The first round's quota is 7 and one agent spawns per frame: 3 alive, 4 left.
  EXPECT_EQ(shown(ui.aiAliveText), "3 Zombies alive");
  EXPECT_EQ(shown(ui.aiLeftText), "4 Zombies left");
  EXPECT_EQ(shown(ui.waveCountdownText), "Next round in 0.00");
}

TEST_F(RoundHud, RoundTextIsTheShownRoundFromTheStart) {
  // Ten simulated rounds: the scene's "1" would be wrong.
  loadWithHud({{"timeBetweenWaves", 1}, {"simulateWaves", true}, {"wavesToSimulate", 10}});
  tick();
  EXPECT_EQ(director->GetCurrentWaveCounter(), 10);
  // The counter starts at 0, so the text shows counter + 1.
  EXPECT_EQ(number->text(), "11");
}

TEST_F(RoundHud, AfterTheFirstRoundTheNumberReadsTwo) {
  loadWithHud({{"timeBetweenWaves", 2}});
  tick();
  EXPECT_EQ(number->text(), "1");
  // With the tick above this makes 32 frames, exactly the 2 s pause.
  tick(31);
  ASSERT_EQ(hooks.started.size(), 1u);
  // Agents die in the frame they spawn, so the round ends soon after the seventh; the limit of 100
  // keeps a stuck round from hanging the test.
  for (int i = 0; i < 100 && hooks.ended.empty(); ++i) {
    tick();
    killAll(*director->GetCurrentWave());
  }
  ASSERT_EQ(hooks.ended.size(), 1u);
  // The number changes 1.5 s into the pause, once it has flown out.
  tick(20);
  EXPECT_EQ(number->text(), "1");
  // 20 frames are 1.25 s, still short of the change; 28 are 1.75 s, past it.
  tick(8);
  EXPECT_EQ(number->text(), "2");
}

TEST_F(RoundHud, OverlappingAnimationsRestartFromTheRestingNumber) {
  // The long pause keeps the director from starting a round during the 6.6 s of animation below.
  loadWithHud({{"timeBetweenWaves", 100}});
  world.step();
  AIWaveUI& ui = director->WaveUI();
  const eng::vec3 baseScale = number->transform().localScale();
  const eng::Color baseColor = number->color;
  const eng::vec3 start = number->transform().localPosition();
  ASSERT_FLOAT_EQ(baseScale.x, 1.5f);

  // Kept across all three runs, so the peak covers the interrupted animations too.
  float largest = 0;
  auto run = [&](float seconds) {
    for (float t = 0; t < seconds; t += 1.f / 60) {
      world.step(1.f / 60);
      largest = std::max(largest, number->transform().localScale().x);
    }
  };
  ui.PlayRoundChangeAnimation(4, 1);
  run(0.4f);  // growing
  ui.PlayRoundChangeAnimation(4, 2);
  run(1.2f);  // mid-blink, enlarged
  // Shows that the next call really interrupts a changed colour; otherwise the restart check would
  // prove nothing.
  EXPECT_NE(number->color, baseColor);
  ui.PlayRoundChangeAnimation(4, 3);
  // The old blink stopped and the new one took its first 2 % step from the resting colour, not from the
  // half-white one.
  const eng::Color first = eng::lerp(baseColor, eng::Color{1, 1, 1, 1}, 0.02f);
  // No frame runs between the call and these checks, so the first step happens inside the call:
  // red 0.7 becomes 0.706, green and blue 0.05 become 0.069.
  EXPECT_NEAR(number->color.r, first.r, 1e-5f);
  EXPECT_NEAR(number->color.g, first.g, 1e-5f);
  EXPECT_NEAR(number->color.b, first.b, 1e-5f);
  run(5.f);

  // Together these pin the peak at 2 x 1.5 = 3; a restart that took the enlarged scale as its base
  // would go beyond it.
  EXPECT_LE(largest, 2.f * baseScale.x + 1e-4f);
  EXPECT_NEAR(largest, 2.f * baseScale.x, 1e-3f);
  EXPECT_NEAR(number->transform().localScale().x, baseScale.x, 1e-4f);
  EXPECT_NEAR(number->transform().localPosition().x, start.x, 1e-3f);
  EXPECT_NEAR(number->transform().localPosition().y, start.y, 1e-3f);
  EXPECT_EQ(number->color, baseColor);
  EXPECT_EQ(number->text(), "4");
  // A tween left over from an interrupted animation would still be counted here.
  EXPECT_EQ(eng::tween::count(number->gameObject()), 0);
}

}  // namespace
