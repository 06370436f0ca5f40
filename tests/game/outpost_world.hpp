#pragma once
// The shipped level with the player spawned in Spawn Hall, which faces the front door and has the
// shotgun pickup on the crates beside it. Each suite gets its own navigation cache folder.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/load_report.hpp"
#include "engine/core/random.hpp"
#include "engine/nav/nav.hpp"
#include "engine/scene/scene_file.hpp"
#include "engine/scene/scene_registry.hpp"
#include "player/player_look.hpp"
#include "player/player_manager.hpp"
#include "player_world.hpp"

namespace holdout::testing {

inline constexpr eng::vec3 kHallSpawn{0.f, 0.05f, 2.5f};

class OutpostWorld : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    cache = ownNavCache("outpost");
    eng::nav::setCacheFolder(cache);
  }
  void TearDown() override {
    PlayerWorld::TearDown();
    removeNavCache(cache);
  }

  // Loads Outpost until the random spawn is the hall one; the player is woken and has run one frame.
  VKLPlayer* loadAtHall() {
    auto file = eng::scenes::fileFor("Outpost");
    EXPECT_TRUE(file);
    if (!file) return nullptr;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      eng::testing::seedRandom(seed);
      eng::LoadReport report;
      if (!eng::scenes::loadFromFile(*file, report)) return nullptr;
      EXPECT_FALSE(report.hasErrors()) << world.log().dump();
      VKLPlayer* p = VKLPlayerManager::Instance() ? VKLPlayerManager::Instance()->GetPlayer() : nullptr;
      if (!p) return nullptr;
      if (glm::length(p->transform().position() - kHallSpawn) < 0.1f) {
        world.step();
        return p;
      }
    }
    ADD_FAILURE() << "no seed in 1..40 spawned the player in the hall";
    return nullptr;
  }

  // Turns the player's view onto a world point, as the mouse would: yaw on the body, pitch on the camera.
  static void aimAt(VKLPlayer& player, eng::vec3 point) {
    eng::Transform* cam = player.GetFPCam();
    auto* look = player.gameObject().getComponentInChildren<VKLPlayerLook>();
    if (!cam || !look) return;
    const eng::vec3 d = point - cam->position();
    const eng::vec3 fwd = cam->forward();
    float delta = glm::degrees(std::atan2(d.x, d.z) - std::atan2(fwd.x, fwd.z));
    while (delta > 180) delta -= 360;
    while (delta < -180) delta += 360;
    look->addYaw(delta);
    // The look's pitch is positive upwards, like the direction's rise.
    look->setPitch(glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z))));
  }

  std::filesystem::path cache;
};

}  // namespace holdout::testing
