#pragma once
// The shipped player in a test world: the real player template on a floor, driven through the input
// system, with a held item that can be told to aim.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/gameplay_events.hpp"
#include "engine/core/assets.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/load_report.hpp"
#include "engine/core/math.hpp"
#include "engine/core/registry.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/services.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/template.hpp"
#include "engine/settings/settings_collection.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"
#include "player/player.hpp"
#include "fake_item.hpp"
#include "player/player_item.hpp"
#include "player/player_look.hpp"
#include "player/player_movement.hpp"

namespace holdout::testing {

// A box of level geometry, as a scene entry.
inline nlohmann::json boxEntry(const std::string& id, eng::vec3 pos, eng::vec3 size, eng::vec3 euler = eng::vec3(0.f)) {
  return {{"id", id},
          {"name", id},
          {"transform",
           {{"position", {pos.x, pos.y, pos.z}}, {"scale", {size.x, size.y, size.z}}, {"euler", {euler.x, euler.y, euler.z}}}},
          {"components", nlohmann::json::array({{{"type", "eng.BoxCollider"}, {"fields", nlohmann::json::object()}}})}};
}

class PlayerWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    VKLGameplayEvents::ClearAll();
    eng::registerEngine(world.registry());
    registerGame(world.registry());
    world.registry().component<FakeAimItem>("test.FakeAimItem");
    eng::input::reset();
  }
  void TearDown() override {
    eng::setGlobalSettings(nullptr);
    VKLGameplayEvents::ClearAll();
    eng::input::reset();
  }

  // Loads a level of the given objects (a floor 80 x 80 is added) and returns its report.
  eng::LoadReport loadLevel(nlohmann::json objects, bool withFloor = true) {
    if (withFloor) objects.push_back(boxEntry("floor", {0, -0.5f, 0}, {80, 1, 80}));
    nlohmann::json doc = {{"format", 1}, {"name", "Test Level"}, {"objects", objects}};
    eng::LoadReport report;
    EXPECT_NE(eng::scenes::loadFromJson(doc, "Test Level", report), nullptr);
    return report;
  }

  // The shipped player template at a pose, woken; its first frame runs with `settle`.
  VKLPlayer& spawnPlayer(eng::vec3 at = eng::vec3(0.f), float yawDeg = 0, bool settle = true) {
    const eng::Template* t = eng::assets().load<eng::Template>("templates/player");
    EXPECT_NE(t, nullptr);
    eng::GameObject& g = eng::instantiate(*t, at, eng::angleAxisDeg(yawDeg, {0, 1, 0}));
    hub = g.getComponent<VKLPlayer>();
    EXPECT_NE(hub, nullptr);
    character = hub->GetPlayerCharacter();
    vitals = hub->GetPlayerVitals();
    look = g.getComponent<VKLPlayerLook>();
    if (settle) world.step();
    return *hub;
  }

  // A held item, made current, for the aiming rules.
  FakeAimItem& holdAimItem() {
    if (!itemTemplate)
      itemTemplate = eng::Template::fromEntry(
          {{"name", "Fake Item"}, {"components", {{{"type", "test.FakeAimItem"}, {"fields", nlohmann::json::object()}}}}});
    itemData.itemName = "Fake Item";
    itemData.itemPrefab = eng::TemplateRef(itemTemplate.get());
    eng::GameObject* made = hub->GetInventory()->CreateEquipable(itemData);
    EXPECT_NE(made, nullptr);
    hub->GetInventory()->SetEquipableIndex(hub->GetInventory()->GetEquipableCount() - 1);
    return *made->getComponent<FakeAimItem>();
  }

  // A navigation cache folder of this process and suite: ctest runs the tests of a suite side by side,
  // each in a process of its own, and one test's clean-up must not pull the folder from under another's
  // bake.
  static std::filesystem::path ownNavCache(const std::string& kind) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string suite = info ? info->test_suite_name() : "suite";
    std::replace(suite.begin(), suite.end(), '/', '-');   // parameterised suites
    return std::filesystem::temp_directory_path() /
           ("holdout-navcache-" + kind + "-" + std::to_string(::getpid()) + "-" + suite);
  }
  static void removeNavCache(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  void press(const char* path) { eng::input::setControl(path, 1); }
  void release(const char* path) { eng::input::setControl(path, 0); }
  eng::vec3 feet() const { return character->transform().position(); }
  float yawDeg() const { return eng::toEulerDeg(character->transform().rotation()).y; }

  eng::testing::TestWorld world;
  VKLPlayer* hub = nullptr;
  VKLPlayerCharacter* character = nullptr;
  VKLPlayerVitals* vitals = nullptr;
  VKLPlayerLook* look = nullptr;
  std::unique_ptr<eng::Template> itemTemplate;
  VKLPlayerItem itemData;
};

}  // namespace holdout::testing
