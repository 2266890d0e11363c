// Changes of turn: offline (one device plays both sides) and online (each
// device plays its own player or watches), and the prize shown at the table.

#include <algorithm>

#include "economy/gold_format.h"
#include "match/call_pocket.h"
#include "match/cue_controller.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/shot_power_script.h"
#include "match/spin_controller.h"
#include "online/match_events.h"
#include "runtime/engine.h"
#include "runtime/render/text.h"
#include "runtime/tween/animator.h"

namespace {

// The called-eight rule for the player about to shoot offline.
bool offlineMustCallEight() {
  GameManager& gm = GameManager::Instance();
  if (!gm.callPocketBlack) return false;
  bool p1Solids = gm.offlinePlayer1OwnSolid;
  if (!gm.playersHaveTypes) return false;
  if (gm.offlinePlayerTurn == 1) return (p1Solids && gm.solidPoted > 6) || (!p1Solids && gm.stripedPoted > 6);
  return (p1Solids && gm.stripedPoted > 6) || (!p1Solids && gm.solidPoted > 6);
}

bool hasResult() {
  GameManager& gm = GameManager::Instance();
  return gm.rawWon() || gm.rawLost();
}

}  // namespace

void CueController::setPrizeText() {
  GameManager& gm = GameManager::Instance();
  rt::Text* text = prizeText ? prizeText->getComponent<rt::Text>() : nullptr;
  if (!text) return;
  if (!gm.offlineMode) {
    text->setText(GoldFormatUtils::GoldFormat(2 * static_cast<std::uint64_t>(std::max(gm.payoutCoins, 0))));
  } else if (gm.GameMode() == GameMode::Practice) {
    text->setText("Practice");
  } else {
    text->setText(GoldFormatUtils::GoldFormat(static_cast<std::uint64_t>(std::max(gm.payoutCoins, 0))));
  }
}

void CueController::stopTimer() { GameManager::Instance().stopTimer = true; }

void CueController::timeOutOffline(const std::string& message) {
  GameManager::Instance().setWasFault(true);
  timeOutMessage_ = message;
  setTurnOffline(true);
  timeOutMessage_.clear();
}

void CueController::setTurnOffline(bool showTurnMessage) {
  GameManager& gm = GameManager::Instance();
  GameControllerScript* clock = gameControllerScript;
  if (clock) clock->beginTurnMessages();
  checkShot();
  hidePocketButtons();
  hideCalledPockets();
  // a turn that ran out struck nothing: the time-out is its news, not what the
  // end-of-shot checks make of a shot that never happened
  if (!timeOutMessage_.empty()) gm.faultMessage = timeOutMessage_;

  bool result = hasResult();
  if (gm.wasFault()) {
    if (!gm.faultMessage.empty()) showBubble(gm.faultMessage);
    if (gm.offlinePlayerTurn == 1) {
      gm.setOwnSolids(!gm.offlinePlayer1OwnSolid);
      gm.offlinePlayerTurn = 2;
    } else {
      gm.setOwnSolids(gm.offlinePlayer1OwnSolid);
      gm.offlinePlayerTurn = 1;
    }
    if (!result) {
      if (clock) clock->resetTimers(gm.offlinePlayerTurn, showTurnMessage);
      moveBallHandToCueBall();
      bool human = gm.offlinePlayerTurn == 1 || gm.GameMode() == GameMode::Practice;
      showBallHand(true, human);
      // the Pro level places the cue ball in hand as a person does; the standard computer plays it where it lies
      gm.setHasCueInHand(human || gm.computerLevel(gm.offlinePlayerTurn) == ComputerLevel::Pro);
    }
  } else if (!result) {
    if (gm.validPot()) {
      if (clock) clock->resetTimers(gm.offlinePlayerTurn, false);
    } else {
      if (gm.offlinePlayerTurn == 1) {
        gm.setOwnSolids(!gm.offlinePlayer1OwnSolid);
        gm.offlinePlayerTurn = 2;
      } else {
        gm.setOwnSolids(gm.offlinePlayer1OwnSolid);
        gm.offlinePlayerTurn = 1;
      }
      if (clock) clock->resetTimers(gm.offlinePlayerTurn, showTurnMessage);
    }
  }

  bool mustCall = false;
  if (!result) {
    mustCall = offlineMustCallEight();
    gm.setIsTurnCallPocket(mustCall);
    if (mustCall) {
      gm.calledPocket = false;
      callPocket();
    }
  }

  playSceneSound(static_cast<int>(AudioName::YourTurn));
  startShooting();
  gm.faultMessage.clear();

  if (!mustCall) {
    gm.calledPocket = true;
    canShowControllers = true;
  }
  if (!result) {
    invoke(&CueController::ShowAllControllers, 0.25f);
    if (ShotPowerIndicator && ShotPowerIndicator->anim) ShotPowerIndicator->anim->play("MakeVisible");
  }
}

void CueController::startShooting() {
  // this device shoots next, with a clean record of the shot to come
  GameManager& gm = GameManager::Instance();
  if (_spinController) _spinController->resetPositions();
  gm.noTypesPotedSolid = false;
  gm.noTypesPotedStriped = false;
  ballsInMovement = false;
  gm.firstBallTouched = false;
  gm.ballTouchedBand = 0;
  gm.setWasFault(false);
  gm.setValidPot(false);
  isServer = true;
}

rt::Routine CueController::setMyTurn(bool showTurnMessage) {
  GameManager& gm = GameManager::Instance();
  if (gameControllerScript) gameControllerScript->beginTurnMessages();
  playSceneSound(static_cast<int>(AudioName::YourTurn));
  changeCueImage(gm.cueIndex, gm.cuePower, gm.cueAim, gm.cueTime);
  hidePocketButtons();
  startShooting();
  canShowControllers = true;
  if (gameControllerScript) gameControllerScript->resetTimers(1, showTurnMessage);
  hideCalledPockets();
  gm.calledPocket = true;
  bool cleared = (gm.ownSolids() && gm.solidPoted > 6) || (!gm.ownSolids() && gm.stripedPoted > 6);
  gm.setIsTurnCallPocket(gm.callPocketAll || (gm.callPocketBlack && cleared));
  if (gm.callPocketAll || (gm.callPocketBlack && cleared)) {
    gm.calledPocket = false;
    HideAllControllers();
    callPocket();
  }
  while (!gm.calledPocket) co_await rt::WaitForSeconds{0.2f};
  canShowControllers = true;
  if (!hasResult()) {
    invoke(&CueController::ShowAllControllers, 0.25f);
    if (ShotPowerIndicator && ShotPowerIndicator->anim) ShotPowerIndicator->anim->play("MakeVisible");
  }
}

void CueController::setOpponentTurn() {
  GameManager& gm = GameManager::Instance();
  if (gameControllerScript) gameControllerScript->beginTurnMessages();
  changeCueImage(gm.opponentCueIndex, gm.opponentCueForce, gm.opponentCueAim, gm.opponentCueTime);
  hidePocketButtons();
  hideCalledPockets();
  canShowControllers = true;
  gm.noTypesPotedSolid = false;
  gm.noTypesPotedStriped = false;
  if (_spinController) _spinController->resetPositions();
  ballsInMovement = false;
  setCuePictureShown(true);
  invoke(&CueController::ShowAllControllers, 0.25f);
  isServer = false;
  // nothing of an earlier replay reaches the shot to come
  multiplayerDataArray.clear();
  startMovement = false;
  fixedCounter = 0;
  watchingShot = false;
  judgePending = false;
  opponentCalledPocket = 0;
  turnGivenNotStruck = false;
  match_events::clear();
  if (ShotPowerIndicator && ShotPowerIndicator->anim) ShotPowerIndicator->anim->play("ShotPowerAnimation");
  if (gameControllerScript) gameControllerScript->resetTimers(2, true);
}
