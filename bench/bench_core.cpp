// Baselines of the object loop: one frame per live component, and a routine's start and finish.
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "engine/core/routine.hpp"
#include "engine/testing/test_world.hpp"

namespace {

// Measures the cost of the object loop in a bare TestWorld: a frame over many components whose
// update does nothing, a routine that ends without waiting, and batches of routines that wait one
// frame. Each benchmark builds its own world, so no state passes between them.
struct Empty : eng::Component {
  void update() override {}
};

struct Starter : eng::Component {
  eng::Routine quick() { co_await eng::nextFrame(); }
  eng::Routine instant() { co_return; }
};

void FrameUpdatePerComponent(benchmark::State& state) {
  eng::testing::TestWorld world;
  const auto n = state.range(0);
  for (int64_t i = 0; i < n; ++i) eng::createObject("E").addComponent<Empty>();
  // Steps once untimed, so that work done only on the components' first frame stays out of the
  // figures.
  world.step();
  for (auto _ : state) world.step();
  state.SetItemsProcessed(state.iterations() * n);
  // A rate, inverted, gives seconds per component: 1000 components in 20 µs show as 20n.
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(FrameUpdatePerComponent)->Arg(1000)->Arg(10000);

void RoutineStartAndFinish(benchmark::State& state) {
  eng::testing::TestWorld world;
  auto& s = eng::createObject("S").addComponent<Starter>();
  for (auto _ : state) {
    auto h = s.startRoutine(s.instant());
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(RoutineStartAndFinish);

void RoutineStartWaitFrameFinish(benchmark::State& state) {
  eng::testing::TestWorld world;
  auto& s = eng::createObject("S").addComponent<Starter>();
  const auto n = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < n; ++i) s.startRoutine(s.quick());
    // Resumes the n routines waiting for the next frame, so they do not pile up over the
    // iterations.
    world.step();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(RoutineStartWaitFrameFinish)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
