// Magazine and shell-by-shell reloads, ammunition top-ups, aiming during a reload and the upgrade.
#include <gtest/gtest.h>

#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "game_test.hpp"
#include "player/arms_animator.hpp"
#include "weapons/gun_seams.hpp"
#include "gun_rig.hpp"

using namespace holdout;
using namespace holdout::fakes;

namespace {

class GunReload : public holdout::testing::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    data->fireModes = {FireMode::SemiAuto};
  }
  // Fires n single shots.
  void fire(GunRig& rig, int n) {
    for (int i = 0; i < n; ++i) {
      rig.gun->OnUse();
      world.stepSeconds(0.15f);
    }
  }
  std::unique_ptr<VKLGunData> data = makeGunData();
};

TEST_F(GunReload, MagazineAmounts) {
  struct Case {
    const char* name;
    int shots, reserve;
    bool chambered;
    int bullets, left;
  };
  for (const Case c : {Case{"12 left, chambered", 18, 100, true, 31, 81}, Case{"12 left, none", 18, 100, false, 30, 82},
                       Case{"29 left, reserve 5", 1, 5, true, 31, 3}, Case{"runs out of reserve", 20, 4, true, 14, 0}}) {
    SCOPED_TRACE(c.name);
    data->startingReserve = c.reserve;
    data->allowChamberedRound = c.chambered;
    GunRig rig(*data);
    world.step();
    fire(rig, c.shots);
    rig.gun->OnReload();
    EXPECT_TRUE(rig.gun->IsReloading());
    world.stepSeconds(0.9f);
    EXPECT_TRUE(rig.gun->IsReloading());
    world.stepSeconds(0.2f);
    EXPECT_FALSE(rig.gun->IsReloading());
    EXPECT_EQ(rig.gun->GetCurrentAmmo(), c.bullets);
    EXPECT_EQ(rig.gun->GetReserve(), c.left);
    eng::destroy(*rig.root);
    world.step();
  }
}

TEST_F(GunReload, EmptyingTheMagazineStartsAFullReload) {
  data->magazineSize = 3;
  data->startingReserve = 100;
  GunRig rig(*data);
  rig.values->SetPlayerValue("ReloadSpeedMultiplier", 2);   // fullReloadTime 2 s becomes 1 s
  world.step();
  fire(rig, 3);
  EXPECT_TRUE(rig.gun->IsReloading());
  world.stepSeconds(0.7f);
  EXPECT_TRUE(rig.gun->IsReloading());
  world.stepSeconds(0.3f);
  EXPECT_FALSE(rig.gun->IsReloading());
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 3);   // from empty: no chambered bullet
  EXPECT_EQ(rig.gun->GetReserve(), 97);
}

TEST_F(GunReload, ShellByShell) {
  data->reloadMechanism = ReloadMechanism::Chamber;
  data->magazineSize = 8;
  data->startingReserve = 3;
  data->openTime = 0.5f;
  data->insertTime = 0.5f;
  data->closeTime = 0.5f;
  GunRig rig(*data);
  world.step();
  fire(rig, 6);   // 2 of 8 left
  rig.gun->OnReload();
  world.stepSeconds(0.5f + 0.5f + 0.05f);   // open, then one insert
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 3);
  world.stepSeconds(1.0f);
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 5);
  EXPECT_EQ(rig.gun->GetReserve(), 0);   // ran out of reserve: 3 shells, not 6
  EXPECT_TRUE(rig.gun->IsReloading());   // closing
  world.stepSeconds(0.5f);
  EXPECT_FALSE(rig.gun->IsReloading());
  rig.gun->OnReload();                   // empty reserve: refused
  EXPECT_FALSE(rig.gun->IsReloading());
}

TEST_F(GunReload, AimDuringAReload) {
  data->allowAimedReload = false;
  GunRig rig(*data);
  world.step();
  fire(rig, 1);
  rig.gun->OnAlternateUse();
  rig.gun->OnReload();
  EXPECT_FALSE(rig.gun->IsAiming());
  rig.gun->OnAlternateUse();   // refused while reloading
  EXPECT_FALSE(rig.gun->IsAiming());
  world.stepSeconds(1.1f);
  EXPECT_TRUE(rig.gun->IsAiming());   // restored

  rig.gun->OnReload();
  rig.gun->OnStopAlternateUse();   // a release cancels the pending re-aim
  world.stepSeconds(1.1f);
  EXPECT_FALSE(rig.gun->IsAiming());

  // Put away mid-reload with a re-aim pending: its next reload ends with the gun lowered, no button held.
  rig.gun->OnAlternateUse();
  rig.gun->OnReload();
  rig.gunObject->setActive(false);
  world.step();
  rig.gunObject->setActive(true);
  world.step();
  EXPECT_FALSE(rig.gun->IsReloading());   // the put-away stopped it
  rig.gun->OnReload();
  world.stepSeconds(1.1f);
  EXPECT_FALSE(rig.gun->IsReloading());
  EXPECT_FALSE(rig.gun->IsAiming());
}

TEST_F(GunReload, TopUpsAndUpgrade) {
  GunRig rig(*data);
  world.step();
  rig.gun->AddAmmo(90);
  EXPECT_EQ(rig.gun->GetReserve(), 180);   // no cap at the starting reserve
  rig.gun->FillAmmo();
  EXPECT_EQ(rig.gun->GetReserve(), 180);   // a refill never lowers the reserve
  rig.gun->AddAmmo(-150);
  rig.gun->FillAmmo();
  EXPECT_EQ(rig.gun->GetReserve(), 90);

  EXPECT_FALSE(rig.gun->IsUpgraded());
  rig.gun->Upgrade();
  rig.gun->Upgrade();
  EXPECT_TRUE(rig.gun->IsUpgraded());
  EXPECT_EQ(rig.gun->GetMaxAmmo(), 60);
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 30);   // filled by the next reload, not now
  rig.gun->FillAmmo();
  EXPECT_EQ(rig.gun->GetReserve(), 180);
  rig.gun->OnReload();
  world.stepSeconds(1.1f);
  EXPECT_EQ(rig.gun->GetCurrentAmmo(), 61);
}

// The rig's plain arms are not gun arms, so every other test here fires, reloads and aims without them.
// With gun arms and arm kinematics present, the gun drives them and the busy left hand holds a reload back.
struct RecordingGunArms : FakeArms, IGunArms {
  std::vector<std::string> calls;
  void PlayFireAnimation() override { calls.push_back("fire"); }
  void PlayBoltActionAnimation(const VKLGunData&, bool) override { calls.push_back("bolt"); }
  void PlayReloadAnimation(const VKLGunData&, int left) override { calls.push_back("reload " + std::to_string(left)); }
  void PlayOpenAnimation() override { calls.push_back("open"); }
  void SetAnimatorFloat(std::string_view name, float v) override {
    calls.push_back(std::string(name) + " " + std::to_string(static_cast<int>(v * 10)));
  }
};
struct FakeKinematics : eng::Component, IArmKinematics {
  bool busy = false;
  bool LeftHandBusy() override { return busy; }
};

TEST_F(GunReload, GunArmsAndKinematicsWhenPresent) {
  data->mechanism = Mechanism::BoltAction;
  GunRig rig(*data);
  auto& arms = rig.root->addComponent<RecordingGunArms>();
  rig.hub->armsOverride = &arms;
  auto& kinematics = rig.root->addComponent<FakeKinematics>();
  rig.values->SetPlayerValue("ReloadSpeedMultiplier", 1.5f);
  world.step();
  fire(rig, 1);
  world.stepSeconds(0.5f);   // the bolt cycles
  kinematics.busy = true;
  rig.gun->OnReload();
  EXPECT_FALSE(rig.gun->IsReloading());   // the left hand is on something else
  kinematics.busy = false;
  rig.gun->OnReload();
  EXPECT_TRUE(rig.gun->IsReloading());
  EXPECT_EQ(arms.calls, (std::vector<std::string>{"fire", "bolt", "reload 29", "Play Rate Reload 15"}));

  data->reloadMechanism = ReloadMechanism::Chamber;
  data->mechanism = Mechanism::Normal;
  world.stepSeconds(1);
  arms.calls.clear();
  rig.gun->OnReload();
  EXPECT_EQ(arms.calls, (std::vector<std::string>{"Play Rate Reload 15", "open"}));
}

}  // namespace
