#include "match/game_manager.h"

#include <memory>

#include "match/data_game_manager.h"
#include "match/static_strings.h"

namespace {
std::unique_ptr<GameManager>& slot() {
  static std::unique_ptr<GameManager> instance;
  return instance;
}
}  // namespace

GameManager& GameManager::Instance() {
  auto& s = slot();
  if (!s) s.reset(new GameManager());
  return *s;
}

void GameManager::ResetInstance() { slot().reset(); }

bool GameManager::iWon() {
  // a written result stays as written, whatever still rolls or drops
  if (_resultWritten) return _iWon;
  if (_wasFault) {
    setIWon(false);
    return _iWon;
  }
  if (offlineMode && !_isCanWin && _iWon) {
    _iWon = false;
    _iLost = true;
  }
  return _iWon;
}

void GameManager::setIWon(bool v) {
  if (_resultWritten) return;
  if (_wasFault) {
    // a win recorded before a foul of the same shot becomes a loss
    if (_iWon) _iLost = true;
    _iWon = false;
    return;
  }
  if (offlineMode && !_isCanWin && _iWon) {
    _iWon = false;
    _iLost = true;
    return;
  }
  _iWon = v;
}

bool GameManager::iLost() {
  if (_resultWritten) return _iLost;
  if (_wasFault && _iWon && _iLost) _iWon = false;
  return _iLost;
}

void GameManager::setILost(bool v) {
  if (_resultWritten) return;
  if (!callPocketBlack) {
    if (_isCanWin) {
      v = false;
    } else if (_wasFault && _iWon) {
      _iWon = false;
      v = true;
    }
  }
  _iLost = v;
}

bool GameManager::ToTurnAI() {
  if (_gameMode != ::GameMode::_8Ball) {
    _toTurnAI = false;
    return false;
  }
  return _toTurnAI;
}

std::string GameManager::GetNameCurrentTurn() const {
  return offlinePlayerTurn == 1 ? std::string("You") : StaticStrings::offlineModePlayer2Name;
}

std::string GameManager::nameMy() const { return profile_ ? profile_->name() : std::string(); }
void GameManager::setNameMy(const std::string& name) {
  if (profile_) profile_->setName(name);
}
std::string GameManager::ownedCues() const { return profile_ ? profile_->ownedCues() : std::string(); }
void GameManager::setOwnedCues(const std::string& cues) {
  if (profile_) profile_->setOwnedCues(cues);
}
std::int32_t GameManager::coinsCount() const { return profile_ ? profile_->gold() : 0; }
void GameManager::setCoinsCount(std::int32_t gold) {
  if (profile_) profile_->setGold(gold);
}

void GameManager::resetAllData() {
  readyToAnimateCoins = false;
  opponentStartSeen = false;
  opponentStakeTaken = false;
  opponentDisconnected = false;
  offlineMode = false;
  opponentActive = true;
  offlinePlayerTurn = 1;
  offlinePlayer1OwnSolid = true;
  solidPoted = 0;
  stripedPoted = 0;
  messageTime = 0;
  stopTimer = false;
  _ownSolids = false;
  playersHaveTypes = false;
  firstBallTouched = false;
  _wasFault = false;
  _validPot = false;
  validPotsCount = 0;
  faultMessage.clear();
  _hasCueInHand = false;
  ballsStriked = false;
  ballTouchBeforeStrike = {};
  _toTurnAI = false;
  IsFirstCue = false;
  _isFirstCueDone = false;
  _isHaveFistBallInPot = false;
  _ballInPotFirst = 0;
  _playerTurn = Player::_1;
  _isCanWin = false;
  eightDownAtTurnStart = false;
  _getNewWhiteBallPosition = false;
  _player1Won = true;
  DataGameManager::Instance().Reset();
  ballTouchedBand = 0;
  receivedInitPositions = false;
}
