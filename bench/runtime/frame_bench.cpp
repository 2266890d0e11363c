// Per-frame cost of the engine for a scene of 500 objects with trivial
// behaviours, against a plain loop making the same virtual calls.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_times.h"
#include "frame_bench_plain.h"
#include "runtime/engine.h"

namespace {

constexpr int kObjects = 500;

class Trivial : public rt::Behaviour {
 public:
  int counter = 0;

 protected:
  void update() override { ++counter; }
};


void BM_EngineFrame(benchmark::State& state) {
  rt::EngineConfig config;
  config.fixedDeltaTime = 1.0f / 60.0f;  // one physics step a frame, as a phone would run
  rt::Engine engine(std::move(config));
  for (int i = 0; i < kObjects; ++i) engine.createObject("Obj").addComponent<Trivial>();
  engine.runFrame();
  for (auto _ : state) engine.runFrame();
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_EngineFrame);

void BM_PlainLoop(benchmark::State& state) {
  // made in another file, as the engine's loop never sees the behaviour's class either
  std::vector<std::unique_ptr<PlainBase>> objects = makePlainObjects(kObjects);
  for (auto _ : state) {
    for (auto& o : objects) o->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PlainLoop);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  double engine = times.cpu("BM_EngineFrame"), plain = times.cpu("BM_PlainLoop");
  if (engine > 0 && plain > 0) {
    std::printf("engine frame / plain virtual loop, %d objects: %.2fx (goal: below 3x)\n", kObjects, engine / plain);
  }
  benchmark::Shutdown();
  return 0;
}
