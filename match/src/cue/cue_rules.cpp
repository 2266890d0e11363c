// Judging a finished shot: the result, the break, the no-contact and
// no-cushion fouls, the groups, and calling a pocket.

#include "match/cue_controller.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "match/logic_controller.h"
#include "match/poted_balls_gui_controller.h"
#include "match/static_strings.h"
#include "match/you_win_message.h"
#include "online/match_events.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/render/sprite_renderer.h"
#include "runtime/tween/animator.h"

void CueController::showResultBanner(bool otherPicture) {
  if (!youWonMessage) return;
  youWonMessage->setActive(true);
  auto* banner = youWonMessage->getComponent<YouWinMessageChangeSprite>();
  if (banner && otherPicture) banner->changeSprite();
  if (auto* a = youWonMessage->getComponent<rt::Animator>()) a->play("YouWinMessageAnimation");
}

void CueController::checkShot() {
  GameManager& gm = GameManager::Instance();
  bool eightOnTable = LogicController::inPlay(gm.balls[8]);
  bool cueBallOnTable = gm.balls[0] && gm.balls[0]->activeSelf() && LogicController::inPlay(gm.balls[0]);

  if (!gm.iWon() && !gm.iLost() && !eightOnTable && gm.IsFirstCueDone()) {
    if (gm.eightDownAtTurnStart) {
      // The eight went down in an earlier shot that was only an ordinary
      // foul; this shot ends the match. The rules of iWon and iLost would
      // drop a win written after a foul and a loss of a shooter allowed the
      // eight, and the match would go on with no eight to play: only a
      // foul-free shot by a shooter allowed the eight, with the cue ball on
      // the table, wins; every other shot loses.
      bool won = cueBallOnTable && gm.IsCanWin() && !gm.wasFault();
      if (!won) gm.setWasFault(true);
      gm.settleOutcome(won);
    } else if (cueBallOnTable) {
      gm.setIWon(true);
      gm.setILost(false);
      if (!gm.IsCanWin()) gm.setWasFault(true);
    } else {
      gm.setIWon(false);
      gm.setILost(true);
      gm.setWasFault(true);
    }
  }

  if (gm.iWon()) {
    // one outcome from here on: the flags may hold a loss of an earlier
    // judging too, and the winner scene pays by them
    if (gm.offlineMode) gm.markResultWritten();
    else gm.writeResult(true);
    HideAllControllers();
    playSceneSound(static_cast<int>(AudioName::Impact));
    bool other = false;
    if (gm.offlineMode) {
      if (gm.PlayerTurn() == Player::_2) {
        playSceneSound(static_cast<int>(AudioName::Lose));
        gm.PlayerWon = Player::_2;
        other = true;
      } else {
        playSceneSound(static_cast<int>(AudioName::Win));
        gm.PlayerWon = Player::_1;
      }
    }
    showResultBanner(other);
    if (!gm.offlineMode) match_events::raise(NameEventRaise::OpponentWon);
    if (!gm.offlineMode && onShotJudged) onShotJudged();
    return;
  }
  if (gm.iLost()) {
    if (gm.offlineMode) gm.markResultWritten();
    else gm.writeResult(false);
    HideAllControllers();
    playSceneSound(static_cast<int>(AudioName::Impact));
    bool other = !gm.offlineMode;
    if (gm.offlineMode) {
      if (gm.PlayerTurn() == Player::_2) {
        playSceneSound(static_cast<int>(AudioName::Win));
        gm.PlayerWon = Player::_1;
      } else {
        playSceneSound(static_cast<int>(AudioName::Lose));
        gm.PlayerWon = Player::_2;
        other = true;
      }
    }
    showResultBanner(other);
    if (!gm.offlineMode) match_events::raise(NameEventRaise::OpponentPoted8BallFault);
    if (!gm.offlineMode && onShotJudged) onShotJudged();
    return;
  }

  if (gm.ballsStriked || gm.validPot() || gm.ballTouchBeforeStrike.size() > 3) {
    if (gm.ballsStriked) checkBallsTypes(gm.wasFault(), true, false);
    gm.ballsStriked = true;
    if (!gm.offlineMode) match_events::raise(NameEventRaise::BallStrikedCorrectly, std::int32_t{1});
    if (!gm.firstBallTouched) {
      gm.setWasFault(true);
      if (gm.faultMessage.empty()) gm.faultMessage = StaticStrings::faultCueBallDidntStrike;
    } else if (gm.ballTouchedBand == 0) {
      gm.setWasFault(true);
      if (gm.faultMessage.empty()) gm.faultMessage = StaticStrings::invalidShotNoBandContact;
    }
    if (gm.wasFault() && gm.GetNewWhiteBallPosition()) {
      getNewWhiteBallPosition(true);
      gm.setGetNewWhiteBallPosition(false);
    }
  } else {
    gm.setWasFault(true);
    gm.faultMessage = StaticStrings::invalidStrike;
    if (gm.IsFirstCue) gm.ballsStriked = true;
    if (!gm.offlineMode) match_events::raise(NameEventRaise::BallStrikedCorrectly, std::int32_t{1});
    gm.ballTouchBeforeStrike.clear();
    getNewWhiteBallPosition(false);
    gm.setGetNewWhiteBallPosition(false);
  }
  opponentBallsStoped = true;
  if (gm.offlineMode) return;

  if (gm.wasFault()) {
    if (!gm.faultMessage.empty()) playSceneSound(static_cast<int>(AudioName::Foul));
    setOpponentTurn();
  } else if (isServer) {
    if (gm.validPot()) {
      startCoroutine(setMyTurn(false));
    } else {
      setOpponentTurn();
      rt::Vec3 c = cue ? cue->transform().position() : rt::Vec3{};
      match_events::raise(NameEventRaise::SendCuePosition, proto::Vec3{c.x, c.y, c.z});
    }
  }
  if (onShotJudged) onShotJudged();
}

void CueController::checkBallsTypes(bool fault, bool wasServer, bool setSolid) {
  GameManager& gm = GameManager::Instance();
  if (!fault && !gm.playersHaveTypes) {
    if (gm.noTypesPotedSolid && !gm.noTypesPotedStriped) {
      gm.playersHaveTypes = true;
      if (gm.offlineMode) {
        gm.offlinePlayer1OwnSolid = gm.offlinePlayerTurn == 1;
        gm.setOwnSolids(true);
        if (potedBallsGUI) potedBallsGUI->showPotedBalls(gm.offlinePlayer1OwnSolid);
      } else {
        if (potedBallsGUI) potedBallsGUI->showPotedBalls(wasServer ? true : setSolid);
        if (wasServer) match_events::raise(NameEventRaise::SyncTypeBall, false);
      }
    } else if (gm.noTypesPotedStriped && !gm.noTypesPotedSolid) {
      gm.playersHaveTypes = true;
      if (gm.offlineMode) {
        gm.offlinePlayer1OwnSolid = gm.offlinePlayerTurn == 2;
        gm.setOwnSolids(false);
        if (potedBallsGUI) potedBallsGUI->showPotedBalls(gm.offlinePlayer1OwnSolid);
      } else {
        if (potedBallsGUI) potedBallsGUI->showPotedBalls(wasServer ? false : setSolid);
        if (wasServer) match_events::raise(NameEventRaise::SyncTypeBall, true);
      }
    }
  }
  gm.noTypesPotedSolid = false;
  gm.noTypesPotedStriped = false;
}

void CueController::callPocket() {
  canShowControllers = false;
  if (gameControllerScript) {
    gameControllerScript->cancelInvoke();
    gameControllerScript->ShowMessageNoDelay(StaticStrings::callPocket);
  }
  for (rt::GameObject* button : callPocketsButtons) {
    if (!button) continue;
    button->setActive(true);
    if (auto* sprite = button->getComponent<rt::SpriteRenderer>()) sprite->setColor({1, 1, 1, 1});
    if (auto* a = button->getComponent<rt::Animator>()) a->play("CallPocketShowAnimation");
  }
  HideAllControllers();
}

void CueController::hidePocketButtons() {
  if (gameControllerScript) gameControllerScript->hideBubble();
  for (rt::GameObject* button : callPocketsButtons) {
    if (button) button->setActive(false);
  }
}

void CueController::hideCalledPockets() {
  for (rt::GameObject* marker : calledPockets) {
    if (marker) marker->setActive(false);
  }
}
