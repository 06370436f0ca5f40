// The shipped test arena: it loads cleanly, its static geometry bakes a navigation mesh, and the bake
// is cached so that a second load skips it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/assets.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/nav/nav.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

using namespace eng;

namespace {

TEST(Arena, LoadsCleanlyAndItsNavmeshBakeIsCachedForTheNextLoad) {
  const auto cache = std::filesystem::temp_directory_path() / "holdout-arena-navcache";
  std::filesystem::remove_all(cache);
  for (int load = 0; load < 2; ++load) {
    eng::testing::TestWorld world;
    registerEngine(registry());
    holdout::registerGame(registry());
    nav::setCacheFolder(cache);
    nav::resetBakeStats();
    auto file = scenes::fileFor("Arena");
    ASSERT_TRUE(file);
    LoadReport report;
    ASSERT_NE(scenes::loadFromFile(*file, report), nullptr);
    EXPECT_FALSE(report.hasErrors()) << world.log().dump();
    ASSERT_NE(NavMesh::active(), nullptr);
    EXPECT_TRUE(NavMesh::active()->nearestPoint({0, 0, -10}).has_value());
    if (load == 0) {
      EXPECT_EQ(nav::bakeStats().bakes, 1);
      EXPECT_EQ(nav::bakeStats().cacheWrites, 1);
    } else {
      EXPECT_EQ(nav::bakeStats().bakes, 0);
      EXPECT_EQ(nav::bakeStats().cacheHits, 1);
    }
    // The floor is solid: a ray down from above hits it at its top face.
    auto hit = physics::raycast({0, 5, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0.f, 1e-3f);
  }
  std::filesystem::remove_all(cache);
}

}  // namespace
