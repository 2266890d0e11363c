#include "game_app.h"

#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <random>

#include "engine_setup.h"
#include "game_services.h"
#include "match/game_manager.h"
#include "online/online_services.h"
#include "online_setup.h"
#include "product_name.h"
#include "render_setup.h"
#include "economy/local_ads.h"
#include "economy/local_store.h"
#include "mix_command.h"
#include "simulate_command.h"
#include "state_probe.h"
#include "autoplay_command.h"
#include "online_autoplay_command.h"
#include "online_challenge_autoplay.h"
#include "runtime/device.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/stored_settings.h"

#ifndef POOL_VERSION
#define POOL_VERSION "dev"
#endif

namespace {

constexpr std::uint64_t kDefaultHeadlessFrames = 600;
// a second of game time, so scenes have settled when the picture is taken
constexpr std::uint64_t kDefaultScreenshotFrames = 60;
constexpr const char* kStartScene = "LoginSplash";
// the table, for the flags that start a match straight away
constexpr const char* kTableScene = "Game";
// an empty scene, for runs that need only the loop
constexpr const char* kEmptyScene = "Empty";

void registerScenes(rt::Engine& engine) {
  engine.registerScene(kEmptyScene, [](rt::Engine&) {});
}

bool displayAvailable(std::string& why) {
#if defined(__linux__) && !defined(__ANDROID__)
  // without these a desktop has no screen to offer; asking SDL would only
  // make its back-ends print their own complaints
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  // SDL falls back to drivers that draw nowhere when there is no screen;
  // they count as a display only when asked for by name
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = "no screen found";
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path findAssetRoot(const std::string& assetOption, const std::string& programPath) {
  if (!assetOption.empty()) return assetOption;
  std::error_code ec;
  std::filesystem::path program = std::filesystem::weakly_canonical(programPath, ec);
  if (!ec && program.has_parent_path()) {
    for (auto candidate : {program.parent_path().parent_path() / "assets", program.parent_path() / "assets"}) {
      if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
  }
  return "assets";
}

int runGame(const CommandLine& options, const std::string& programPath) {
  if (options.help) {
    std::cout << usageText();
    return 0;
  }
  if (options.version) {
    std::cout << "pool (" << kProductName << ") " << POOL_VERSION << '\n';
    return 0;
  }

  if (!options.dataDir.empty() && !rt::setDataDirectory(options.dataDir)) return 1;
  rt::log::setFile(rt::dataDirectory() / "pool.log");
  // a summary is for a person at a terminal: the log stays in its file
  if (options.autoplay && options.summary) rt::log::setQuiet(true);
  bool windowed = !options.headless && options.screenshot.empty();
  // two players' devices must not draw the same new name, racks and
  // opponents: a window or an online client draws its own seed unless one is
  // given; other headless runs repeat (seed 0)
  rt::Random::seed((windowed || options.online) && !options.seedGiven ? std::random_device{}() : options.seed);
  if (windowed) {
    std::string why;
    if (!displayAvailable(why)) {
      std::cerr << "pool: no display could be opened (" << why
                << "); run with --headless to play without a window, or --screenshot FILE.png to render a picture\n";
      return 1;
    }
  }

  rt::device::setApplicationVersion(POOL_VERSION);
  rt::EngineConfig config;
  config.assetRoot = findAssetRoot(options.assetDir, programPath);
  std::filesystem::path assetRoot = config.assetRoot;
  if (!startGameServices(assetRoot)) {
    std::cerr << "pool: cannot start: a game data document under " << assetRoot.string()
              << " is missing or unsound (see the log)\n";
    return 1;
  }
  if (std::string why; !setUpOnline(options, windowed, why)) {
    std::cerr << "pool: " << why << " (see pool --help)\n";
    return 2;
  }
  // the flags that start a match straight away play offline
  bool straightToTable =
      options.vsComputer || (options.autoplay && !options.online) || options.breakShot || !options.simulate.empty();
  std::string scene = !options.scene.empty() ? options.scene : (straightToTable ? kTableScene : kStartScene);
  if (windowed) {
    config.clock = std::make_unique<rt::RealClock>();
  } else if (OnlineServices::Instance().configured() && options.screenshot.empty() && !straightToTable) {
    // a headless client of a server lives in the server's time
    config.clock = std::make_unique<rt::PacedClock>(1.0 / 60.0, options.timeScale);
  }
  if (AdsMode mode; ParseAdsMode(options.ads, mode)) LocalAds::SetMode(mode);
  if (!options.storePayments.empty()) LocalStore::SetPaymentsAccepted(options.storePayments == "accept");
  {
    std::string why;
    if (!checkAssetManifest(assetRoot, why)) {
      std::cerr << "pool: cannot start: " << why << '\n';
      return 1;
    }
  }
  if (!options.trace.empty() && (options.simulate.empty() || options.frameLoop) && !options.autoplay) {
    std::cerr << "pool: --trace writes the motion of --simulate (without --frame-loop) or of --autoplay\n";
    return 2;
  }
  if (!options.simulate.empty() && !options.frameLoop) {
    // a shot simulated alone needs the player's cue, not the scene
    prepareLocalMatch(false, options.table);
    return runSimulateCommand(assetRoot, options.simulate, GameManager::Instance().cuePower, options.trace);
  }
  rt::Engine engine(std::move(config));
  registerScenes(engine);
  // the menu sets up every match it starts; the flags that skip it set one up here
  if (scene == kTableScene) {
    prepareLocalMatch(options.vsComputer || options.autoplay, options.table);
    GameManager::Instance().computerLevels[1] = options.seatPro[1] ? ComputerLevel::Pro : ComputerLevel::Standard;
  }
  if (std::string why; !setUpGameModules(engine, windowed, why)) {
    std::cerr << "pool: cannot start: " << why << '\n';
    return 1;
  }
  if (!options.mix.empty()) recordMix(engine);
  {
    std::string why;
    if (!setUpRendering(engine, options, windowed, why)) {
      std::cerr << "pool: cannot start: " << why << '\n';
      return 1;
    }
  }

  if (!options.probe.empty()) addStateProbe(engine, options.probe);

  if (!engine.loadSceneNow(scene)) {
    std::cerr << "pool: cannot start: scene '" << scene << "' could not be loaded (see the log)\n";
    return 1;
  }
  if (std::string why; !checkScenePictures(engine, why)) {
    std::cerr << "pool: cannot start: " << why << " (see the log)\n";
    return 1;
  }

  if (options.breakShot) {
    // the table's first frame racks it; the break goes at the next physics step
    engine.runFrame();
    strikeOpeningBreak();
  }
  // the mix of what the run played, when asked for, whichever way it ends
  auto finish = [&](int code) {
    if (!options.mix.empty() && !writeMix(engine, options.mix, std::cout) && code == 0) code = 1;
    OnlineServices::Reset();
    SDL_Quit();
    return code;
  };
  if (options.autoplay && options.online) {
    OnlineSeatStart seats;
    if (!options.challenge.empty() || options.acceptChallenges) {
      seats = [how = ChallengeAutoplay{options.challenge, options.table}](rt::Engine& e, int match, std::int32_t& stake) {
        return startChallengeSeat(e, how, match, stake, std::cout);
      };
    }
    return finish(runOnlineAutoplayCommand(engine, options.table, options.matches, options.testTimeOutTurn, std::cout, seats));
  }
  if (options.autoplay) {
    AutoplayOutput output = options.summary ? AutoplayOutput::Summary : AutoplayOutput::Json;
    AutoplaySeats seats;
    seats.pro[0] = options.seatPro[0];
    seats.pro[1] = options.seatPro[1];
    return finish(runAutoplayCommand(engine, options.seed, options.table, options.matches, std::cout, output, seats,
                                     options.trace));
  }
  if (!options.simulate.empty()) return finish(runSimulateOnTable(engine, options.simulate));
  if (windowed) {
    // a window runs until it is closed, or for --frames frames when given
    if (options.frames) {
      engine.runFrames(*options.frames);
    } else {
      engine.run();
    }
  } else if (!options.screenshot.empty()) {
    engine.runFrames(std::max<std::uint64_t>(1, options.frames.value_or(kDefaultScreenshotFrames)));
    if (std::string why; !writeScreenshot(engine, options.screenshot, why)) {
      std::cerr << "pool: cannot write the screenshot: " << why << '\n';
      return finish(1);
    }
  } else {
    engine.runFrames(options.frames.value_or(kDefaultHeadlessFrames));
  }
  rt::storedSettings().save();
  rt::log::info("pool stopped after {} frames in the scene {}", engine.time().frameCount, engine.activeSceneName());
  return finish(0);
}
