// A headless, software-drawn 1920x1080 frame of a full table: the table
// picture, sixteen rolling balls with shadows, the cue, the aiming lines and
// the match interface with texts in several scripts (the RenderCheck scene).
// Printed beside the same frame with still balls and beside the table picture
// alone, the floor of any frame.

#include <benchmark/benchmark.h>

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

void frames(benchmark::State& state, bool tableOnly, bool rolling) {
  Scene scene(tableOnly);
  if (!scene.ok) {
    state.SkipWithError("the RenderCheck scene cannot be drawn: build the assets target first");
    return;
  }
  float angle = 0;
  for (auto _ : state) {
    if (rolling) {
      angle += 7;
      for (rt::Transform* b : scene.balls) b->setRotation(rt::Quat::euler(angle, angle * 0.3f, 0));
    }
    scene.engine->runFrame();
  }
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
