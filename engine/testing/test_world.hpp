#pragma once
// A headless engine for tests: manual clock, in-memory preferences, captured log, seeded randomness.
// The world owns what would otherwise outlive it: its own registry and asset store (current while it
// lives), the engine and the services. A test binary run twice in one process starts each test clean.
#include <cstdint>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/testing/log_capture.hpp"

namespace eng {
class Assets;
class Registry;
}

namespace eng::testing {

struct TestWorldConfig {
  std::uint64_t seed = 7;
  float fixedDt = 1.f / 60.f;
};

class TestWorld {
 public:
  explicit TestWorld(TestWorldConfig cfg = {});
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  Engine& engine() { return *engine_; }
  Registry& registry() { return *registry_; }
  Assets& assets() { return *assets_; }
  LogCapture& log() { return log_; }

  // One frame with a real delta of exactly dt (the fixed step by default).
  void step(float dt = -1);
  void stepFrames(int n, float dt = -1);
  // Frames of the fixed step until `seconds` of real time have passed.
  void stepSeconds(float seconds);

 private:
  LogCapture log_;
  TestWorldConfig cfg_;
  // In this order: the engine's objects use the assets, and assets and objects use the registry.
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace eng::testing
