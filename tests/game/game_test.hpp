#pragma once
// A test world with the game registered and the gameplay hub emptied before and after each test, so no
// handler outlives the test that added it.
#include <gtest/gtest.h>

#include "core/gameplay_events.hpp"
#include "engine/core/registry.hpp"
#include "engine/testing/test_world.hpp"
#include "game_registration.hpp"

namespace holdout::testing {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VKLGameplayEvents::ClearAll();
    registerGame(world.registry());
  }
  void TearDown() override { VKLGameplayEvents::ClearAll(); }
  eng::testing::TestWorld world;
};

}  // namespace holdout::testing
