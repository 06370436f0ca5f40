// The quick grenade on the shipped player: the stock and its round-start top-ups, the cooldown and the
// grenade reserved at the press, when the grenade leaves the hand and when it goes off, the launch impulse,
// a grenade back from the pool, and a thrown template that cannot be thrown.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/gameplay_events.hpp"
#include "core/hit_effect.hpp"
#include "core/hittable.hpp"
#include "core/value_channels.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "engine/ui/graphic.hpp"
#include "player/player_hud.hpp"
#include "player_world.hpp"
#include "weapons/character_kinematics.hpp"
#include "weapons/player_summary.hpp"
#include "weapons/quick_grenade.hpp"
#include "weapons/throwable.hpp"

using namespace holdout;

namespace {

// An effect that notes where and when each grenade set it off.
struct EffectRecorder : VKLHitEffect {
  std::vector<std::pair<std::string, eng::vec3>>* log = nullptr;
  std::string name;
  std::vector<double> times;
  void SpawnAt(eng::vec3 position) override {
    log->emplace_back(name, position);
    times.push_back(eng::time::now());
  }
};

struct HitRecorder : eng::Component, IHittable {
  std::vector<HitInfo> hits;
  void Hit(HitInfo info) override { hits.push_back(info); }
};

class QuickGrenade : public holdout::testing::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    loadLevel(nlohmann::json::array());
    spawnPlayer();
    quick = hub->gameObject().getComponent<VKLPlayerQuickGrenade>();
    ASSERT_NE(quick, nullptr);
    data = eng::assets().load<VKLThrowableData>("data/throwables/grenade");
    ASSERT_NE(data, nullptr);
    grenadeTemplate = data->itemPrefab.get();
    ASSERT_NE(grenadeTemplate, nullptr);
    quick->grenadesLeftVariable = eng::AssetRef<values::IntVariable>(&channel);
  }

  // One press, then long enough for the release, the cooldown and the left hand to be over.
  void throwOne() {
    quick->TryThrow();
    world.stepSeconds(1.1f);
  }
  int left() const { return quick->GrenadesLeft(); }
  int live() const { return eng::pool::stats(*grenadeTemplate).live; }

  VKLPlayerQuickGrenade* quick = nullptr;
  VKLThrowableData* data = nullptr;
  const eng::Template* grenadeTemplate = nullptr;
  values::IntVariable channel;
};

TEST_F(QuickGrenade, StockEmptiesAfterFourAndRoundStartsAddTwoUpToTheLimit) {
  const auto roundStart = [] { VKLGameplayEvents::OnWaveSystemRoundStart.raise(WaveRoundStartInfo{}); };
  EXPECT_EQ(left(), 4);
  struct Step {
    const char* what;
    int throws;
    int roundStarts;
    int expected;
  };
  const std::vector<Step> steps = {
      {"four throws", 4, 0, 0},
      {"a fifth press is ignored", 1, 0, 0},
      {"a round start gives two", 0, 1, 2},
      {"one thrown", 1, 0, 1},
      {"two round starts reach the limit", 0, 2, 4},
      {"one thrown, then 3 + 2 is capped", 1, 1, 4},
      {"at the limit it stays", 0, 1, 4},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (int i = 0; i < s.throws; ++i) throwOne();
    for (int i = 0; i < s.roundStarts; ++i) roundStart();
    EXPECT_EQ(left(), s.expected);
    EXPECT_EQ(channel.Value(), s.expected);
  }
  EXPECT_EQ(world.log().count(eng::log::Level::Error), 0u) << world.log().dump();
  nlohmann::ordered_json summary;
  WritePlayerSummary(summary);
  EXPECT_EQ(summary["player"]["grenades"], 4);
}

// The shipped HUD shows one grenade icon per grenade left.
TEST_F(QuickGrenade, TheHudShowsTheStock) {
  const eng::Template* t = eng::assets().load<eng::Template>("templates/hud");
  ASSERT_NE(t, nullptr);
  eng::GameObject& hudObject = eng::instantiate(*t);
  auto* hud = hudObject.getComponent<VKLPlayerUI>();
  ASSERT_NE(hud, nullptr);
  eng::Transform* holder = hud->throwableUIHolder.get();
  ASSERT_NE(holder, nullptr);
  quick->RefillGrenades();
  world.step();
  EXPECT_EQ(holder->childCount(), 4);
  throwOne();
  EXPECT_EQ(holder->childCount(), 3);
  ASSERT_GT(holder->childCount(), 0);
  auto* icon = holder->child(0).gameObject().getComponent<eng::ui::Image>();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->sprite.get(), data->Icon());
  EXPECT_NE(data->Icon(), nullptr);
}

TEST_F(QuickGrenade, TheCooldownHoldsTheNextThrowForOneSecond) {
  auto* kinematics = dynamic_cast<CharacterKinematics*>(hub->GetCharacterKinematics());
  ASSERT_NE(kinematics, nullptr);
  quick->TryThrow();
  quick->TryThrow();   // the same frame
  world.stepSeconds(0.6f);
  quick->TryThrow();   // 0.6 s on: the cooldown and the left hand both hold it
  world.stepSeconds(0.35f);
  ASSERT_FALSE(kinematics->LeftHandBusy());
  quick->TryThrow();   // 0.95 s on: the cooldown alone
  world.stepSeconds(0.1f);
  EXPECT_EQ(left(), 3);
  quick->TryThrow();   // 1.05 s on
  world.stepSeconds(0.6f);
  EXPECT_EQ(left(), 2);
}

// A wind-up longer than the cooldown: the second press finds the last grenade already taken.
TEST_F(QuickGrenade, APressReservesItsGrenade) {
  VKLThrowableData slow;
  slow.itemPrefab = eng::TemplateRef(grenadeTemplate);
  slow.throwDelay = 1.5f;
  quick->throwableData = eng::AssetRef<const VKLThrowableData>(&slow);
  quick->AddGrenades(-3);
  ASSERT_EQ(left(), 1);
  quick->TryThrow();
  world.stepSeconds(1.1f);
  quick->TryThrow();
  world.stepSeconds(0.5f);
  EXPECT_EQ(left(), 0);
  EXPECT_EQ(live(), 1);
  world.stepSeconds(1.5f);
  EXPECT_EQ(left(), 0);
  EXPECT_EQ(live(), 1);
}

TEST_F(QuickGrenade, LeavesTheHandAfterHalfASecondAndGoesOffFiveSecondsLater) {
  std::vector<std::pair<std::string, eng::vec3>> setOff;
  EffectRecorder first, second;
  first.log = second.log = &setOff;
  first.name = "first";
  second.name = "second";
  data->hitEffects = {eng::AssetRef<VKLHitEffect>(&first), eng::AssetRef<VKLHitEffect>(&second)};

  const double pressed = eng::time::now();
  quick->TryThrow();
  world.stepSeconds(0.45f);
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(left(), 4);   // the count drops at the release
  world.stepSeconds(0.1f);
  ASSERT_EQ(live(), 1);
  EXPECT_EQ(left(), 3);
  world.stepSeconds(4.8f);
  EXPECT_TRUE(setOff.empty());
  world.stepSeconds(0.3f);
  ASSERT_EQ(setOff.size(), 2u);
  EXPECT_EQ(setOff[0].first, "first");
  EXPECT_EQ(setOff[1].first, "second");
  EXPECT_EQ(setOff[0].second, setOff[1].second);
  EXPECT_NEAR(first.times[0] - pressed, 5.5, 0.05);
  EXPECT_EQ(live(), 0);   // back in the pool
}

// The shipped grenade, left lying: its blast sounds, damages what is in reach and leaves what is not.
TEST_F(QuickGrenade, TheShippedBlastDamagesWhatIsInReach) {
  const auto box = [](const char* name, eng::vec3 at) -> HitRecorder& {
    eng::GameObject& g = eng::createObject(name);
    g.transform().setPosition(at);
    g.addComponent<eng::BoxCollider>();
    return g.addComponent<HitRecorder>();
  };
  const eng::vec3 at(10, 0.06f, 10);
  HitRecorder& near = box("Near", at + eng::vec3(1.5f, 0.5f, 0));
  HitRecorder& far = box("Far", at + eng::vec3(6, 0.5f, 0));
  eng::GameObject& g = eng::pool::spawn(*grenadeTemplate, at, eng::quat(1.f, 0.f, 0.f, 0.f));
  g.getComponent<VKLThrowable>()->Throw(eng::vec3(0.f));
  world.stepSeconds(4.9f);
  EXPECT_TRUE(near.hits.empty());
  world.stepSeconds(0.2f);
  ASSERT_EQ(near.hits.size(), 1u);
  EXPECT_GT(near.hits[0].damage, 0);
  EXPECT_FALSE(near.hits[0].reportLimbHit);
  EXPECT_TRUE(far.hits.empty());
  EXPECT_EQ(live(), 0);
  EXPECT_EQ(world.log().count(eng::log::Level::Error), 0u) << world.log().dump();
}

// Nothing cancels a wind-up: the player's object going off (as it does a while after death) does not.
TEST_F(QuickGrenade, AWindUpOutlivesThePlayersObject) {
  quick->TryThrow();
  world.step();
  hub->gameObject().setActive(false);
  world.stepSeconds(0.6f);
  EXPECT_EQ(live(), 1);
  EXPECT_EQ(left(), 3);
}

TEST_F(QuickGrenade, LaunchImpulseIsFiftyAlongTheViewAndTwoUp) {
  struct Case {
    const char* view;
    eng::vec3 direction, force;
  };
  const std::vector<Case> cases = {
      {"straight up", {0, 1, 0}, {0, 52, 0}},
      {"level", {0, 0, 1}, {0, 2, 50}},
      {"level, unnormalised", {0, 0, 3}, {0, 2, 50}},
      {"none", {0, 0, 0}, {0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    const eng::vec3 f = VKLPlayerQuickGrenade::LaunchForce(c.direction);
    EXPECT_LT(glm::length(f - c.force), 1e-4f);
  }
}

// The thrown grenade flies with the launch impulse over its mass, from the throw point; thrown again from the
// pool, it starts from rest whatever it was doing when it went back.
TEST_F(QuickGrenade, AGrenadeFromThePoolStartsWithNoOldVelocity) {
  const eng::vec3 expected = VKLPlayerQuickGrenade::LaunchForce(character->eyeForward());
  eng::GameObject* thrown = nullptr;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    quick->TryThrow();
    world.stepSeconds(0.5f);
    while (live() == 0) world.step();
    eng::GameObject* g = eng::findObject("Grenade");   // pooled ones are inactive
    ASSERT_NE(g, nullptr);
    auto* t = g->getComponent<VKLThrowable>();
    ASSERT_NE(t, nullptr);
    if (round == 1) {
      EXPECT_EQ(&t->gameObject(), thrown);   // the same object, reused
    }
    eng::Rigidbody* body = t->rb.get();
    ASSERT_NE(body, nullptr);
    const eng::vec3 v = body->linearVelocity();
    EXPECT_LT(glm::length(v - expected / body->mass()), 0.5f);
    EXPECT_LT(glm::length(body->angularVelocity()), 1e-3f);
    // Sent back while tumbling the other way.
    body->setLinearVelocity({0, 20, -40});
    body->setAngularVelocity({5, 5, 5});
    thrown = &t->gameObject();
    t->Despawn();
    world.stepSeconds(1.0f);
  }
}

TEST_F(QuickGrenade, ATemplateWithoutAThrowableIsReportedAndNeverSpendsTheStock) {
  auto plain = eng::Template::fromEntry({{"name", "Plain Rock"}, {"components", nlohmann::json::array()}});
  VKLThrowableData rock;
  rock.itemPrefab = eng::TemplateRef(plain.get());
  eng::LoadReport report;
  rock.validate(report);
  EXPECT_TRUE(report.hasErrors());
  eng::LoadReport shipped;
  data->validate(shipped);
  EXPECT_FALSE(shipped.hasErrors());

  quick->throwableData = eng::AssetRef<const VKLThrowableData>(&rock);
  for (int i = 0; i < 2; ++i) throwOne();
  EXPECT_EQ(left(), 4);
  EXPECT_EQ(eng::pool::stats(*plain).live, 0);   // nothing left lying where it was spawned
  EXPECT_EQ(world.log().countContaining("has no VKLThrowable"), 2u);
}

}  // namespace
