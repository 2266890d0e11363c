#include "ai/computer_opponent.h"

#include "ai/ai_logic_manager.h"
#include "ai/ai_logic_util.h"
#include "ai/cue_controller_ai.h"
#include "ai/pro_opponent.h"
#include "match/cue_controller.h"
#include "match/game_manager.h"
#include "match/poted_balls_gui_controller.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"

namespace {
bool& bothSeats() {
  static bool on = false;
  return on;
}
bool& onlineSeat() {
  static bool on = false;
  return on;
}
int& clockRunsOutOnTurn() {
  static int k = 0;
  return k;
}
}  // namespace

void ComputerOpponent::setPlaysBothSeats(bool on) { bothSeats() = on; }
bool ComputerOpponent::playsBothSeats() { return bothSeats(); }
void ComputerOpponent::setPlaysOnlineSeat(bool on) { onlineSeat() = on; }
bool ComputerOpponent::playsOnlineSeat() { return onlineSeat(); }
void ComputerOpponent::setLetsClockRunOutOnTurn(int k) { clockRunsOutOnTurn() = k; }

void ComputerOpponent::takeTable() {
  GameManager& gm = GameManager::Instance();
  AILogicManager& ai = AILogicManager::Instance();
  ai.RefillBallInTable();
  ai.RemoveBallOwn(gm.playersHaveTypes, gm.ownSolids());
}

void ComputerOpponent::awake() {
  CueControllerAI::forgetRelease();
  if (rt::GameObject* white = rt::GameObject::find("WhiteBall")) cue_ = white->getComponent<CueController>();
  if (cue_) {
    cue_->startComputerAiming = [](CueController& cue) {
      // each seat the computer plays is played at that seat's level
      GameManager& gm = GameManager::Instance();
      if (gm.computerLevel(gm.offlinePlayerTurn) == ComputerLevel::Pro) {
        ProOpponent::startTurn(cue);
      } else {
        CueControllerAI::startTurn(cue);
      }
    };
    cue_->onComputerTurn = [] { takeTable(); };
  }
  if (rt::GameObject* hud = rt::GameObject::find("PotedBallsGUI")) {
    if (auto* bar = hud->getComponent<PotedBallsGUIController>()) {
      bar->onBallLeftTable = [](int index) {
        AILogicUtil::RemoveBallInList(AILogicManager::Instance().BallInTable(), index);
      };
    }
  }
}

bool ComputerOpponent::seatOneWaiting() const {
  GameManager& gm = GameManager::Instance();
  const CueController& cue = *cue_;
  if (!gm.offlineMode || gm.GameMode() != GameMode::_8Ball || gm.offlinePlayerTurn != 1) return false;
  if (gm.rawWon() || gm.rawLost()) return false;
  if (!cue.isServer || cue.ballsInMovement || cue.dataSent || cue.shouldShot || cue.isAITurn || cue.movingWhiteBall) {
    return false;
  }
  return !gm.ToTurnAI() && !CueControllerAI::releaseRunning() && !ProOpponent::releaseRunning();
}

bool ComputerOpponent::onlineSeatWaiting() const {
  GameManager& gm = GameManager::Instance();
  const CueController& cue = *cue_;
  if (gm.offlineMode || gm.GameMode() != GameMode::_8Ball || gm.rawWon() || gm.rawLost()) return false;
  if (!cue.isServer || cue.ballsInMovement || cue.dataSent || cue.shouldShot || cue.isAITurn || cue.movingWhiteBall ||
      cue.waitingForOpponentTable || !gm.opponentActive)
    return false;
  // a turn that waits for its pocket call is the computer's to call
  if (!gm.calledPocket && !gm.IsTurnCallPocket()) return false;
  return !gm.ToTurnAI() && !CueControllerAI::releaseRunning();
}

void ComputerOpponent::update() {
  if (onlineSeat() && cue_ && !GameManager::Instance().offlineMode) {
    // a turn given to this device (a kept turn is the same turn)
    if (cue_->isServer && !wasShooting_) {
      ++onlineTurns_;
      sittingOut_ = onlineTurns_ == clockRunsOutOnTurn();
    }
    wasShooting_ = cue_->isServer;
    if (!cue_->isServer) sittingOut_ = false;
    if (sittingOut_) return;
  }
  // the demo plays player 1's turns through the same request as the computer's own
  bool mine = (bothSeats() && cue_ && seatOneWaiting()) || (onlineSeat() && cue_ && onlineSeatWaiting());
  if (!mine) return;
  takeTable();
  GameManager::Instance().setToTurnAI(true);
}
