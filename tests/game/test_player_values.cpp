// Named player values: reads that create, and the base-plus-override rule that keeps timed effects from
// clobbering lasting ones.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/asset.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/json_io.hpp"
#include "engine/core/load_report.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player/player_values.hpp"

using namespace holdout;

namespace {

struct PowerupKind : eng::Asset {};
struct Shrine : eng::Component {};

class PlayerValues : public ::testing::Test {
 protected:
  void SetUp() override { registerGame(world.registry()); }
  eng::testing::TestWorld world;
  VKLPlayerValues& values = eng::createObject("Player").addComponent<VKLPlayerValues>();
};

TEST_F(PlayerValues, AReadOfAMissingNameCreatesItWithTheReadersDefault) {
  EXPECT_FALSE(values.ValueExists("PointsMultiplier"));
  EXPECT_EQ(values.GetPlayerValue("PointsMultiplier", 1).value, 1);
  EXPECT_TRUE(values.ValueExists("PointsMultiplier"));
  EXPECT_EQ(values.GetPlayerValue("PointsMultiplier", 7).value, 1);   // stored, not the new default
  EXPECT_EQ(values.GetPlayerValue("PointsMultiplier", 7).maxValue, 100);
  EXPECT_FALSE(values.ValueExists("pointsmultiplier"));                // names are case-sensitive

  values.SetPlayerValue("AdditionalBullets", 2);
  EXPECT_EQ(values.GetPlayerValue("AdditionalBullets", 0).maxValue, 100);
  values.CreatePlayerValue("AdditionalBullets", 3, 4);
  values.SetPlayerValue("AdditionalBullets", 5);   // keeps the stored maxValue
  EXPECT_EQ(values.GetPlayerValue("AdditionalBullets", 0).value, 5);
  EXPECT_EQ(values.GetPlayerValue("AdditionalBullets", 0).maxValue, 4);
}

TEST_F(PlayerValues, TheNewestLiveOverrideWinsAndExpiryRestoresTheBase) {
  PowerupKind instaDamage, doubleDamage;
  values.SetPlayerValue("DamageMultiplier", 1.5f);   // a perk
  values.SetOverride("DamageMultiplier", 2, PlayerValueSource::Of(instaDamage));
  values.SetOverride("DamageMultiplier", 3, PlayerValueSource::Of(doubleDamage));
  EXPECT_EQ(values.GetPlayerValue("DamageMultiplier", 1).value, 3);

  // Collected again: that kind's override becomes the newest.
  values.SetOverride("DamageMultiplier", 2, PlayerValueSource::Of(instaDamage));
  EXPECT_EQ(values.GetPlayerValue("DamageMultiplier", 1).value, 2);

  values.SetPlayerValue("DamageMultiplier", 4);   // a perk bought meanwhile writes the base underneath
  EXPECT_EQ(values.GetPlayerValue("DamageMultiplier", 1).value, 2);
  values.ClearOverrides(PlayerValueSource::Of(instaDamage));
  EXPECT_EQ(values.GetPlayerValue("DamageMultiplier", 1).value, 3);
  values.ClearOverride("DamageMultiplier", PlayerValueSource::Of(doubleDamage));
  EXPECT_EQ(values.GetPlayerValue("DamageMultiplier", 1).value, 4);   // the perk's, not 1
  EXPECT_FALSE(values.HasOverride("DamageMultiplier"));
}

TEST_F(PlayerValues, AComponentsOverrideEndsWithIt) {
  auto& shrineObject = eng::createObject("Shrine");
  auto& shrine = shrineObject.addComponent<Shrine>();
  values.SetOverride("Blessed", 1, PlayerValueSource::Of(shrine));
  EXPECT_TRUE(values.ValueExists("Blessed"));   // an override alone counts
  EXPECT_EQ(values.GetPlayerValue("Blessed", 0).value, 1);

  eng::destroy(shrineObject);   // marked: it stops counting at once
  EXPECT_EQ(values.GetPlayerValue("Blessed", 0).value, 0);
  world.step();
  EXPECT_FALSE(values.HasOverride("Blessed"));
}

// The gun divides by two named values; the records that set values from data refuse a zero or a negative
// number for them at load, and leave every other name alone.
template <class Record>
void checkRecordValidation() {
  struct Case {
    const char* name;
    float change;
    float loaded;
    bool reported;
  };
  for (const Case c : {Case{"RPM Multiplier", 0, 1, true}, Case{"ReloadSpeedMultiplier", -2, 1, true},
                       Case{"ReloadSpeedMultiplier", 1.5f, 1.5f, false}, Case{"DamageMultiplier", 0, 0, false}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.change));
    Record r;
    eng::LoadReport report;
    const std::string text = nlohmann::json{{"playerValueName", c.name}, {"playerValueChange", c.change}}.dump();
    EXPECT_EQ(eng::json::read(r, text, report), !c.reported);
    EXPECT_EQ(r.PlayerValueChange(), c.loaded);
    EXPECT_EQ(report.errorCount() > 0, c.reported);
  }
}

TEST_F(PlayerValues, ADataRecordMustGiveTheGunsDivisorsAPositiveNumber) {
  checkRecordValidation<PerkPlayerValue>();
  checkRecordValidation<PowerupPlayerValue>();
}

}  // namespace
