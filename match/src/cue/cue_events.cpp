// The room events of a match on the receiving device. The shooting device is
// the authority for its shot; what it sends is taken only when it fits the
// moment (a snapshot while its shot runs, a turn once that shot is judged, a
// result only once, ...), so an event out of turn or forged by the other
// side is logged and changes nothing.

#include <algorithm>

#include "match/cue_controller.h"
#include "match/dont_go_throught_things.h"
#include "match/game_controller_script.h"
#include "match/game_manager.h"
#include "match/lock_z_position.h"
#include "match/poted_balls_gui_controller.h"
#include "match/shot_power_script.h"
#include "match/spawn_balls_script.h"
#include "match/spin_controller.h"
#include "match/static_strings.h"
#include "online/match_events.h"
#include "online/online_services.h"
#include "online/playfab_manager.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/physics/rigidbody.h"
#include "runtime/tween/animator.h"

namespace {

using N = NameEventRaise;

// the codes of a match, in the order they are registered
constexpr N kMatchCodes[] = {N::SyncCueShot,
                             N::Undefine1,
                             N::Undefine2,
                             N::Undefine3,
                             N::SyncBallRunning,
                             N::SyncBallPositionWhenStop,
                             N::SyncRotateCue,
                             N::SyncCuePositionShot,
                             N::SendCuePosition,
                             N::ShowCueLine,
                             N::CueSpinSync,
                             N::OpponentTurnNoFault,
                             N::FaultEvent,
                             N::WhiteBallBeforeStrikeShowLimit,
                             N::OpponentMoveWhiteBall,
                             N::StopMoveWhiteBallBeforeStrike,
                             N::MoveWhiteBallAfterStrike,
                             N::BallStrikedCorrectly,
                             N::OpponentWon,
                             N::OpponentPoted8BallFault,
                             N::SyncTypeBall,
                             N::OpponentCallPocket,
                             N::AddFriendEvent,
                             N::DisconnectAndWaitGamePlay,
                             N::ReconnectGamePlay};

// How long a table waits for the opponent's table to come up before it takes
// the opponent as gone.
constexpr double kOpponentTableSeconds = 30;

rt::Vec3 vec(const proto::Vec3& v) { return {v.x, v.y, v.z}; }

// The content must hold a list of Vec3: std::get throws on any other alternative. The order is
// kept, since callers read the entries by position.
std::vector<rt::Vec3> vecs(const proto::Content& c) {
  std::vector<rt::Vec3> out;
  for (const proto::Vec3& v : std::get<std::vector<proto::Vec3>>(c)) out.push_back(vec(v));
  return out;
}

// Returns nothing, so callers write "return refuse(...), false;": the comma operator logs the
// reason and then yields false.
void refuse(N code, const char* why) { rt::log::warn("match: {} refused: {}", ToString(code), why); }

}  // namespace

// Goes by the written result and not by the outcome flags, which may already change while a shot
// is still rolling.
bool CueController::matchDecided() {
  GameManager& gm = GameManager::Instance();
  return gm.resultWritten();
}

// Every code shares one handler, which captures this controller by raw pointer. removeOnEventCall
// therefore has to run before the controller is gone, and onDestroy sees to that. The handler
// returns true even when handle turned the event down, so a refusal is visible only in the log.
void CueController::RegisterEvent() {
  BIRaiseEventManager* channel = BIRaiseEventManager::Instance();
  if (!channel) return;
  channel->_CueController = this;
  for (N code : kMatchCodes) {
    channel->RegisterEvent(code, [this](N c, const proto::Content& content, int) {
      if (std::find(std::begin(kMatchCodes), std::end(kMatchCodes), c) == std::end(kMatchCodes)) return true;
      handle(c, content);
      return true;
    });
  }
}

void CueController::removeOnEventCall() {
  BIRaiseEventManager* channel = BIRaiseEventManager::Instance();
  if (!channel) return;
  for (N code : kMatchCodes) channel->RemoveEvent(code);
  // The channel's pointer is cleared only while it still names this controller, so one registered
  // later by another scene stays in place.
  if (channel->_CueController == this) channel->_CueController = nullptr;
}

// Applies one room event and returns whether it was taken. Each case tests its conditions before
// it changes any state, so an event that is turned down leaves the table as it was. Nothing is
// taken in an offline match.
bool CueController::handle(N code, const proto::Content& content) {
  GameManager& gm = GameManager::Instance();
  if (gm.offlineMode) return false;
  bool watching = !isServer;
  switch (code) {
    case N::SyncCueShot: {
      if (!watching || matchDecided()) return false;
      auto v = vecs(content);
      multiFirstShotPower = v[0];
      multiFirstShotDirection = v[1];
      firstShotDone = false;
      multiplayerDataArray.clear();
      _counterFixPositionMulti = 0;
      // Opens the window in which snapshots are accepted; the final snapshot closes it. Until then
      // the events that pass on the turn, report a foul or move the cue ball are turned down.
      watchingShot = true;
      watchedPots.clear();
      if (gameControllerScript) gameControllerScript->HideCircleHighlightBall();
      return true;
    }
    case N::Undefine1:
    case N::Undefine2:
    case N::Undefine3:
    case N::AddFriendEvent:
      return true;
    case N::SyncBallRunning: {
      if (!watching || !watchingShot) return refuse(code, "no shot of the opponent runs"), false;
      auto snapshot = vecs(content);
      std::string why;
      // Checked before the snapshot is queued, so an implausible one changes neither the queue nor
      // the counter.
      if (!snapshotPlausible(snapshot, &why)) return refuse(code, why.c_str()), false;
      multiplayerDataArray.push_back(std::move(snapshot));
      _counterFixPositionMulti += 1;
      gm.stopTimer = true;
      // Playback starts only once 20 snapshots have arrived, which gives it a reserve against
      // uneven delivery. Snapshots 1 to 19 just fill the queue, the 20th sets the balls moving,
      // and later ones are appended. A shot that ends sooner never gets here; its final snapshot
      // places the balls directly.
      if (_counterFixPositionMulti == 20) {
        startMovement = true;
        opponentShotStart = true;
        canCount = true;
        ballsInMovement = true;
        raisedSixEvent = false;
        HideAllControllers();
      }
      return true;
    }
    case N::SyncBallPositionWhenStop: {
      if (!watching || !watchingShot) return refuse(code, "no shot of the opponent runs"), false;
      auto snapshot = vecs(content);
      std::string why;
      if (!snapshotPlausible(snapshot, &why)) return refuse(code, why.c_str()), false;
      // the shooter's final snapshot is the truth: the table takes it at once,
      // before the turn that follows is handled
      multiplayerDataArray.clear();
      applySnapshot(snapshot);
      for (std::size_t i = 0; i < gm.balls.size(); ++i) {
        auto* body = gm.balls[i] ? gm.balls[i]->getComponent<rt::Rigidbody>() : nullptr;
        auto* lock = gm.balls[i] ? gm.balls[i]->getComponent<LockZPosition>() : nullptr;
        // Balls in play are stopped and put to sleep, so that leftover motion from the replay
        // cannot carry them off the positions just applied. Balls out of play are left alone.
        if (body && lock && lock->ballActive) {
          body->setVelocity({});
          body->setAngularVelocity({});
          body->sleep();
        }
      }
      _counterFixPositionMulti = 0;
      startMovement = false;
      opponentShotStart = false;
      ballsInMovement = false;
      // Has to be cleared before the opponent's turn or foul event arrives, because those cases
      // refuse while a shot is still being watched.
      watchingShot = false;
      return true;
    }
    case N::SyncRotateCue: {
      if (!watching || !cue) return false;
      const auto& q = std::get<proto::Rotation>(content);
      // Numbers from the network need not form a unit quaternion, and a rotation has to be one, so
      // it is normalized first.
      cue->transform().setRotation(rt::Quat{q.x, q.y, q.z, q.w}.normalized());
      return true;
    }
    case N::SyncCuePositionShot:
      if (!watching || !cue) return false;
      cue->transform().setPosition(vec(std::get<proto::Vec3>(content)));
      return true;
    case N::SendCuePosition:
      // a second copy after the turn was taken finds this device shooting
      if (!watching) return false;
      if (watchingShot || matchDecided()) return refuse(code, "the turn is not the opponent's to give"), false;
      if (cue) cue->transform().setPosition(vec(std::get<proto::Vec3>(content)));
      gameObject().setActive(true);
      startCoroutine(setMyTurn(true));
      // Remembers that the turn has only just been handed over. FaultEvent needs this to accept a
      // time-out message that arrives when this device is already the shooter.
      turnGivenNotStruck = true;
      if (gameControllerScript) gameControllerScript->UpdateCircleHighlightBall(gm.ownSolids());
      if (onTurnReceived) onTurnReceived();
      return true;
    case N::ShowCueLine:
      // Here the shooting device is the receiver, so the test is the reverse of the neighbouring
      // cases. A shot must have been sent, and neither be finished nor already waiting for
      // judgement. The event only sets judgePending; judgeWhenAtRest does the judging once the
      // balls lie still.
      if (!isServer || !dataSent || opponentBallsStoped || judgePending) return false;
      judgePending = true;
      return true;
    case N::CueSpinSync:
      if (!watching) return false;
      if (_spinController) _spinController->changePositionOpponent(vec(std::get<proto::Vec3>(content)));
      return true;
    case N::OpponentTurnNoFault:
      if (!watching || watchingShot || matchDecided()) return refuse(code, "no judged shot of the opponent"), false;
      if (cue) cue->transform().setPosition(vec(std::get<proto::Vec3>(content)));
      setOpponentTurn();
      if (gameControllerScript) gameControllerScript->HideCircleHighlightBall();
      if (onTurnReceived) onTurnReceived();
      return true;
    case N::FaultEvent: {
      const auto& message = std::get<std::string>(content);
      // a shot's foul comes before the turn; a time-out's right after it
      bool timeOut = message == StaticStrings::runOutOfTime && turnGivenNotStruck;
      // A foul from a shot arrives while this device still watches, and passes on that ground. A
      // time-out arrives after SendCuePosition may have made this device the shooter, and passes
      // only through timeOut. The flag is cleared just below, so a repeated time-out is refused
      // once this device is shooting.
      if ((!watching && !timeOut) || watchingShot || matchDecided())
        return refuse(code, "no foul of the opponent to take"), false;
      turnGivenNotStruck = false;
      onFault(message);
      return true;
    }
    case N::WhiteBallBeforeStrikeShowLimit:
      if (!watching || watchingShot) return false;
      if (whiteBallLimits) whiteBallLimits->setActive(true);
      HideAllControllers();
      return true;
    case N::OpponentMoveWhiteBall: {
      if (!watching || watchingShot) return false;
      rt::Vec3 p = vec(std::get<proto::Vec3>(content));
      // the opponent's hand places the ball only where a hand may
      float maxX = gm.ballsStriked ? kHandMaxX : kHandMaxXBeforeBreak;
      if (p.x < kHandMinX || p.x > maxX || p.y < kHandMinY || p.y > kHandMaxY)
        return refuse(code, "the cue ball would be outside the area it may be placed in"), false;
      // The sent z is ignored and the ball keeps its own height. Body and transform are both set
      // so that they agree at once, and the guard is told that the jump was a placement and not a
      // movement.
      rt::Vec3 at{p.x, p.y, transform().position().z};
      if (myRigidbody) myRigidbody->setPosition(at);
      transform().setPosition(at);
      if (auto* guard = gameObject().getComponent<DontGoThroughtThings>()) guard->teleported();
      return true;
    }
    case N::StopMoveWhiteBallBeforeStrike:
      if (!watching) return false;
      if (whiteBallLimits) whiteBallLimits->setActive(false);
      ShowAllControllers();
      return true;
    case N::MoveWhiteBallAfterStrike:
      if (!watching || watchingShot) return false;
      HideAllControllers();
      return true;
    case N::BallStrikedCorrectly:
      if (!watching) return false;
      gm.setIsFirstCueDone(true);
      // Besides recording the break, this widens the area in which the cue ball may be placed and
      // changes how onFault treats a cue ball that struck nothing.
      gm.ballsStriked = true;
      return true;
    case N::OpponentWon:
      // onResult writes the result, so a second copy of this event, or a contradicting one, is
      // refused here.
      if (!watching || matchDecided()) return refuse(code, "the match has its result already"), false;
      onResult(false);
      return true;
    case N::OpponentPoted8BallFault:
      if (!watching || matchDecided()) return refuse(code, "the match has its result already"), false;
      // The opponent lost the match by its own foul on the eight, so the local player wins.
      onResult(true);
      return true;
    case N::SyncTypeBall:
      if (!watching || gm.playersHaveTypes) return false;
      checkBallsTypes(false, false, std::get<bool>(content));
      return true;
    case N::OpponentCallPocket: {
      if (!watching) return false;
      int pocket = std::get<std::int32_t>(content);
      // The event carries an index from zero while opponentCalledPocket counts from one: index 2
      // is stored as 3 and shows calledPockets[2]. The loop hides the other markers, and an index
      // outside the list hides them all.
      opponentCalledPocket = pocket + 1;
      showBubble(gm.nameOpponent() + " " + StaticStrings::opponentCalledPocket);
      for (std::size_t i = 0; i < calledPockets.size(); ++i)
        if (calledPockets[i]) calledPockets[i]->setActive(static_cast<int>(i) == pocket);
      return true;
    }
    // Taken by the shooter and the watcher alike, since either player may be the one who waits.
    // Only the shooter has a power meter to put away.
    case N::DisconnectAndWaitGamePlay:
      if (isServer && ShotPowerIndicator && ShotPowerIndicator->anim) ShotPowerIndicator->anim->play("ShotPowerAnimation");
      gm.opponentActive = false;
      gm.stopTimer = true;
      if (gameControllerScript) {
        gameControllerScript->waitingOpponentTime = StaticStrings::photonDisconnectTimeout;
        gameControllerScript->showMessage(StaticStrings::waitingForOpponent + " " +
                                          std::to_string(static_cast<int>(StaticStrings::photonDisconnectTimeout)));
      }
      return true;
    case N::ReconnectGamePlay:
      if (canShowControllers && isServer && !shotMyTurnDone && ShotPowerIndicator && ShotPowerIndicator->anim)
        ShotPowerIndicator->anim->play("MakeVisible");
      gm.opponentActive = true;
      // The timer starts again unless this device is shooting and its shot has been made. In that
      // case it must stay stopped, although the opponent is back.
      if (!(isServer && shotMyTurnDone)) gm.stopTimer = false;
      if (gameControllerScript) gameControllerScript->hideBubble();
      opponentResumed = true;
      return true;
    default:
      return false;
  }
}

// Gives this player ball in hand and chooses where the cue ball goes. An invalid strike, or a cue
// ball that struck nothing before the break, sends it to the head spot. After a time-out it stays
// where it lies. For other fouls it is placed only if a new position was asked for, starting from
// the table's centre.
void CueController::onFault(const std::string& message) {
  GameManager& gm = GameManager::Instance();
  showBallHand(true, true);
  gm.setHasCueInHand(true);
  if (message == StaticStrings::invalidStrike || (message == StaticStrings::faultCueBallDidntStrike && !gm.ballsStriked)) {
    getNewWhiteBallPosition(false);
    // the cue ball is placed: a pot of it in the replay must not place it again later
    gm.setGetNewWhiteBallPosition(false);
  } else if (message == StaticStrings::runOutOfTime) {
    moveBallHandToCueBall();
  } else if (gm.GetNewWhiteBallPosition()) {
    getNewWhiteBallPosition(true);
    gm.setGetNewWhiteBallPosition(false);
  }
  moveBallHandToCueBall();
  std::string shown = message;
  // The message was written for the player who fouled, so each "You" becomes the opponent's name.
  // The search resumes behind the inserted name; otherwise a name such as "Young" would be found
  // again and the loop would never end. The match is case-sensitive, so "you" stays.
  for (std::size_t at = shown.find("You"); at != std::string::npos; at = shown.find("You", at + gm.nameOpponent().size())) {
    shown.replace(at, 3, gm.nameOpponent());
  }
  // The listener gets the message as it was sent, since the version with the name put in no longer
  // equals the StaticStrings constants.
  if (onFoulReceived) onFoulReceived(message);
  showBubble(shown);
  gm.faultMessage.clear();
}

// Ends the match on the receiving side. Callers must have checked matchDecided first, because
// nothing here stops a second result.
void CueController::onResult(bool localWon) {
  GameManager& gm = GameManager::Instance();
  HideAllControllers();
  playSceneSound(static_cast<int>(AudioName::Impact));
  gm.writeResult(localWon);
  if (localWon) gm.setWasFault(false);
  gm.setPlayer1Won(localWon);
  // The banner's argument is true for a loss, hence the negation; opponentLeftRoom passes false
  // for a win.
  showResultBanner(!localWon);
  if (onResultReceived) onResultReceived(localWon);
}

// Awards the match to this player when the opponent is gone, whether it left or its table never
// came up. The result written below makes matchDecided true, so a second call ends at the check.
void CueController::opponentLeftRoom() {
  GameManager& gm = GameManager::Instance();
  if (gm.offlineMode) return;
  // A leave before the result wins, also while this device's own shot
  // rolls and a ball of it has set the outcome flags already (the other
  // table will never report that shot at rest). A leave after the result
  // wins nothing.
  if (matchDecided()) {
    rt::log::info("match: the opponent left after the result; nothing changes");
    return;
  }
  HideAllControllers();
  rt::log::info("Player disconnected. You won");
  // judgeWhenAtRest reads this flag and drops the judgement of a shot that is still rolling.
  gm.playerDisconnected = true;
  if (PlayFabManager* session = gm.playfabManager) session->leaveRoom();
  gm.writeResult(true);
  // a foul of the shot that was rolling counts no more
  gm.setWasFault(false);
  gm.setPlayer1Won(true);
  if (gameControllerScript) gameControllerScript->showMessage(gm.nameOpponent() + " disconnected from room");
  gm.stopTimer = true;
  showResultBanner(false);
  playSceneSound(3);
  if (onResultReceived) onResultReceived(true);
}

void CueController::onApplicationPause(bool paused) {
  GameManager& gm = GameManager::Instance();
  if (!gm.cueController) return;
  // sent in every match; outside a room it goes nowhere
  match_events::raise(paused ? N::DisconnectAndWaitGamePlay : N::ReconnectGamePlay, std::int32_t{1});
  // Flushed at once because the system may suspend the app before another frame could send the
  // message.
  if (net::RoomClient* room = OnlineServices::Instance().room()) room->flush();
}

// The wait for the opponent's table comes first, since it can end the match by time-out, and the
// judging behind it must already see that.
void CueController::onlineFrame() {
  if (GameManager::Instance().offlineMode) return;
  waitForOpponentTable();
  judgeWhenAtRest();
}

void CueController::judgeWhenAtRest() {
  if (!judgePending || !_SpawnBallsScript || !_SpawnBallsScript->allBallsAtRest()) return;
  // Cleared before anything else, so one request leads to at most one judgement, including when
  // the opponent has left and the shot is dropped.
  judgePending = false;
  // the opponent left while this shot rolled: the match is won already, and
  // a foul of this shot must not turn it into a loss (the outcome flags
  // themselves may change during a shot, so they cannot tell)
  if (GameManager::Instance().playerDisconnected) return;
  // the final snapshot goes before everything the judging raises, so the
  // other table is this one when it hears the turn
  match_events::raise(N::SyncBallPositionWhenStop, [&] {
    std::vector<proto::Vec3> out;
    for (const rt::Vec3& v : _SpawnBallsScript->snapshot()) out.push_back({v.x, v.y, v.z});
    return out;
  }());
  checkShot();
}

// Holds the timer until the opponent's stake is taken. A negative tableWaitSince_ means the wait
// has not begun, so the first call stores the time. If that was at 12 s, the opponent is taken as
// gone once the clock passes 42 s. The stake is checked before the limit, so one that arrives in
// the last frame still starts the match.
void CueController::waitForOpponentTable() {
  GameManager& gm = GameManager::Instance();
  if (!waitingForOpponentTable) return;
  double now = gameObject().engine().time().time;
  if (tableWaitSince_ < 0) tableWaitSince_ = now;
  if (gm.opponentStakeTaken) {
    waitingForOpponentTable = false;
    gm.stopTimer = false;
    rt::log::info("match: the opponent's table is up; the match begins");
    return;
  }
  // Set again every frame, because a ReconnectGamePlay during the wait may have started the timer.
  gm.stopTimer = true;
  if (now - tableWaitSince_ > kOpponentTableSeconds) {
    // Cleared before opponentLeftRoom is called, so the time-out fires only once.
    waitingForOpponentTable = false;
    rt::log::warn("match: the opponent's table never came up; it is taken as gone");
    opponentLeftRoom();
  }
}

// Sends the shooter's cue rotation to the other table, and only when it differs from the one last
// recorded, so a cue at rest causes no traffic.
void CueController::streamAiming() {
  GameManager& gm = GameManager::Instance();
  if (gm.offlineMode || !isServer || !cue) return;
  double now = gameObject().engine().time().time;
  rt::Quat q = cue->transform().rotation();
  if (!rotationSent_ || !(q == lastSentRotation_)) {
    rotationSent_ = true;
    // Recorded even when the send below is held back by moving balls or a pending shot. A rotation
    // made in that time is therefore not sent afterwards unless the cue turns again.
    lastSentRotation_ = q;
    if (!ballsInMovement && !shouldShot) match_events::raiseAiming(N::SyncRotateCue, proto::Rotation{q.x, q.y, q.z, q.w}, now);
  }
  match_events::tick(now);
}
