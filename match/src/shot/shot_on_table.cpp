#include "match/shot_on_table.h"

#include <array>
#include <cmath>

#include "match/cue_controller.h"
#include "match/data_game_manager.h"
#include "match/dont_go_throught_things.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "match/shot_log.h"
#include "match/spawn_balls_script.h"
#include "match/strike.h"
#include "runtime/engine.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/physics/table_colliders.h"

TableState tableOnTheGame() {
  GameManager& gm = GameManager::Instance();
  TableState state;
  state.breakShot = !gm.IsFirstCueDone();
  for (int k = 0; k < 16; ++k) {
    rt::GameObject* ball = gm.balls[static_cast<std::size_t>(k)];
    if (!ball || !ball->activeInHierarchy()) continue;
    auto* lock = ball->getComponent<LockZPosition>();
    if (lock && (!lock->ballActive || lock->onRail())) continue;
    rt::Transform& t = ball->transform();
    state.balls.push_back({k, {t.position().x, t.position().y}, t.rotation()});
  }
  return state;
}

bool placeShotOnTable(rt::Engine& engine, const TableState& state, rt::Vec3 dir) {
  GameManager& gm = GameManager::Instance();
  CueController* cue = gm.cueController;
  if (!cue || !gm.balls[0]) return false;
  // the balls' plane, as the table's geometry has it (a ball that dropped last shot lies far below it)
  auto layout = rt::loadTableLayout(engine.assetRoot() / "data/table_geometry.json");
  float ballZ = layout ? layout.layout.ballZ : -0.24f;
  for (int k = 0; k < 16; ++k) {
    rt::GameObject* ball = gm.balls[static_cast<std::size_t>(k)];
    if (!ball) continue;
    auto* lock = ball->getComponent<LockZPosition>();
    auto* body = ball->getComponent<rt::Rigidbody>();
    if (const TableState::Ball* p = state.find(k)) {
      ball->setActive(true);
      if (lock) lock->resetForPlay();
      if (k > 0) DataGameManager::Instance().balls[static_cast<std::size_t>(k - 1)] = ball;
      if (body) body->setPosition({p->position, ballZ});
      if (auto* guard = ball->getComponent<DontGoThroughtThings>()) guard->teleported();
    } else {
      // off the table, as if potted before the shot
      if (lock) lock->ballActive = false;
      ball->setActive(false);
      if (k > 0) DataGameManager::Instance().balls[static_cast<std::size_t>(k - 1)] = nullptr;
    }
  }
  rt::Vec3 white = gm.balls[0]->transform().position();
  float degrees = std::atan2(dir.y, dir.x) * rt::kRad2Deg;
  if (cue->cue) {
    rt::Vec3 c = cue->cue->transform().position();
    cue->cue->transform().setPosition({white.x, white.y, c.z});
    // the cue lies behind the ball: it points the shot the other way round
    cue->cue->transform().setRotation(rt::Quat::euler(0, 0, degrees - 180));
  }
  // a shot studied on its own: no turn to keep; a break only when asked
  gm.setIsFirstCueDone(!state.breakShot);
  gm.setHasCueInHand(false);
  gm.setWasFault(false);
  gm.faultMessage.clear();
  gm.firstBallTouched = false;
  gm.ballTouchedBand = 0;
  cue->ballsInMovement = false;
  cue->dataSent = false;
  cue->shouldShot = false;
  cue->showBallHand(false, false);
  cue->drawTargetLines();
  return true;
}

ShotOnTable playShotOnTable(rt::Engine& engine, const TableState& state, rt::Vec3 dir, int steps, rt::Vec2 spin,
                            double maxSeconds) {
  ShotOnTable shot;
  GameManager& gm = GameManager::Instance();
  CueController* cue = gm.cueController;
  if (!placeShotOnTable(engine, state, dir)) return shot;
  // the balls come to rest where they were put, as between the shots of a match
  engine.runFrame();
  cue->drawTargetLines();

  shot.state = tableOnTheGame();

  std::vector<ShotEvent> events;
  std::array<int, 16> pocketOf{};
  ShotLog::setRecorder([&](const ShotEvent& e) {
    events.push_back(e);
    if (e.kind == ShotEvent::Kind::Pot) pocketOf[static_cast<std::size_t>(e.ball)] = e.pocket;
  });
  cue->steps = steps;
  cue->trickShotAdd = {0, spin.x, spin.y};
  cue->isServer = true;
  gm.stopTimer = false;
  cue->shouldShot = true;

  double start = engine.time().time;
  bool struck = false;
  std::array<rt::Vec3, 16> atRest{};
  SpawnBallsScript* rack = cue->_SpawnBallsScript;
  while (engine.time().time - start < maxSeconds) {
    engine.runFrame();
    if (gm.cueController != cue) {
      // the rules ended the match and left the table
      ShotLog::setRecorder({});
      return shot;
    }
    if (cue->dataSent && !struck) {
      struck = true;
      shot.strike.direction = cue->shotDirection;
      shot.strike.impulse = strikeImpulse(cue->shotDirection, steps, gm.cuePowerUsing, cue->powerCurve());
      shot.strike.point = strikePoint(cue->initShotPos, cue->shotDirection, spin);
      if (cue->ballCollideFirst) shot.strike.ghost = cue->firstContactShotPos;
    }
    for (std::size_t k = 0; k < 16; ++k) {
      if (gm.balls[k]) atRest[k] = gm.balls[k]->transform().position();
    }
    // the shot is studied, not judged: stop at rest, before the rules take the table
    if (struck && rack && rack->allBallsAtRest()) {
      shot.outcome.finished = true;
      cue->dataSent = false;
      cue->ballsInMovement = false;
      break;
    }
  }
  ShotLog::setRecorder({});

  shot.played = true;
  shot.outcome.seconds = engine.time().time - start;
  for (const TableState::Ball& b : state.balls) {
    std::size_t k = static_cast<std::size_t>(b.number);
    auto* lock = gm.balls[k]->getComponent<LockZPosition>();
    BallOutcome o;
    o.number = b.number;
    o.position = {atRest[k].x, atRest[k].y};
    o.pocket = pocketOf[k];
    o.potted = pocketOf[k] != 0 || (lock && !lock->ballActive);
    shot.outcome.balls.push_back(o);
  }
  for (ShotEvent e : events) {
    e.time -= start;
    shot.outcome.events.push_back(e);
  }
  return shot;
}
