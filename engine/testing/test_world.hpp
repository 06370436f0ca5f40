#pragma once
// A headless engine for tests: manual clock, in-memory preferences, captured log, seeded randomness.
#include <cstdint>
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/testing/log_capture.hpp"

namespace eng {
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
  Registry& registry();
  LogCapture& log() { return log_; }

  // One frame with a real delta of exactly dt (the fixed step by default).
  void step(float dt = -1);
  void stepFrames(int n, float dt = -1);
  // Frames of the fixed step until `seconds` of real time have passed.
  void stepSeconds(float seconds);

 private:
  LogCapture log_;
  TestWorldConfig cfg_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace eng::testing
