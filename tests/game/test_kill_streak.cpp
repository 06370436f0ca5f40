// The "Streak Striker" kill streak: start, feed, drain and end, the display's and the music's tweens, and
// the damage the gun deals during a streak.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/gameplay_events.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/template.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "game_test.hpp"
#include "gun_rig.hpp"
#include "player/perk_data.hpp"
#include "player/player_streak_manager.hpp"

using namespace holdout;
using namespace holdout::fakes;

namespace {

class KillStreak : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    eng::registerEngine(world.registry());   // the display's UI and audio components
    gunData->fireModes = {FireMode::SemiAuto};
    gunData->damage = 20;
    rig = std::make_unique<GunRig>(*gunData);
    perk.itemName = VKLPlayerStreakManager::kStreakPerk;

    // As the HUD template wires it: the manager and the music on one object, the display below it.
    streakTemplate = eng::Template::fromEntry(nlohmann::json::parse(R"({
      "id": "streak", "name": "Kill Streak",
      "components": [
        { "type": "eng.AudioSource", "fields": { "volume": 0 } },
        { "type": "VKLPlayerStreakManager", "fields": {
            "streakUI": { "object": "display" }, "currentStreakText": { "object": "label" },
            "streakMusic": { "object": "streak" }, "currentStreakTimeLeft": { "object": "bar" } } } ],
      "children": [
        { "id": "display", "name": "Streak Display", "active": false,
          "components": [ { "type": "eng.RectTransform", "fields": {} } ],
          "children": [
            { "id": "label", "name": "Label", "components": [ { "type": "eng.RectTransform", "fields": {} },
                                                              { "type": "eng.Text", "fields": {} } ] },
            { "id": "bar", "name": "Bar", "components": [ { "type": "eng.RectTransform", "fields": {} },
                                                          { "type": "eng.Image", "fields": {} } ] } ] } ] })"));
    eng::GameObject& owner = eng::instantiate(*streakTemplate);
    manager = owner.getComponent<VKLPlayerStreakManager>();
    music = owner.getComponent<eng::AudioSource>();
    display = &owner.transform().children().at(0)->gameObject();
    label = display->getComponentInChildren<eng::ui::Text>(true);
    bar = display->getComponentInChildren<eng::ui::Image>(true);
    ASSERT_TRUE(manager && music && label && bar);
    manager->SetPlayer(rig->hub);
    world.step();
  }

  void kill() { VKLGameplayEvents::ZombieDied({}); }
  void own() { rig->inventory->AddPerk(perk); }
  std::string text() const { return label->text(); }
  float scale() const { return display->transform().localScale().x; }

  std::unique_ptr<VKLGunData> gunData = makeGunData();
  std::unique_ptr<GunRig> rig;
  std::unique_ptr<eng::Template> streakTemplate;
  VKLPerkData perk;
  eng::AudioSource* music = nullptr;
  eng::GameObject* display = nullptr;
  eng::ui::Text* label = nullptr;
  eng::ui::Image* bar = nullptr;
  VKLPlayerStreakManager* manager = nullptr;
};

}  // namespace

namespace {

TEST_F(KillStreak, KillsWithoutThePerkChangeNothing) {
  kill();
  world.stepSeconds(1);
  EXPECT_FALSE(manager->StreakActive());
  EXPECT_FALSE(display->activeSelf());
  EXPECT_FLOAT_EQ(manager->DamageMultiplier(), 1);
  EXPECT_FLOAT_EQ(music->volume(), 0);
}

TEST_F(KillStreak, StartsFeedsDrainsAndEnds) {
  own();
  kill();
  EXPECT_TRUE(manager->StreakActive());
  EXPECT_TRUE(display->activeSelf());
  EXPECT_FLOAT_EQ(scale(), VKLPlayerStreakManager::kEntryScale);
  EXPECT_EQ(text(), "1.01X DAMAGE");

  world.stepSeconds(2);   // the bar drains at 0.2 a second
  EXPECT_NEAR(manager->TimeLeft(), 0.6f, 0.02f);
  EXPECT_NEAR(bar->fillAmount, 0.6f, 0.02f);
  kill();
  kill();
  world.step();
  EXPECT_EQ(text(), "1.03X DAMAGE");
  EXPECT_NEAR(bar->fillAmount, 1.f, 0.02f);   // refilled by the last kill

  world.stepSeconds(4.8f);
  EXPECT_TRUE(manager->StreakActive());
  world.stepSeconds(0.3f);   // 5 s after the last kill
  EXPECT_FALSE(manager->StreakActive());
  EXPECT_FALSE(display->activeSelf());
  EXPECT_FLOAT_EQ(manager->DamageMultiplier(), 1);
  EXPECT_EQ(eng::tween::count(*display), 0);   // entry and pulse are gone
}

TEST_F(KillStreak, TheDisplaySettlesThenPulses) {
  own();
  kill();
  world.stepSeconds(VKLPlayerStreakManager::kEntrySeconds + 0.05f);
  EXPECT_EQ(eng::tween::count(*display), 1);   // the endless pulse
  float lowest = 10, highest = 0;
  for (int i = 0; i < 40; ++i) {
    world.step(0.02f);
    lowest = std::min(lowest, scale());
    highest = std::max(highest, scale());
  }
  EXPECT_GT(highest, 1.05f);
  EXPECT_LT(lowest, 1.05f);
}

TEST_F(KillStreak, TheMusicFadesInAndIsSilencedWhenAShortStreakEnds) {
  own();
  kill();
  world.stepSeconds(5);   // half-way through a fade with the tweens' default ease, out-quad
  EXPECT_NEAR(music->volume(), 0.75f, 0.03f);
  world.stepSeconds(0.2f);   // the streak is over, half-way through the fade
  ASSERT_FALSE(manager->StreakActive());
  EXPECT_FLOAT_EQ(music->volume(), 0);
  world.stepSeconds(6);      // the fade does not bring it back
  EXPECT_FLOAT_EQ(music->volume(), 0);

  kill();                    // a new streak fades in from 0 with one fade only
  world.stepSeconds(1);
  EXPECT_NEAR(music->volume(), 1 - 0.9f * 0.9f, 0.03f);
  EXPECT_EQ(eng::tween::count(manager->gameObject()), 1);
}

TEST_F(KillStreak, ADisabledManagerNeitherReactsNorDrains) {
  own();
  kill();
  manager->setEnabled(false);
  kill();
  world.stepSeconds(6);
  EXPECT_TRUE(manager->StreakActive());
  EXPECT_FLOAT_EQ(manager->TimeLeft(), 1);
  EXPECT_FLOAT_EQ(manager->DamageMultiplier(), 1.01f);
  EXPECT_FLOAT_EQ(StreakDamageFactor(rig->hub), 1);   // nor adds damage meanwhile
}

TEST_F(KillStreak, AStreakHitDealsMore) {
  auto& target = placeTarget<DamageTester>(5);
  rig->values->SetPlayerValue("DamageMultiplier", 1.5f);
  own();
  world.step();
  rig->gun->OnUse();
  world.step();
  rig->gun->OnStopUse();
  EXPECT_FLOAT_EQ(target.TotalDamage(), 20 * 1.5f);

  kill();
  kill();
  world.stepSeconds(0.5f);
  rig->gun->OnUse();
  world.step();
  rig->gun->OnStopUse();
  EXPECT_FLOAT_EQ(target.TotalDamage(), 20 * 1.5f + 20 * 1.5f * 1.02f);
  EXPECT_FLOAT_EQ(StreakDamageFactor(nullptr), 1);   // another player's gun gets nothing
}

}  // namespace
