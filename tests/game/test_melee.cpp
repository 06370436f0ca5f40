// The quick knife on the shipped player: what holds a stab back, how far it reaches, that it strikes where
// the camera looks at the end of the wind-up, and what the struck hittable is handed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/hittable.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/scene/template.hpp"
#include "fake_item.hpp"
#include "player/player_inventory.hpp"
#include "player/player_values.hpp"
#include "player_world.hpp"
#include "weapons/character_kinematics.hpp"
#include "weapons/player_viewmodel_animator.hpp"
#include "weapons/quick_melee.hpp"

using namespace holdout;

namespace {

struct HitRecorder : eng::Component, IHittable {
  std::vector<HitInfo> hits;
  void Hit(HitInfo info) override { hits.push_back(info); }
};

struct ReloadableItem : holdout::testing::FakeAimItem {
  bool reloading = false;
  bool IsReloading() override { return reloading; }
};

class QuickMelee : public holdout::testing::PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    world.registry().component<ReloadableItem>("test.ReloadableItem");
    loadLevel(nlohmann::json::array());
    spawnPlayer();
    melee = hub->gameObject().getComponent<VKLPlayerQuickMelee>();
    ASSERT_NE(melee, nullptr);
    kinematics = dynamic_cast<CharacterKinematics*>(hub->GetCharacterKinematics());
    ASSERT_NE(kinematics, nullptr);
  }

  eng::vec3 eye() const { return hub->GetFPCam()->position(); }

  // A thin hittable slab whose near face is `distance` in front of the camera along `direction`.
  HitRecorder& target(float distance, eng::vec3 direction = {0, 0, 1}, const char* name = "Target") {
    eng::GameObject& g = eng::createObject(name);
    g.transform().setPosition(eye() + direction * (distance + 0.05f));
    g.transform().setRotation(eng::lookRotation(direction));
    g.transform().setLocalScale({1.f, 1.f, 0.1f});
    g.addComponent<eng::BoxCollider>();
    return g.addComponent<HitRecorder>();
  }

  ReloadableItem& holdItem() {
    itemTemplate = eng::Template::fromEntry(
        {{"name", "Item"}, {"components", {{{"type", "test.ReloadableItem"}, {"fields", nlohmann::json::object()}}}}});
    itemData.itemName = "Item";
    itemData.itemPrefab = eng::TemplateRef(itemTemplate.get());
    eng::GameObject* made = hub->GetInventory()->CreateEquipable(itemData);
    hub->GetInventory()->SetEquipableIndex(hub->GetInventory()->GetEquipableCount() - 1);
    return *made->getComponent<ReloadableItem>();
  }

  VKLPlayerQuickMelee* melee = nullptr;
  CharacterKinematics* kinematics = nullptr;
};

// Each case sets something up, presses once more, and says whether that press may stab.
TEST_F(QuickMelee, RefusedWhileReloadingSwitchingOrTheLeftHandIsBusy) {
  struct Case {
    const char* name;
    std::function<void(ReloadableItem&)> setUp;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"nothing in the way", [](ReloadableItem&) {}, true},
      {"the item reloads", [](ReloadableItem& item) { item.reloading = true; }, false},
      {"items are being switched", [this](ReloadableItem&) { hub->GetInventory()->SwitchEquipable(1); },
       false},
      {"a throw holds the left hand",
       [this](ReloadableItem&) { dynamic_cast<VKLPlayerViewmodelAnimator*>(hub->GetPCHAnimator())->PlayThrow(); },
       false},
  };
  ReloadableItem& item = holdItem();
  HitRecorder& front = target(1.0f);
  world.stepSeconds(1.5f);   // the item is in hand and the equip is over
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    front.hits.clear();
    c.setUp(item);
    melee->TryMelee();
    world.stepSeconds(0.4f);
    EXPECT_EQ(front.hits.size(), c.accepted ? 1u : 0u);
    item.reloading = false;
    world.stepSeconds(1.5f);   // switch, left hand and rate all over before the next case
  }
}

TEST_F(QuickMelee, TheRateHoldsTheNextStabBackOnItsOwn) {
  HitRecorder& front = target(1.0f);
  melee->TryMelee();
  melee->TryMelee();   // the same frame
  world.stepSeconds(0.3f);
  melee->TryMelee();   // 0.3 s on: the rate and the left hand both hold it
  world.stepSeconds(0.3f);
  EXPECT_EQ(front.hits.size(), 1u);

  // A slow knife: the hand is back long before the rate lets the next stab go.
  VKLPlayerQuickMeleeData slow;
  slow.meleeRate = 2;
  melee->quickMeleeData = eng::AssetRef<const VKLPlayerQuickMeleeData>(&slow);
  world.stepSeconds(1.5f);
  melee->TryMelee();
  const double started = eng::time::now();
  world.stepSeconds(1.2f);
  ASSERT_FALSE(kinematics->LeftHandBusy());
  melee->TryMelee();
  world.stepSeconds(0.3f);
  EXPECT_EQ(front.hits.size(), 2u);
  world.stepSeconds(static_cast<float>(started + 2.05 - eng::time::now()));
  melee->TryMelee();
  world.stepSeconds(0.3f);
  EXPECT_EQ(front.hits.size(), 3u);
}

TEST_F(QuickMelee, ReachesOneAndAHalfMetres) {
  for (const float distance : {1.4f, 1.6f}) {
    SCOPED_TRACE(distance);
    HitRecorder& front = target(distance);
    melee->TryMelee();
    world.stepSeconds(0.3f);
    EXPECT_EQ(front.hits.size(), distance < 1.5f ? 1u : 0u);
    eng::destroy(front.gameObject());
    world.stepSeconds(1.5f);
  }
}

TEST_F(QuickMelee, StrikesWhereTheCameraLooksAtTheEndOfTheWindUp) {
  HitRecorder& ahead = target(1.0f, {0, 0, 1}, "Ahead");
  HitRecorder& right = target(1.0f, {1, 0, 0}, "Right");
  melee->TryMelee();
  world.stepSeconds(0.1f);
  look->addYaw(90);   // turn right during the wind-up
  world.stepSeconds(0.3f);
  EXPECT_EQ(ahead.hits.size(), 0u);
  EXPECT_EQ(right.hits.size(), 1u);
}

// The knife's damage as it is, whatever the player's multiplier; impacts shown, no limb reported.
TEST_F(QuickMelee, HandsTheHittableTheKnifeDamageWithoutMultipliers) {
  hub->GetPlayerValues()->SetPlayerValue("DamageMultiplier", 3);
  HitRecorder& front = target(1.0f);
  melee->TryMelee();
  world.stepSeconds(0.3f);
  ASSERT_EQ(front.hits.size(), 1u);
  const HitInfo& hit = front.hits[0];
  EXPECT_FLOAT_EQ(hit.damage, 10);
  EXPECT_TRUE(hit.showImpact);
  EXPECT_FALSE(hit.reportLimbHit);
  EXPECT_EQ(&hit.raycastHit.collider->gameObject(), &front.gameObject());
  EXPECT_LT(glm::length(hit.origin - eye()), 0.05f);   // the camera, not the point struck
  EXPECT_GT(glm::length(hit.origin - hit.raycastHit.point), 0.9f);
}

// A collider of the player's own, on a layer the cast sees, between the camera and a zombie: the knife goes
// past it.
TEST_F(QuickMelee, NeverStrikesThePlayersOwnColliders) {
  eng::GameObject& own = eng::createObject("Own Shield");
  own.transform().setParent(hub->GetFPCam(), false);
  own.transform().setLocalPosition({0, 0, 0.5f});
  own.transform().setLocalScale({0.5f, 0.5f, 0.05f});
  own.addComponent<eng::BoxCollider>();
  HitRecorder& ownHits = own.addComponent<HitRecorder>();
  HitRecorder& front = target(1.0f);
  melee->TryMelee();
  world.stepSeconds(0.3f);
  EXPECT_EQ(ownHits.hits.size(), 0u);
  EXPECT_EQ(front.hits.size(), 1u);
}

// Neither a knife without an audio source nor a data set without clips stops the stab: it lands silently
// and says so once.
TEST_F(QuickMelee, ASilentKnifeStillStrikes) {
  HitRecorder& front = target(1.0f);
  VKLPlayerQuickMeleeData noClips;   // no audio data at all
  struct Case {
    const char* name;
    std::function<void(VKLPlayerQuickMelee&)> silence;
  };
  const std::vector<Case> cases = {
      {"no audio data", [&](VKLPlayerQuickMelee& m) { m.quickMeleeData = eng::AssetRef<const VKLPlayerQuickMeleeData>(&noClips); }},
      {"no audio source", [](VKLPlayerQuickMelee& m) { m.meleeAudioSource = eng::Ref<eng::AudioSource>(); }},
  };
  ASSERT_NE(melee->meleeAudioSource.get(), nullptr);   // the shipped knife has one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.silence(*melee);
    front.hits.clear();
    melee->TryMelee();
    world.stepSeconds(0.3f);
    EXPECT_EQ(front.hits.size(), 1u);
    world.stepSeconds(1.5f);
  }
  EXPECT_EQ(world.log().countContaining("has no swing sound"), 1u);
}

}  // namespace
