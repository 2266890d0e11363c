// A headless, software-drawn 1920x1080 frame of a full table: the table
// picture, sixteen rolling balls with shadows, the cue, the aiming lines and
// the match interface with texts in several scripts (the RenderCheck scene).
// Printed beside the same frame with still balls and as a multiple of the
// table picture alone, the floor of any frame, timed in the same run. Then
// the menu's shop and lucky wheel (turning) as the game draws them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "economy/bi_spin.h"
#include "engine_setup.h"
#include "game_services.h"
#include "runtime/engine.h"
#include "runtime/stored_settings.h"
#include "ui/main_menu_manager.h"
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

// The menu on a scratch data folder, slid to one of its lobbies.
struct MenuScreen {
  std::unique_ptr<rt::Engine> engine;
  rt::Renderer* renderer = nullptr;
  BISpin* wheel = nullptr;
  bool ok = false;

  explicit MenuScreen(LobbyName lobby) {
    rt::log::setLevel(rt::LogLevel::Warning);
    static const std::filesystem::path data = [] {
      auto d = std::filesystem::temp_directory_path() / ("pool-bench-render-" + std::to_string(::getpid()));
      std::filesystem::create_directories(d);
      return d;
    }();
    rt::setDataDirectory(data);
    if (!startGameServices(assetRoot())) return;
    rt::EngineConfig config;
    config.assetRoot = assetRoot();
    engine = std::make_unique<rt::Engine>(std::move(config));
    std::string why;
    if (!setUpGameModules(*engine, false, why)) return;
    auto r = rt::Renderer::createHeadless(1920, 1080);
    renderer = r.get();
    engine->addModule(std::move(r));
    if (!engine->loadSceneNow("Menu")) return;
    engine->runFrames(3);
    auto* menu = engine->findObjectOfType<MainMenuManager>();
    wheel = engine->findObjectOfType<BISpin>();
    if (!menu || !wheel) return;
    menu->ChangeLobby(static_cast<int>(lobby));
    engine->runFrames(120);  // slid in and settled
    ok = renderer->assetErrors().empty();
  }
};

void screen(benchmark::State& state, LobbyName lobby) {
  const double baseline = tablePictureSeconds();
  MenuScreen scene(lobby);
  if (!scene.ok || baseline <= 0) {
    state.SkipWithError("the menu cannot be drawn: build the assets target first");
    return;
  }
  rt::Transform* face = lobby == LobbyName::LuckyWheel ? scene.wheel->_tableSpin ? &scene.wheel->_tableSpin->transform() : nullptr : nullptr;
  float angle = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // the wheel mid-spin: a new turn every frame
    if (face) face->setLocalRotation(rt::Quat::euler(0, 0, angle -= 13.7f));
    scene.engine->runFrame();
  }
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / static_cast<double>(state.iterations());
  state.counters["x_table_picture"] = perFrame / baseline;
}

void BM_ShopScreen(benchmark::State& s) { screen(s, LobbyName::Shop); }
void BM_LuckyWheelTurning(benchmark::State& s) { screen(s, LobbyName::LuckyWheel); }

void BM_TablePictureOnly(benchmark::State& s) { frames(s, true, false); }
void BM_FullTableStillBalls(benchmark::State& s) { frames(s, false, false); }
void BM_FullTableRollingBalls(benchmark::State& s) { frames(s, false, true); }

BENCHMARK(BM_TablePictureOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullTableStillBalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullTableRollingBalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuckyWheelTurning)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
