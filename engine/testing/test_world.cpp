/*
 * Builds a headless engine on its own registry and assets, made current before the engine exists,
 * then steps it by hand.
 */
#include "engine/testing/test_world.hpp"

#include <cmath>

#include "engine/core/assets.hpp"
#include "engine/core/random.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/services.hpp"

namespace eng::testing {

TestWorld::TestWorld(TestWorldConfig cfg)
    : cfg_(cfg), registry_(std::make_unique<Registry>()), assets_(std::make_unique<Assets>()) {
  registry_->makeCurrent();
  assets_->makeCurrent();
  log::resetOnce();
  seedRandom(cfg.seed);
  EngineConfig ec;
  ec.headless = true;
  ec.seed = cfg.seed;
  ec.fixedDt = cfg.fixedDt;
  engine_ = std::make_unique<Engine>(ec);
  ServiceOptions so;
  so.memoryPrefs = true;
  installServices(*engine_, so);
}

TestWorld::~TestWorld() {
  // The engine goes first, while the services, assets and registry still exist.
  engine_.reset();
  shutdownServices();
}

void TestWorld::step(float dt) { engine_->frame(dt > 0 ? dt : static_cast<double>(cfg_.fixedDt)); }

void TestWorld::stepFrames(int n, float dt) {
  for (int i = 0; i < n; ++i) step(dt);
}

void TestWorld::stepSeconds(float seconds) {
  // The small tolerance keeps float rounding from adding a frame: at 1/60, 0.5 s gives 30 frames
  // and 0.51 s gives 31.
  int n = static_cast<int>(std::ceil(seconds / cfg_.fixedDt - 1e-4f));
  stepFrames(n);
}

}  // namespace eng::testing
