#include "match/game_controller_script.h"

#include <algorithm>
#include <cmath>

#include "economy/game_config.h"
#include "match/bot_info.h"
#include "match/cue_controller.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "online/match_events.h"
#include "match/lock_z_position.h"
#include "match/logic_controller.h"
#include "match/shot_power_script.h"
#include "match/spin_controller.h"
#include "match/static_strings.h"
#include "runtime/audio/audio_source.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/time.h"
#include "runtime/tween/animator.h"
#include "ui/delay_time_manager.h"

namespace {

bool groupCleared(bool solids) {
  GameManager& gm = GameManager::Instance();
  return solids ? gm.solidPoted > 6 : gm.stripedPoted >= 7;
}

}  // namespace

void GameControllerScript::start() {
  GameManager& gm = GameManager::Instance();
  if (audioSources.empty()) audioSources = gameObject().getComponents<rt::AudioSource>();
  if (!audioSources.empty() && audioSources[0]) audioSources[0]->setVolume(0.7f);
  if (shotPowerObject && !shotPowerScript) shotPowerScript = shotPowerObject->getComponent<ShotPowerScript>();
  if (cueController && !cueControllerScript) cueControllerScript = cueController->getComponent<CueController>();
  playerTime = gm.playerTime;
  if (!imageClock1) {
    if (rt::GameObject* o = rt::GameObject::find("AvatarClock1")) imageClock1 = o->getComponent<rt::Image>();
  }
  if (!imageClock2) {
    if (rt::GameObject* o = rt::GameObject::find("AvatarClock2")) imageClock2 = o->getComponent<rt::Image>();
  }

  const auto& bots = BotInfo::NameAndSex();
  auto botAt = [&](int i) -> const BotEntry* {
    return i >= 0 && static_cast<std::size_t>(i) < bots.size() ? &bots[static_cast<std::size_t>(i)] : nullptr;
  };
  const BotEntry* bot1 = botAt(StaticStrings::offlineModePlayer1Index);
  const BotEntry* bot2 = botAt(StaticStrings::offlineModePlayer2Index);
  if (_avatarPlayer1 && bot1) _avatarPlayer1->sprite = _avatarSprite[static_cast<std::size_t>(bot1->sex)];
  if (_avatarPlayer2 && bot2) _avatarPlayer2->sprite = _avatarSprite[static_cast<std::size_t>(bot2->sex)];
  if (bot2) StaticStrings::offlineModePlayer2Name = bot2->name;

  if (!messageBubble) messageBubble = rt::GameObject::find("MessageBubble");
  if (!messageBubbleText) {
    if (rt::GameObject* o = rt::GameObject::find("BubbleText")) messageBubbleText = o->getComponent<rt::Text>();
  }

  if (gm.offlineMode) {
    if (_avatarPlayer1 && !gm.avatarMy.empty()) _avatarPlayer1->sprite = gm.avatarMy;
    if (_namePlayer1) _namePlayer1->setText(StaticStrings::offlineModePlayer1Name);
    if (_namePlayer2) _namePlayer2->setText(StaticStrings::offlineModePlayer2Name);
    gm.setNameOpponent(StaticStrings::offlineModePlayer2Name);
  } else {
    if (_namePlayer1) _namePlayer1->setText(gm.nameMy());
    if (_avatarPlayer1 && !gm.avatarMy.empty()) _avatarPlayer1->sprite = gm.avatarMy;
    if (_namePlayer2) _namePlayer2->setText(gm.nameOpponent());
  }
  if (_avatarPlayer2 && !gm.avatarOpponent.empty()) _avatarPlayer2->sprite = gm.avatarOpponent;

  if (gm.roomOwner) {
    showMessage(StaticStrings::youAreBreaking, MessageKind::Turn);
  } else {
    showMessage(gm.nameOpponent() + " " + StaticStrings::opponentIsBreaking, MessageKind::Turn);
    currentImage = 2;
  }
  _ClockShow(currentImage);
}

// ---------------------------------------------------------------- clocks

float GameControllerScript::clockLength() const {
  GameManager& gm = GameManager::Instance();
  if (gm.offlineMode) return 60 + 2 * static_cast<float>(gm.cueTimeUsing);
  return gm.playerTime;
}

float GameControllerScript::clockFill(int clock) const { return fill_[static_cast<std::size_t>(clock == 2 ? 1 : 0)]; }

void GameControllerScript::setClockFill(int clock, float fill) {
  fill_[static_cast<std::size_t>(clock == 2 ? 1 : 0)] = fill;
  rt::Image* image = clock == 2 ? imageClock2 : imageClock1;
  if (image) image->fillAmount = fill;
}

void GameControllerScript::update() {
  showDueMessage();
  if (!GameManager::Instance().stopTimer) updateClock();
}

void GameControllerScript::updateClock() {
  GameManager& gm = GameManager::Instance();
  if (imageClock1) imageClock1->setEnabled(currentImage == 1);
  if (imageClock2) imageClock2->setEnabled(currentImage == 2);
  gm.setPlayerTurn(currentImage == 1 ? Player::_1 : Player::_2);
  playerTime = clockLength();
  float fill = std::clamp(clockFill(currentImage) - rt::Time::deltaTime() / playerTime, 0.0f, 1.0f);
  setClockFill(currentImage, fill);
  bool warn = currentImage == 1 || gm.offlineMode;
  if (warn && fill < kWarningFill && !timeSoundsStarted) {
    timeSoundsStarted = true;
    if (!audioSources.empty() && audioSources[0]) audioSources[0]->play();
  }
  if (fill == 0) {
    if (currentImage == 1) {
      clockOneRanOut();
    } else {
      clockTwoRanOut();
    }
  }
}

void GameControllerScript::clockOneRanOut() {
  GameManager& gm = GameManager::Instance();
  CueController* cue = cueControllerScript;
  if (cue) cue->showBallHand(false, false);
  stopSound();
  gm.stopTimer = true;
  if (shotPowerScript) shotPowerScript->resetCue();
  if (gm.offlineMode) {
    if (cue) cue->timeOutOffline("You " + StaticStrings::runOutOfTime);
  } else {
    rt::Vec3 c = cue && cue->cue ? cue->cue->transform().position() : rt::Vec3{};
    match_events::raise(NameEventRaise::SendCuePosition, proto::Vec3{c.x, c.y, c.z});
    gm.faultMessage = StaticStrings::runOutOfTime;
    match_events::raise(NameEventRaise::FaultEvent, gm.faultMessage);
  }
  if (shotPowerScript) {
    shotPowerScript->deactivateDone = true;
    shotPowerScript->invoke(&ShotPowerScript::deactivate, 0.5f);
  }
  if (cue && cue->_spinController) cue->_spinController->hideController();
  if (cue && cue->whiteBallLimits) cue->whiteBallLimits->setActive(false);
  // online the hand-over comes first: it clears the bubble, which would take
  // the message away in the frame it appears
  if (!gm.offlineMode) {
    if (cue) cue->setOpponentTurn();
    showMessage("You " + StaticStrings::runOutOfTime);
    if (cue && cue->onOwnTimeOut) cue->onOwnTimeOut();
  }
}

void GameControllerScript::clockTwoRanOut() {
  GameManager& gm = GameManager::Instance();
  gm.stopTimer = true;
  if (gm.offlineMode) {
    if (cueControllerScript) {
      // the other seat's own name, as its fouls have (the computer did not run out of "your" time)
      cueControllerScript->timeOutOffline(StaticStrings::offlineModePlayer2Name + " " + StaticStrings::runOutOfTime);
    }
  } else {
    showMessage(gm.nameOpponent() + " " + StaticStrings::runOutOfTime);
  }
}

void GameControllerScript::stopSound() {
  if (!audioSources.empty() && audioSources[0]) audioSources[0]->stop();
}

void GameControllerScript::_ClockShow(int currentTimer) {
  if (imageClock1) imageClock1->setEnabled(currentTimer == 1);
  if (imageClock2) imageClock2->setEnabled(currentTimer == 2);
}

void GameControllerScript::resetTimers(int currentTimer, bool showMessageBool) {
  GameManager& gm = GameManager::Instance();
  CueController* cue = cueControllerScript;
  if (cue) cue->_counterFixPositionMulti = 0;
  // the eight that went down on the break comes back now (online the watching
  // device heard the break was over before this turn began)
  if (cue) cue->getNewBlackBallPosition();
  if (!gm.IsFirstCueDone()) gm.setIsFirstCueDone(true);
  stopSound();
  timeSoundsStarted = false;
  setClockFill(1, 1);
  setClockFill(2, 1);
  _ClockShow(currentTimer);
  DelayTimeManager::ResetTime(GameConfig::KEY_PLAYER::KEY_BILL_CAN_USE_SHOT_POWER);
  UpdateCircleHighlightBall(gm.ownSolids());
  if (gm.offlineMode && cue) {
    if (gm.offlinePlayerTurn == 1) {
      if (shotPowerScript) shotPowerScript->setTouchArea(true);
      cue->changeCueImage(gm.cueIndex, gm.cuePower, gm.cueAim, gm.cueTime);
    } else {
      cue->changeCueImage(gm.opponentCueIndex, gm.opponentCueForce, gm.opponentCueAim, gm.opponentCueTime);
      if (gm.GameMode() == GameMode::_8Ball && shotPowerScript) shotPowerScript->setTouchArea(false);
    }
    if (currentTimer == 2) gm.setToTurnAI(true);
  }
  gm.setIsCanWin(LogicController::CanShotBlackBall(gm.ownSolids(), gm.balls));
  gm.eightDownAtTurnStart = gm.IsFirstCueDone() && !LogicController::inPlay(gm.balls[8]);
  currentImage = currentTimer;
  if (showMessageBool) {
    if (gm.offlineMode && currentTimer == 2) {
      bool p2Solids = !gm.offlinePlayer1OwnSolid;
      if (!(gm.playersHaveTypes && groupCleared(p2Solids))) {
        showMessage(StaticStrings::offlineModePlayer2Name + "'s turn", MessageKind::Turn);
      }
    } else if (gm.offlineMode) {
      bool p1Solids = gm.offlinePlayer1OwnSolid;
      if (!(gm.playersHaveTypes && groupCleared(p1Solids))) {
        showMessage(StaticStrings::offlineModePlayer1Name + "'s turn", MessageKind::Turn);
      }
    } else if (currentTimer == 1) {
      if (!(gm.playersHaveTypes && groupCleared(gm.ownSolids()))) showMessage("It's your turn", MessageKind::Turn);
    }
  }
  if (gm.offlineMode && currentTimer == 1) gm.setToTurnAI(false);
  gm.stopTimer = false;
}

// ---------------------------------------------------------------- rings

void GameControllerScript::HideCircleHighlightBall() {
  for (rt::GameObject* ring : DataGameManager::Instance().CircleHighlighBall()) {
    if (ring) ring->setActive(false);
  }
}

void GameControllerScript::UpdateCircleHighlightBall(bool solid) {
  HideCircleHighlightBall();
  GameManager& gm = GameManager::Instance();
  CueController* cue = cueControllerScript;
  if (!gm.offlineMode && cue && !cue->isServer) return;
  if (!gm.playersHaveTypes) return;
  if (gm.offlineMode && gm.GameMode() == GameMode::_8Ball && gm.offlinePlayerTurn == 2) return;
  auto& rings = DataGameManager::Instance().CircleHighlighBall();
  int from = solid ? 1 : 9;
  bool anyLeft = false;
  for (int k = from; k < from + 7; ++k) {
    if (LogicController::inPlay(gm.balls[static_cast<std::size_t>(k)])) {
      anyLeft = true;
      if (rt::GameObject* ring = rings[static_cast<std::size_t>(k - 1)]) ring->setActive(true);
    }
  }
  if (!anyLeft && LogicController::inPlay(gm.balls[8])) {
    if (rt::GameObject* ring = rings[7]) ring->setActive(true);
  }
}
