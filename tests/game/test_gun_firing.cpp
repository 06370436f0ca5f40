// The gun's cadence per fire mode, penetration, damage with its multipliers, and points through the hub.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/assets.hpp"
#include "engine/core/json_io.hpp"
#include "engine/core/load_report.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "game_test.hpp"
#include "gun_rig.hpp"

using namespace holdout;
using namespace holdout::fakes;

namespace {

class GunFiring : public holdout::testing::GameTest {
 protected:
  std::unique_ptr<VKLGunData> data = makeGunData();
};

TEST_F(GunFiring, CadenceByFireMode) {
  struct Case {
    const char* name;
    FireMode mode;
    Mechanism mechanism;
    float rpmFactor;
    float holdSeconds;
    int expectedShots;
  };
  // 600 rpm: one shot per 0.1 s while held; a semi-automatic press fires once; a burst fires 3 whatever the
  // hold; a bolt action fires once per press.
  for (const Case c : {Case{"full auto", FireMode::FullAuto, Mechanism::Normal, 1, 1.0f, 10},
                       Case{"full auto x2", FireMode::FullAuto, Mechanism::Normal, 2, 1.0f, 20},
                       Case{"semi auto", FireMode::SemiAuto, Mechanism::Normal, 1, 1.0f, 1},
                       Case{"burst", FireMode::Burst, Mechanism::Normal, 1, 0.05f, 3},
                       Case{"bolt", FireMode::SemiAuto, Mechanism::BoltAction, 1, 1.0f, 1}}) {
    SCOPED_TRACE(c.name);
    data->fireModes = {c.mode};
    data->mechanism = c.mechanism;
    GunRig rig(*data);
    rig.values->SetPlayerValue("RPM Multiplier", c.rpmFactor);
    world.step();
    rig.gun->OnUse();
    world.stepSeconds(c.holdSeconds - 1e-3f);
    rig.gun->OnStopUse();
    world.stepSeconds(1.0f);   // a burst finishes by itself
    EXPECT_EQ(30 - rig.gun->GetCurrentAmmo(), c.expectedShots);
    eng::destroy(*rig.root);
    world.step();
  }
}

TEST_F(GunFiring, BurstAndBoltRefuseEarlyPresses) {
  data->fireModes = {FireMode::Burst};
  GunRig rig(*data);
  world.step();
  rig.gun->OnUse();
  world.stepSeconds(0.2f);
  rig.gun->OnUse();   // within 0.37 s: nothing
  world.stepSeconds(1);
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 27);

  data->fireModes = {FireMode::SemiAuto};
  data->mechanism = Mechanism::BoltAction;
  data->chamberTime = 0.5f;
  GunRig bolt(*data);
  world.step();
  bolt.gun->OnUse();
  world.step();
  bolt.gun->OnStopUse();
  world.stepSeconds(0.8f);   // cycling until 0.95 s
  bolt.gun->OnUse();
  world.step();
  bolt.gun->OnStopUse();
  EXPECT_EQ(bolt.gun->GetCurrentAmmo(), 29);
  world.stepSeconds(0.3f);
  bolt.gun->OnUse();
  world.step();
  EXPECT_EQ(bolt.gun->GetCurrentAmmo(), 28);
}

TEST_F(GunFiring, DamageIsGunDamageTimesMultipliers) {
  data->fireModes = {FireMode::SemiAuto};
  data->damage = 25;
  data->rayCount = 3;
  GunRig rig(*data);
  auto& target = placeTarget<DamageTester>(5);
  rig.values->SetPlayerValue("DamageMultiplier", 1.5f);
  rig.values->SetPlayerValue("AdditionalBullets", 1);
  world.step();
  rig.gun->OnUse();
  world.step();
  EXPECT_EQ(target.HitCount(), 4);   // 3 rays + 1 additional, one bullet
  EXPECT_FLOAT_EQ(target.TotalDamage(), 4 * 25 * 1.5f);
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 29);

  rig.gun->Upgrade();
  EXPECT_FLOAT_EQ(rig.gun->ShotDamage(), 25 * 2 * 1.5f);
}

TEST_F(GunFiring, PenetrationOrderAndDepth) {
  data->fireModes = {FireMode::SemiAuto};
  data->penetrationAmount = 1;
  GunRig rig(*data);
  std::vector<std::string> order;
  struct Recorder : eng::Component, IHittable {
    std::vector<std::string>* order = nullptr;
    void Hit(HitInfo) override { order->push_back(gameObject().name()); }
  };
  // Wall from z 4.75 to 5.25; a zombie 0.8 behind it (front face at 6.05), then 1.2 behind it.
  auto& wall = placeTarget<Recorder>(5, 0.5f, "Wall");
  auto& near = placeTarget<Recorder>(6.3f, 0.5f, "Near");
  wall.order = near.order = &order;
  world.step();
  rig.gun->OnUse();
  world.stepSeconds(0.2f);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], "Near");   // what lies behind is applied before the first hit
  EXPECT_EQ(order[1], "Wall");

  // 1.2 behind the wall is past the depth.
  near.transform().setPosition({0, 0, 6.7f});
  order.clear();
  rig.gun->OnUse();
  world.stepSeconds(0.2f);
  EXPECT_EQ(order, std::vector<std::string>{"Wall"});

  near.transform().setPosition({0, 0, 6.3f});
  data->penetrationAmount = 0;
  order.clear();
  rig.gun->OnUse();
  world.stepSeconds(0.2f);
  EXPECT_EQ(order, std::vector<std::string>{"Wall"});
}

TEST_F(GunFiring, PointsReachTheWalletThroughTheHub) {
  data->damage = 40;
  data->fireModes = {FireMode::SemiAuto};
  GunRig rig(*data);
  auto& zombie = placeTarget<FakeZombie>(5);
  world.step();
  for (int i = 0; i < 3; ++i) {
    rig.gun->OnUse();
    world.stepSeconds(0.2f);
  }
  EXPECT_EQ(zombie.hits.size(), 3u);
  EXPECT_EQ(rig.inventory->Points(), 10 + 10 + 50);   // two hits it survives, then the kill
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 27);
}

// Bad numbers are repaired where they come in, with a report line; past the loader the gun asserts them.
TEST_F(GunFiring, BadDataIsRepairedWhereItIsLoaded) {
  VKLGunData loaded;
  eng::LoadReport report;
  EXPECT_FALSE(eng::json::read(loaded, R"({"rpm": 0, "reloadSpeed": -1, "fireModes": [], "burstCount": 0})", report));
  loaded.validate(report);   // what the asset store runs once the fields are in
  EXPECT_EQ(loaded.rpm, VKLGunData::kFallbackRpm);
  EXPECT_EQ(loaded.reloadSpeed, 1);
  EXPECT_EQ(loaded.fireModes, std::vector<FireMode>{FireMode::SemiAuto});
  EXPECT_EQ(loaded.burstCount, 1);

  // A fire-mode index past the data's list, from a file: reported once and reset to the first mode.
  static int serial = 0;
  const std::string id = "data/guns/firing_modes_" + std::to_string(++serial);
  data->fireModes = {FireMode::FullAuto, FireMode::Burst};
  eng::assets().add(id, std::move(data));
  auto t = eng::Template::fromEntry(
      {{"name", "Gun"},
       {"components", {{{"type", "VKLPlayerGun"}, {"fields", {{"gunData", {{"asset", id}}}, {"fireMode", 7}}}}}}});
  auto* gun = eng::instantiate(*t).getComponent<VKLPlayerGun>();
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->fireMode, 0);
  EXPECT_EQ(gun->GetCurrentFireMode(), FireMode::FullAuto);
  EXPECT_TRUE(world.log().contains("fireMode"));
}

}  // namespace
