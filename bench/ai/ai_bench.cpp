// Headless matches with the computer in both seats: how many a wall minute
// holds, and what one computer turn costs (a whole 1440-step sweep with the
// pot-line tests on its candidates, without the pauses), per stake table.
//
//   bench_ai [matches per table, default 8]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "ai/ai_logic_manager.h"
#include "ai/aim_judge.h"
#include "ai/computer_opponent.h"
#include "autoplay_command.h"
#include "engine_setup.h"
#include "game_services.h"
#include "match/cue_controller.h"
#include "match/game_manager.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/physics/physics.h"
#include "runtime/stored_settings.h"

namespace {

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Adds up the physics steps' own time.
class PhysicsMeter : public rt::Behaviour {
 public:
  static double total;

 protected:
  void fixedUpdate() override {
    if (auto* p = gameObject().engine().module<rt::Physics>()) total += p->lastStepSeconds();
  }
};
double PhysicsMeter::total = 0;

// One whole sweep from where the cue points now, as the computer's search
// makes it, without its pauses; the cue is put back afterwards.
double sweepCpu(CueController& cue) {
  ComputerOpponent::takeTable();
  rt::Vec3 start = AimJudge::cueAngles(cue);
  AISearch search = AISearch::begin();
  double t0 = cpuSeconds();
  for (int i = 0; i < AimJudge::kSweepSteps; ++i) {
    rt::Vec3 e = AimJudge::cueAngles(cue);
    e.z += AimJudge::kStepDegrees;
    AimJudge::setCueAngles(cue, e);
    cue.drawTargetLines();
    if (AimJudge::judge(cue, search, false) == AimVerdict::Candidate) AimJudge::potLine(cue);
  }
  double spent = cpuSeconds() - t0;
  AimJudge::setCueAngles(cue, start);
  cue.drawTargetLines();
  AILogicManager::Instance().ListEulerAngleOfCue().clear();
  return spent;
}

const char* roomName(int table) {
  static const char* names[] = {"MaCao", "Paris", "NewYork", "Cairo"};
  return names[table];
}

}  // namespace

int main(int argc, char** argv) {
  int perTable = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
  std::filesystem::path data = std::filesystem::temp_directory_path() / "pool-bench-ai";
  rt::setDataDirectory(data);
  rt::log::setQuiet(true);
  if (!startGameServices(POOL_BUILD_ASSETS)) {
    std::fprintf(stderr, "bench_ai: the game services did not start from %s\n", POOL_BUILD_ASSETS);
    return 1;
  }
  std::printf("%-14s %8s %10s %12s %12s %10s %14s %14s\n", "table", "matches", "per minute", "wall/match",
              "game s/match", "physics", "turn CPU mean", "turn CPU max");
  for (int table = 0; table < 4; ++table) {
    rt::EngineConfig config;
    config.assetRoot = POOL_BUILD_ASSETS;
    auto engine = std::make_unique<rt::Engine>(std::move(config));
    std::string why;
    if (!setUpGameModules(*engine, false, why)) {
      std::fprintf(stderr, "bench_ai: %s\n", why.c_str());
      return 1;
    }
    rt::GameObject& meter = engine->createObject("PhysicsMeter");
    meter.addComponent<PhysicsMeter>();
    engine->dontDestroyOnLoad(meter);

    // throughput: whole matches, nothing else in the way
    double wall = 0, game = 0;
    PhysicsMeter::total = 0;
    for (int m = 1; m <= perTable; ++m) {
      AutoplayMatch r = playAutoplayMatch(*engine, m, table, autoplayMatchSeed(1, m), {});
      if (!r.stopped.empty()) std::fprintf(stderr, "bench_ai: table %d match %d stopped: %s\n", table, m, r.stopped.c_str());
      wall += r.wallSeconds;
      game += r.simulatedSeconds;
    }
    double physicsShare = wall > 0 ? PhysicsMeter::total / wall : 0;

    // turn cost: a sweep at the start of every turn of a few more matches
    std::vector<double> sweeps;
    for (int m = 1; m <= std::max(2, perTable / 2); ++m) {
      playAutoplayMatch(*engine, 100 + m, table, autoplayMatchSeed(2, m), [&](const nlohmann::ordered_json& shot) {
        CueController* cue = GameManager::Instance().cueController;
        if (cue && shot["next"].is_number()) sweeps.push_back(sweepCpu(*cue));
      });
    }
    double mean = 0, worst = 0;
    for (double s : sweeps) {
      mean += s;
      worst = std::max(worst, s);
    }
    if (!sweeps.empty()) mean /= static_cast<double>(sweeps.size());
    std::printf("%d %-12s %8d %10.1f %11.3fs %11.1fs %9.0f%% %12.2fms %12.2fms\n", table, roomName(table), perTable,
                wall > 0 ? 60.0 * perTable / wall : 0.0, wall / perTable, game / perTable, 100 * physicsShare,
                1000 * mean, 1000 * worst);
    engine.reset();
  }
  rt::resetStoredSettings();
  std::filesystem::remove_all(data);
  return 0;
}
