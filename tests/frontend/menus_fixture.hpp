#pragma once
// A test world for the front end: the game registered, scenes loaded by the inline loader (one step a
// frame, so progress can be watched), and optionally the small scene index of tests/assets/frontend
// ("Start", "Target", "Unreadable") in place of the shipped one.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/scene/scene_registry.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

namespace holdout::testing {

inline const std::string kFrontendAssets = std::string(HOLDOUT_TEST_ASSETS) + "/frontend";

class MenusWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    VKLGameplayEvents::ClearAll();
    eng::registerEngine(world.registry());
    registerGame(world.registry());
    shippedRoot = eng::assets().root();
    eng::scenes::setLoaderMode(eng::LoaderMode::Inline);
  }
  void TearDown() override {
    eng::time::setScale(1);
    eng::scenes::setLoaderMode(eng::LoaderMode::Threaded);
    useAssets(shippedRoot);
    VKLGameplayEvents::ClearAll();
  }

  static void useAssets(const std::filesystem::path& root) {
    eng::assets().setRoot(root);
    eng::scenes::reloadIndex();
  }
  void useTestScenes() { useAssets(kFrontendAssets); }

  // Loads a scene of these objects now, as the runner loads its first scene.
  eng::Scene& loadScene(nlohmann::json objects, const std::string& name = "Start") {
    nlohmann::json doc = {{"format", 1}, {"name", name}, {"objects", std::move(objects)}};
    eng::LoadReport report;
    eng::Scene* s = eng::scenes::loadFromJson(doc, name, report);
    EXPECT_NE(s, nullptr);
    EXPECT_FALSE(report.hasErrors());
    return *s;
  }

  static bool isLoaded(const std::string& name) {
    for (eng::Scene* s : eng::scenes::loaded())
      if (s->name() == name) return true;
    return false;
  }

  eng::testing::TestWorld world;
  std::filesystem::path shippedRoot;
};

}  // namespace holdout::testing
