// Per-frame cost of the tween module running 1000 endless moves, against a
// plain loop easing and setting the same 1000 positions.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench_times.h"
#include "runtime/engine.h"
#include "runtime/tween/tween.h"

namespace {

constexpr int kTweens = 1000;

void BM_TweenFrame(benchmark::State& state) {
  rt::Engine engine;
  engine.addModule(std::make_unique<rt::Tweens>());
  for (int i = 0; i < kTweens; ++i) {
    auto& o = engine.createObject("Label");
    rt::Tween::moveLocal(o.transform(), {100, static_cast<float>(i), 0}, 1.0f)
        .setEase(rt::Ease::OutQuad)
        .setLoops(-1, rt::LoopType::Yoyo);
  }
  engine.runFrame();
  for (auto _ : state) engine.runFrame();
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenFrame);

void BM_PlainEase(benchmark::State& state) {
  rt::Engine engine;
  std::vector<rt::Transform*> targets;
  std::vector<rt::Vec3> to;
  for (int i = 0; i < kTweens; ++i) {
    targets.push_back(&engine.createObject("Label").transform());
    to.push_back({100, static_cast<float>(i), 0});
  }
  std::vector<double> elapsed(kTweens, 0.0);
  for (auto _ : state) {
    // each its own clock and curve, as separate tweens would be
    for (std::size_t i = 0; i < targets.size(); ++i) {
      elapsed[i] += 1.0 / 60.0;
      double p = elapsed[i] - 2.0 * static_cast<double>(static_cast<long long>(elapsed[i] / 2.0));
      float e = rt::evaluate(rt::Ease::OutQuad, static_cast<float>(p > 1 ? 2 - p : p));
      targets[i]->setLocalPosition(to[i] * e);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainEase);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  BenchTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  double tweens = times.cpu("BM_TweenFrame"), plain = times.cpu("BM_PlainEase");
  if (tweens > 0 && plain > 0) {
    // a menu runs tens of tweens at once; the goal keeps a thousand well inside a frame
    std::printf("tween frame / plain easing loop, %d tweens: %.2fx; %.1f ns a tween (goal: below 50 ns)\n", kTweens,
                tweens / plain, tweens / kTweens);
  }
  benchmark::Shutdown();
  return 0;
}
