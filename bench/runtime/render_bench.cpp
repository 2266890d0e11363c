// A headless, software-drawn 1920x1080 frame of a full table: the table
// picture, sixteen rolling balls with shadows, the cue, the aiming lines and
// the match interface with texts in several scripts (the RenderCheck scene).
// Printed beside the same frame with still balls and as a multiple of the
// table picture alone, the floor of any frame, timed in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/ball_renderer.h"
#include "runtime/render/renderer.h"
#include "runtime/render/sprite_renderer.h"

namespace {

std::filesystem::path assetRoot() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path().parent_path() / "assets";
}

struct Scene {
  std::unique_ptr<rt::Engine> engine;
  rt::Renderer* renderer = nullptr;
  std::vector<rt::Transform*> balls;
  bool ok = false;

  explicit Scene(bool tableOnly) {
    rt::log::setLevel(rt::LogLevel::Warning);
    rt::EngineConfig config;
    config.assetRoot = assetRoot();
    engine = std::make_unique<rt::Engine>(std::move(config));
    rt::registerRenderComponents(engine->registry());
    auto r = rt::Renderer::createHeadless(1920, 1080);
    renderer = r.get();
    engine->addModule(std::move(r));
    if (!engine->loadSceneNow("RenderCheck")) return;
    for (const auto& o : engine->objects()) {
      if (tableOnly && o->name() != "Table" && o->name() != "Main Camera") o->setActive(false);
      if (o->getComponent<rt::BallRenderer>()) balls.push_back(&o->transform());
    }
    engine->runFrames(3);  // pictures read and resampled, texts laid out
    ok = renderer->assetErrors().empty();
  }
};

double secondsPerFrame(Scene& scene, int frames) {
  auto t0 = std::chrono::steady_clock::now();
  scene.engine->runFrames(frames);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

// The table picture alone, timed once per run: every result is also printed as a multiple of it.
double tablePictureSeconds() {
  static double seconds = [] {
    Scene table(true);
    return table.ok ? secondsPerFrame(table, 60) : 0.0;
  }();
  return seconds;
}

void frames(benchmark::State& state, bool tableOnly, bool rolling) {
  const double baseline = tablePictureSeconds();
  Scene scene(tableOnly);
  if (!scene.ok || baseline <= 0) {
    state.SkipWithError("the RenderCheck scene cannot be drawn: build the assets target first");
    return;
  }
  float angle = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (rolling) {
      angle += 7;
      for (rt::Transform* b : scene.balls) b->setRotation(rt::Quat::euler(angle, angle * 0.3f, 0));
    }
    scene.engine->runFrame();
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / static_cast<double>(state.iterations());
  state.counters["x_table_picture"] = perFrame / baseline;
  state.counters["balls_redrawn"] = scene.renderer->lastFrameStats().ballsRedrawn;
}

void BM_TablePictureOnly(benchmark::State& s) { frames(s, true, false); }
void BM_FullTableStillBalls(benchmark::State& s) { frames(s, false, false); }
void BM_FullTableRollingBalls(benchmark::State& s) { frames(s, false, true); }

BENCHMARK(BM_TablePictureOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullTableStillBalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullTableRollingBalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
