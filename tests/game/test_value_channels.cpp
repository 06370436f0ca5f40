// Value channels: when they raise, and the reset of the touch channels on every scene load.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/value_channels.hpp"
#include "engine/core/load_report.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

using namespace holdout;

namespace {

// Keeps each value in the order it arrived, so repeated raises show up as repeated entries.
struct Listener {
  std::vector<bool> bools;
  std::vector<float> floats;
  void OnBool(bool v) { bools.push_back(v); }
  void OnFloat(float v) { floats.push_back(v); }
};

class ValueChannels : public ::testing::Test {
 protected:
  void SetUp() override { registerGame(world.registry()); }
  eng::testing::TestWorld world;
};

// Two subscriptions and two sets make four entries on the bool. The float is set four times but
// raises twice: -0 equals the stored 0, the first NaN is a change, the second is not, and 2 is. A
// plain inequality would report the second NaN too, since NaN never compares equal to itself.
TEST_F(ValueChannels, TheTouchBoolRaisesOnEverySetTheGenericOnesOnlyOnChange) {
  Listener l;
  BoolVariable sprint;
  sprint.OnValueChanged.subscribe(l, &Listener::OnBool);
  sprint.OnValueChanged.subscribe(l, &Listener::OnBool);   // twice: runs twice
  sprint.SetValue(false);                                   // the value it holds: still raises
  sprint.SetValue(true);
  EXPECT_EQ(l.bools, (std::vector<bool>{false, false, true, true}));

  values::FloatVariable f;
  f.OnValueChanged.subscribe(l, &Listener::OnFloat);
  f.SetValue(-0.f);          // equals 0
  f.SetValue(NAN);
  f.SetValue(NAN);           // NaN equals NaN
  f.SetValue(2.f);
  // Stops the test here on a wrong count, so the indexing below stays in range.
  ASSERT_EQ(l.floats.size(), 2u);
  EXPECT_TRUE(std::isnan(l.floats[0]));
  EXPECT_EQ(l.floats[1], 2.f);

  values::IntVariable grenades;
  grenades.SetValue(2);
  grenades.SetValue(2);
  EXPECT_EQ(grenades.Value(), 2);
}

// Loading even an empty scene resets the move, look and sprint channels to zero or false, while
// the generic integer keeps its 3.
TEST_F(ValueChannels, ASceneLoadPutsTheTouchChannelsAtRestAndKeepsTheOthers) {
  Vector2Variable move, look;
  BoolVariable sprint;
  values::IntVariable grenades;
  move.SetValue({0.3f, 1.f});
  look.SetValue({-2.f, 0.5f});
  sprint.SetValue(true);
  grenades.SetValue(3);
  // Subscribed after the values are set, so anything recorded could only come from the load
  // itself.
  Listener l;
  sprint.OnValueChanged.subscribe(l, &Listener::OnBool);

  eng::LoadReport report("level.json");
  ASSERT_NE(eng::scenes::loadFromJson(nlohmann::json::parse(R"({"format": 1, "objects": []})"), "Level", report),
            nullptr);

  EXPECT_EQ(move.Value(), eng::vec2(0.f));
  EXPECT_EQ(look.Value(), eng::vec2(0.f));
  EXPECT_FALSE(sprint.Value());
  EXPECT_TRUE(l.bools.empty());   // quietly
  EXPECT_EQ(grenades.Value(), 3);

  move.SetValue({1.f, 0.f});      // written again after the load: kept until a writer clears it
  EXPECT_EQ(move.Value(), eng::vec2(1.f, 0.f));
}

}  // namespace
