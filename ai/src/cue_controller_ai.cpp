#include "ai/cue_controller_ai.h"

#include "ai/ai_logic_manager.h"
#include "ai/aim_judge.h"
#include "ai/routine_in_flight.h"
#include "match/call_pocket.h"
#include "match/cue_controller.h"
#include "match/game_manager.h"
#include "match/shot_power_script.h"
#include "runtime/engine.h"
#include "runtime/random.h"

namespace {

// The computer's release of the power meter in flight.
RoutineInFlight& releaseRoutine() {
  static RoutineInFlight release;
  return release;
}

// The search ends here without a shot: the cue goes back to the player's controls.
void endWithoutShot(CueController& cue) {
  cue.canCheckAnotherCueRotation = true;
  AILogicManager::Instance().ListEulerAngleOfCue().clear();
  cue.isAITurn = false;
}

// The full-power release runs on by itself on the power meter.
void release(CueController& cue) {
  if (ShotPowerScript* meter = cue.ShotPowerIndicator) {
    releaseRoutine() = {&meter->gameObject().engine(), meter->startCoroutine(meter->ShotPowerFullAI())};
  }
  AILogicManager::Instance().ListEulerAngleOfCue().clear();
  cue.isAITurn = false;
}

// One step of a turn: the third angle changed by delta, the aiming cast run.
void turnBy(CueController& cue, float delta) {
  rt::Vec3 e = AimJudge::cueAngles(cue);
  e.z += delta;
  AimJudge::setCueAngles(cue, e);
  cue.drawTargetLines();
}

void setThirdAngle(CueController& cue, float t) {
  rt::Vec3 e = AimJudge::cueAngles(cue);
  e.z = t;
  AimJudge::setCueAngles(cue, e);
  cue.drawTargetLines();
}

bool firstObjectLegal(const CueController& cue) {
  return cue.objectHitting && AILogicManager::Instance().IsRightType(cue.objectHitting->tag().name());
}

}  // namespace

bool CueControllerAI::releaseRunning() {
  return releaseRoutine().running();
}

void CueControllerAI::forgetRelease() { releaseRoutine() = {}; }

void CueControllerAI::startTurn(CueController& cue) {
  GameManager& gm = GameManager::Instance();
  if (gm.callPocketAll || gm.callPocketBlack) {
    cue.startCoroutine(_rotateCueAIAdvanced(cue));
  } else {
    cue.startCoroutine(_rotateCueAI(cue));
  }
}

rt::Routine CueControllerAI::_rotateCueAI(CueController& cue) {
  cue.canCheckAnotherCueRotation = false;
  AISearch search = AISearch::begin();
  int slowTurn = 0;
  if (cue.movingWhiteBall || cue.ballsInMovement || !cue.isServer || !cue.cue) {
    endWithoutShot(cue);
    co_return;
  }

  bool givenUp = false;
  for (int i = 0; i < AimJudge::kSweepSteps; ++i) {
    rt::Vec3 e = AimJudge::cueAngles(cue);
    e.z += AimJudge::kStepDegrees;
    AimJudge::setCueAngles(cue, e);
    cue.canCheckAnotherCueRotation = true;
    cue.drawTargetLines();
    if (i > 0 && i % 8 == 0) co_await rt::WaitForSeconds{kStepPause};

    AimVerdict verdict = AimJudge::judge(cue, search, true);
    if (verdict == AimVerdict::ShootNow) {
      co_await rt::WaitForSeconds{kShotPause};
      release(cue);
      co_return;
    }
    if (verdict == AimVerdict::Wrong) {
      if (AimJudge::shouldGiveUp(search, i)) {
        givenUp = true;
        break;
      }
      continue;
    }
    if (verdict == AimVerdict::Candidate) {
      if (i > 0 && i % 2 == 0) co_await rt::WaitForSeconds{kStepPause};
      if (AimJudge::potLine(cue)) {
        co_await rt::WaitForSeconds{kShotPause};
        release(cue);
        co_return;
      }
    }
  }

  if (givenUp) {
    // turn down to the target; a target above the current angle leaves the cue where it is
    rt::Vec3 target = AimJudge::giveUpTarget();
    float t = AimJudge::cueAngles(cue).z;
    while (t > target.z) {
      setThirdAngle(cue, t);
      ++slowTurn;
      if (slowTurn % 3 == 0) co_await rt::WaitForSeconds{kStepPause};
      t -= AimJudge::kStepDegrees;
    }
    co_await rt::WaitForSeconds{kShotPause};
    release(cue);
    co_return;
  }

  // a whole turn without a pot line: back the other way to the first legal ball
  for (int k = 1; k <= AimJudge::kSweepSteps; ++k) {
    turnBy(cue, -AimJudge::kStepDegrees);
    if (firstObjectLegal(cue)) break;
    if (k % 14 == 0) co_await rt::WaitForSeconds{kStepPause};
  }
  co_await rt::WaitForSeconds{kShotPause};
  release(cue);
}

rt::Routine CueControllerAI::_rotateCueAIAdvanced(CueController& cue) {
  GameManager& gm = GameManager::Instance();
  if (!gm.IsTurnCallPocket()) {
    cue.startCoroutine(_rotateCueAI(cue));
    co_return;
  }
  co_await rt::WaitForSeconds{1.0f};
  rt::Vec3 initRot = AimJudge::cueAngles(cue);
  int indexPocket = 0;
  AISearch search = AISearch::begin();
  if (cue.movingWhiteBall || cue.ballsInMovement) {
    endWithoutShot(cue);
    co_return;
  }
  co_await rt::WaitForSeconds{kStepPause};

  bool stopped = false;
  for (int i = 0;;) {
    turnBy(cue, AimJudge::kStepDegrees);
    cue.canCheckAnotherCueRotation = true;
    AimVerdict verdict = AimJudge::judge(cue, search, false);
    if (verdict == AimVerdict::Wrong && AimJudge::shouldGiveUp(search, i)) {
      rt::Vec3 target = AimJudge::giveUpTarget();
      for (float t = AimJudge::cueAngles(cue).z; t > target.z; t -= AimJudge::kStepDegrees) setThirdAngle(cue, t);
      stopped = true;
      break;
    }
    if (verdict == AimVerdict::Candidate) {
      if (auto pocket = AimJudge::potLine(cue)) {
        indexPocket = AimJudge::pocketIndexOfTag(*pocket);
        stopped = true;
        break;
      }
    }
    ++i;
    if (i >= AimJudge::kSweepSteps) break;
    if (i % 50 == 0) co_await rt::WaitForSeconds{kStepPause};
  }
  if (!stopped) {
    for (int k = 0; k < AimJudge::kSweepSteps; ++k) {
      turnBy(cue, -AimJudge::kStepDegrees);
      if (firstObjectLegal(cue)) break;
    }
  }
  cue.startCoroutine(_rotateCueToPos(cue, indexPocket, initRot, AimJudge::cueAngles(cue)));
}

rt::Routine CueControllerAI::_rotateCueToPos(CueController& cue, int indexTargetPot, rt::Vec3 initRot, rt::Vec3) {
  if (indexTargetPot < 0) indexTargetPot = rt::Random::range(0, 6);
  if (cue._CallPocketManager) cue._CallPocketManager->CallPocket(indexTargetPot);
  cue.hidePocketButtons();
  co_await rt::WaitForEndOfFrame{};
  AimJudge::setCueAngles(cue, initRot);
  cue.drawTargetLines();
  cue.startCoroutine(_rotateCueAI(cue));
}
