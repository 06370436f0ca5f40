// The object pool: pose before enable, recycling with fresh state, and stale timed despawns.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/pool/pool.hpp"
#include "engine/scene/template.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

// The position list is static, so it records enables across instances; the two counters belong to
// one instance and show whether it was reused. Reading the transform inside onEnable proves the
// pose was already set by then.
struct PoolProbe : Component {
  static inline std::vector<vec3> enabledAt;
  int lives = 0;
  int awakes = 0;
  void awake() override { ++awakes; }
  void onEnable() override {
    ++lives;
    enabledAt.push_back(transform().position());
  }
};

class Pool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is static and would otherwise carry positions over from the previous test.
    PoolProbe::enabledAt.clear();
    registry().component<PoolProbe>("test.PoolProbe");
    tmpl = Template::fromEntry(nlohmann::json::parse(
        R"({"id": "fx", "name": "Effect", "components": [{"type": "test.PoolProbe"}]})"));
  }
  eng::testing::TestWorld world;
  std::unique_ptr<Template> tmpl;
};

TEST_F(Pool, SpawnSetsThePoseBeforeEnableAndRecyclesTheSameInstance) {
  GameObject& a = pool::spawn(*tmpl, {1, 2, 3}, quat(1, 0, 0, 0));
  ASSERT_EQ(PoolProbe::enabledAt.size(), 1u);
  EXPECT_EQ(PoolProbe::enabledAt[0], vec3(1, 2, 3));
  EXPECT_TRUE(pool::isPooled(a));
  // The generation rises by one with each spawn of the same object, here from 1 to 2, which tells
  // one life from the next.
  EXPECT_EQ(pool::spawnGeneration(a), 1u);
  pool::despawn(a);
  EXPECT_FALSE(a.activeInHierarchy());
  pool::despawn(a);   // already in the pool: ignored with a warning
  EXPECT_TRUE(world.log().contains(log::Level::Warning, "already in the pool"));
  GameObject& b = pool::spawn(*tmpl, {4, 5, 6}, quat(1, 0, 0, 0));
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(pool::spawnGeneration(b), 2u);
  EXPECT_EQ(PoolProbe::enabledAt.back(), vec3(4, 5, 6));
  auto* probe = b.getComponent<PoolProbe>();
  // awake ran once for the instance, while onEnable ran once per spawn.
  EXPECT_EQ(probe->awakes, 1);
  EXPECT_EQ(probe->lives, 2);
  EXPECT_EQ(pool::stats(*tmpl).live, 1);
  EXPECT_EQ(pool::stats(*tmpl).kept, 0);
}

TEST_F(Pool, StaleTimedDespawnLeavesTheNextLifeAlone) {
  GameObject& a = pool::spawnTimed(*tmpl, {0, 0, 0}, quat(1, 0, 0, 0), 1.f);
  // The first life ends at 0.25 s, and its timer would fire at 1 s. The next step reaches 1.75 s,
  // which is 1.5 s into a 5 s life, and the last one takes that life to 5.5 s.
  world.stepSeconds(0.25f);
  pool::despawn(a);   // early, by hand
  GameObject& b = pool::spawnTimed(*tmpl, {0, 0, 0}, quat(1, 0, 0, 0), 5.f);
  ASSERT_EQ(&a, &b);
  world.stepSeconds(1.5f);   // past the first life's timer
  EXPECT_TRUE(b.activeInHierarchy());
  EXPECT_TRUE(pool::isLive(b));
  world.stepSeconds(4.f);
  EXPECT_FALSE(pool::isLive(b));
  EXPECT_EQ(pool::stats(*tmpl).kept, 1);
}

TEST_F(Pool, DespawnOfAnObjectThePoolDidNotMakeDestroysIt) {
  GameObject& g = createObject("Loose");
  Ref<GameObject> ref(g);
  pool::despawn(g);
  // The reference is checked after a step, so the destroy need not take effect inside despawn.
  world.step();
  EXPECT_FALSE(ref);
}

TEST_F(Pool, PrewarmKeepsInactiveInstancesThatHaveNotWoken) {
  pool::prewarm(*tmpl, 3);
  EXPECT_EQ(pool::stats(*tmpl).kept, 3);
  EXPECT_TRUE(PoolProbe::enabledAt.empty());
  pool::spawn(*tmpl, {0, 0, 0}, quat(1, 0, 0, 0));
  // One of the three kept instances moves to live, which leaves 2 kept.
  EXPECT_EQ(pool::stats(*tmpl).kept, 2);
  EXPECT_EQ(pool::stats(*tmpl).live, 1);
}

}  // namespace
