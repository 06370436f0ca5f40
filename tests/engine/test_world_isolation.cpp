// A test world owns what tests would otherwise share through the process: the registry, the asset store
// and the current engine. A test binary run twice over in one process then starts each test clean.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/asset.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/registry.hpp"
#include "engine/testing/test_world.hpp"

using namespace eng;

namespace {

struct Tally : Asset {
  int count = 0;
};
struct Marker : Component {};

// What one test leaves behind: an asset made in code, with a value changed, and a registration.
void leaveState(eng::testing::TestWorld& world) {
  auto* tally = static_cast<Tally*>(assets().add("test/isolation/tally", std::make_unique<Tally>()));
  ASSERT_NE(tally, nullptr);
  tally->count = 3;
  world.registry().component<Marker>("test.IsolationMarker");
}

TEST(WorldIsolation, TheNextWorldFindsNoAssetOrRegistrationOfTheLastOne) {
  {
    eng::testing::TestWorld first;
    EXPECT_EQ(&assets(), &first.assets());
    EXPECT_EQ(&registry(), &first.registry());
    EXPECT_EQ(Engine::current(), &first.engine());
    leaveState(first);
  }
  EXPECT_EQ(Engine::current(), nullptr);
  eng::testing::TestWorld second;
  EXPECT_EQ(assets().findRaw("test/isolation/tally"), nullptr);
  EXPECT_EQ(registry().findComponent("test.IsolationMarker"), nullptr);
  leaveState(second);   // the same id and name are free again
  EXPECT_EQ(static_cast<Tally*>(assets().findRaw("test/isolation/tally"))->count, 3);
  // The engine's own formats come back with each registry.
  EXPECT_NE(registry().findFormat("Template"), nullptr);
}

TEST(WorldIsolation, AnInnerWorldHandsTheStoreAndRegistryBackToTheOuterOne) {
  eng::testing::TestWorld outer;
  {
    eng::testing::TestWorld inner;
    EXPECT_EQ(&assets(), &inner.assets());
  }
  EXPECT_EQ(&assets(), &outer.assets());
  EXPECT_EQ(&registry(), &outer.registry());
  EXPECT_EQ(Engine::current(), &outer.engine());
}

}  // namespace
