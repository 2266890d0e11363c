#include "ai/pro_opponent.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <mutex>

#include "ai/ai_logic_manager.h"
#include "ai/aim_judge.h"
#include "ai/routine_in_flight.h"
#include "match/call_pocket.h"
#include "match/cue_controller.h"
#include "match/game_manager.h"
#include "match/logic_controller.h"
#include "match/shot_on_table.h"
#include "match/shot_power_script.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/random.h"

namespace {

// The Pro's pull of the power meter in flight.
RoutineInFlight& releaseRoutine() {
  static RoutineInFlight release;
  return release;
}

bool& fixedThinking() {
  static bool on = false;
  return on;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Thought {
  ProPlan plan;
  double cpuSeconds = 0;
};

// Plans on a thread of its own; the table and planner outlive every plan.
std::future<Thought> think(const ProPlanner& planner, TableState state, ProTurn turn, bool shotOnly) {
  return std::async(std::launch::async, [&planner, state = std::move(state), turn, shotOnly] {
    double start = threadCpuSeconds();
    Thought t;
    t.plan = shotOnly ? planner.planShot(state, turn) : planner.plan(state, turn);
    t.cpuSeconds = threadCpuSeconds() - start;
    return t;
  });
}

float directionDegrees(rt::Vec3 d) { return std::atan2(d.y, d.x) * rt::kRad2Deg; }

// The direction a strike would go in now (the cue controller's own reading).
rt::Vec3 strikeDirection(const CueController& cue) {
  if (!cue.cue || !cue.posDetector) return cue.aimDirection();
  rt::Vec3 d = cue.cue->transform().position() - cue.posDetector->transform().position();
  d.z = 0;
  return d.normalized();
}

void pointCue(CueController& cue, float degrees) {
  rt::Vec3 e = AimJudge::cueAngles(cue);
  e.z = degrees;
  AimJudge::setCueAngles(cue, e);
}

// Turns the cue so the strike goes along dir; the cue's pivot need not be the
// ball's centre, so the angle is corrected from the strike's own reading.
void aimAlong(CueController& cue, rt::Vec3 dir) {
  float want = directionDegrees(dir);
  float angle = want - 180.0f;
  for (int i = 0; i < 3; ++i) {
    pointCue(cue, angle);
    float error = want - directionDegrees(strikeDirection(cue));
    while (error > 180) error -= 360;
    while (error < -180) error += 360;
    if (std::fabs(error) < 1e-4f) break;
    angle += error;
  }
  cue.canCheckAnotherCueRotation = true;
  cue.drawTargetLines();
}

void endWithoutShot(CueController& cue) {
  cue.canCheckAnotherCueRotation = true;
  AILogicManager::Instance().ListEulerAngleOfCue().clear();
  cue.isAITurn = false;
}

bool isSolid(int n) { return n >= 1 && n <= 7; }

std::uint64_t drawSeed() {
  auto hi = static_cast<std::uint64_t>(rt::Random::range(0, 1 << 30));
  auto lo = static_cast<std::uint64_t>(rt::Random::range(0, 1 << 30));
  return (hi << 30) | lo;
}

// The cue sways about where it points while the planner works.
struct Sway {
  float centre = 0;
  int frame = 0;
  void step(CueController& cue) {
    ++frame;
    float t = static_cast<float>(frame) / 60.0f;
    pointCue(cue, centre + 12.0f * std::sin(t * 1.7f) + 3.0f * std::sin(t * 4.1f));
    cue.canCheckAnotherCueRotation = true;
    cue.drawTargetLines();
  }
};

// Sways the cue until the plan is ready (or, with fixed thinking, for the
// fixed time; the plan is then waited for).
rt::Routine waitForPlan(CueController& cue, std::future<Thought>& plan, Sway& sway) {
  double start = rt::Engine::current().time().time;
  while (true) {
    double spent = rt::Engine::current().time().time - start;
    bool ready = plan.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (fixedThinking() ? spent >= ProOpponent::kThinkSeconds : ready) break;
    sway.step(cue);
    co_await rt::NextFrame{};
  }
}

}  // namespace

void ProOpponent::setFixedThinking(bool on) { fixedThinking() = on; }

bool ProOpponent::releaseRunning() {
  return releaseRoutine().running();
}

std::vector<ProOpponent::TurnRecord>& ProOpponent::turns() {
  static std::vector<TurnRecord> all;
  return all;
}

const ShotTable* ProOpponent::table() {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<ShotTable>> tables;
  if (!rt::Engine::exists()) return nullptr;
  std::string root = rt::Engine::current().assetRoot().string();
  std::lock_guard guard(lock);
  auto& t = tables[root];
  if (!t) {
    auto loaded = ShotTable::load(root);
    if (!loaded.table) return nullptr;
    t = std::make_unique<ShotTable>(*loaded.table);
  }
  return t.get();
}

ProTurn ProOpponent::turnOnTheGame() {
  GameManager& gm = GameManager::Instance();
  TableState state = tableOnTheGame();
  ProTurn turn;
  turn.openTable = !gm.playersHaveTypes;
  turn.shooterSolids = gm.ownSolids();
  turn.breakShot = !gm.IsFirstCueDone();
  turn.ballInHand = gm.hasCueInHand();
  turn.headAreaOnly = !gm.ballsStriked;
  turn.callsTheEight = gm.IsTurnCallPocket();
  turn.cuePower = gm.cuePowerUsing;
  std::vector<int> mine, theirs, open;
  bool eight = false;
  for (const TableState::Ball& b : state.balls) {
    if (b.number == 0) continue;
    if (b.number == 8) {
      eight = true;
      continue;
    }
    open.push_back(b.number);
    (isSolid(b.number) == turn.shooterSolids ? mine : theirs).push_back(b.number);
  }
  if (turn.openTable) {
    turn.targets = turn.opponentTargets = open;
    // the cue controller lets an open table's eight be hit first only when the rules allow it
    if (eight && LogicController::CanShotBlackBall(gm.ownSolids(), gm.balls)) turn.targets.push_back(8);
  } else {
    turn.targets = mine;
    turn.opponentTargets = theirs;
    if (mine.empty() && eight) {
      turn.targets = {8};
      turn.onTheEight = true;
    }
    if (theirs.empty() && eight) turn.opponentTargets = {8};
  }
  return turn;
}

void ProOpponent::startTurn(CueController& cue) { cue.startCoroutine(turn(cue)); }

rt::Routine ProOpponent::turn(CueController& cue) {
  cue.canCheckAnotherCueRotation = false;
  const ShotTable* shotTable = table();
  if (cue.movingWhiteBall || cue.ballsInMovement || !cue.isServer || !cue.cue || !shotTable) {
    endWithoutShot(cue);
    co_return;
  }
  GameManager& gm = GameManager::Instance();
  static const ProPlanner* planner = nullptr;
  static const ShotTable* plannerTable = nullptr;
  if (plannerTable != shotTable) {
    delete planner;
    planner = new ProPlanner(*shotTable);
    plannerTable = shotTable;
  }
  ProTurn turn = turnOnTheGame();
  std::uint64_t seed = drawSeed();
  std::mt19937_64 hand(seed ^ 0x9e3779b97f4a7c15ull);

  // the cue ball may have been put back since the cue last followed it
  cue.centreCueOnBall();
  Sway sway{AimJudge::cueAngles(cue).z};
  std::future<Thought> job = think(*planner, tableOnTheGame(), turn, false);
  co_await waitForPlan(cue, job, sway);
  Thought thought = job.get();
  TurnRecord record{gm.offlinePlayerTurn, thought.cpuSeconds, thought.plan.simulations, {}};
  ProPlan plan = thought.plan;

  if (plan.cueBallPlace && gm.hasCueInHand() && gm.whiteBall) {
    // the cue ball goes where a person's press, drag and release would put it, by the same code
    rt::Vec3 p = gm.whiteBall->transform().position();
    cue.onMouseDown();
    cue.dragWhiteBallTo({plan.cueBallPlace->x, plan.cueBallPlace->y, p.z});
    // the body takes its new place at the next physics step
    co_await rt::WaitForFixedUpdate{};
    co_await rt::NextFrame{};
    cue.onMouseUp();
    cue.centreCueOnBall();
    rt::Vec3 now = gm.whiteBall->transform().position();
    if ((rt::Vec2{now.x, now.y} - *plan.cueBallPlace).magnitude() > 1e-4f) {
      // not quite where it was planned from: plan the shot again from where it is
      std::future<Thought> again = think(*planner, tableOnTheGame(), turnOnTheGame(), true);
      co_await waitForPlan(cue, again, sway);
      Thought t = again.get();
      record.cpuSeconds += t.cpuSeconds;
      record.simulations += t.plan.simulations;
      plan.shot = t.plan.shot;
    }
  }
  if (cue.ballsInMovement || !cue.isServer) {
    endWithoutShot(cue);
    co_return;
  }

  if (gm.IsTurnCallPocket()) {
    int pocket = plan.shot.pocket > 0 ? plan.shot.pocket : 1;
    if (cue._CallPocketManager) cue._CallPocketManager->CallPocket(pocket - 1);
    cue.hidePocketButtons();
  }

  // to the planned line, with the hand's one draw of noise
  record.shot = plan.shot;
  turns().push_back(record);
  ProShot shot = planner->withNoise(plan.shot, hand);
  float from = directionDegrees(strikeDirection(cue));
  float to = directionDegrees(shot.direction);
  float turnBy = to - from;
  while (turnBy > 180) turnBy -= 360;
  while (turnBy < -180) turnBy += 360;
  constexpr int kTurnFrames = 24;
  for (int i = 1; i < kTurnFrames; ++i) {
    float s = static_cast<float>(i) / kTurnFrames;
    s = s * s * (3 - 2 * s);
    aimAlong(cue, rt::Vec3{std::cos((from + turnBy * s) * rt::kDeg2Rad), std::sin((from + turnBy * s) * rt::kDeg2Rad), 0});
    co_await rt::NextFrame{};
  }
  aimAlong(cue, shot.direction);
  cue.trickShotAdd = {0, shot.spin.x, shot.spin.y};
  co_await rt::WaitForSeconds{0.3f};
  aimAlong(cue, shot.direction);

  if (ShotPowerScript* meter = cue.ShotPowerIndicator) {
    releaseRoutine() = {&meter->gameObject().engine(), meter->startCoroutine(meter->ShotPowerAI(shot.steps))};
  }
  AILogicManager::Instance().ListEulerAngleOfCue().clear();
  cue.isAITurn = false;
}
