#pragma once
// The one record of match and session state that every scene and subsystem
// shares: mode, table, stake, turn, rule bookkeeping, outcome, the cue
// attributes of both sides, and references to live controllers.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "match/enums.h"
#include "runtime/asset_ref.h"
#include "runtime/math.h"

namespace rt {
class GameObject;
class AudioSource;
}  // namespace rt

class CueController;
class GameControllerScript;
class PlayFabManager;
class ControlAvatars;
class ConnectionLostController;
class AdsController;
class IAPController;
class FacebookManager;
class FacebookFriendsMenu;
class InitMenuScript;
class ChatClient;

/// The profile values GameManager forwards to; the profile registers itself
/// at start-up, so this record needs nothing above it.
class ProfileAccess {
 public:
  virtual ~ProfileAccess() = default;
  virtual std::string name() const = 0;
  virtual void setName(const std::string& name) = 0;
  virtual std::string ownedCues() const = 0;
  virtual void setOwnedCues(const std::string& cues) = 0;
  virtual std::int32_t gold() const = 0;
  virtual void setGold(std::int32_t gold) = 0;
};

class GameManager {
 public:
  /// The record, created with its defaults on first use.
  static GameManager& Instance();
  /// Throws the record away; the next Instance() is a fresh one (tests).
  static void ResetInstance();

  // ---- mode, table and stake ----
  bool offlineMode = false;
  int tableNumber = 0;
  int payoutCoins = 15000000;
  bool roomOwner = false;
  bool showTargetLines = false;
  bool callPocketBlack = false;
  bool callPocketAll = false;

  ::GameMode GameMode() const { return _gameMode; }
  void setGameMode(::GameMode m) { _gameMode = m; }
  ::RoomName RoomName() const { return _roomName; }
  void setRoomName(::RoomName r) { _roomName = r; }

  // ---- turn and rule state ----
  int offlinePlayerTurn = 1;
  bool offlinePlayer1OwnSolid = true;
  bool playersHaveTypes = false;
  bool stopTimer = false;
  bool IsFirstCue = false;
  bool ballsStriked = false;
  Player PlayerWon = Player::_1;
  bool calledPocket = false;
  int calledPocketID = 0;
  /// Taken at every turn start: the eight was already off the table after
  /// the break (an ordinary foul left it down), so this shot decides the match.
  bool eightDownAtTurnStart = false;

  Player PlayerTurn() const { return _playerTurn; }
  void setPlayerTurn(Player p) { _playerTurn = p; }
  bool ownSolids() const { return _ownSolids; }
  void setOwnSolids(bool v) { _ownSolids = v; }
  bool IsFirstCueDone() const { return _isFirstCueDone; }
  void setIsFirstCueDone(bool v) { _isFirstCueDone = v; }
  bool IsCanWin() const { return _isCanWin; }
  void setIsCanWin(bool v) { _isCanWin = v; }
  bool Player1Won() const { return _player1Won; }
  void setPlayer1Won(bool v) { _player1Won = v; }
  bool IsTurnCallPocket() const { return _isTurnCallPocket; }
  void setIsTurnCallPocket(bool v) { _isTurnCallPocket = v; }
  bool GetNewWhiteBallPosition() const { return _getNewWhiteBallPosition; }
  void setGetNewWhiteBallPosition(bool v) { _getNewWhiteBallPosition = v; }
  bool hasCueInHand() const { return _hasCueInHand; }
  void setHasCueInHand(bool v) { _hasCueInHand = v; }

  /// The outcome as seen from the shooter; reads and writes apply the rules
  /// that turn a win in a fouled shot into a loss.
  bool iWon();
  void setIWon(bool v);
  bool iLost();
  void setILost(bool v);

  /// The computer's turn is requested; never in practice.
  bool ToTurnAI();
  void setToTurnAI(bool v) { _toTurnAI = v; }

  /// "You" on player 1's turn, else player 2's (or the computer's) name.
  std::string GetNameCurrentTurn() const;

  // ---- shot bookkeeping ----
  bool firstBallTouched = false;
  int ballTouchedBand = 0;
  std::string faultMessage;
  int validPotsCount = 0;
  int solidPoted = 0;
  int stripedPoted = 0;
  bool noTypesPotedSolid = false;
  bool noTypesPotedStriped = false;
  std::vector<std::string> ballTouchBeforeStrike;
  float messageTime = 0;

  bool wasFault() const { return _wasFault; }
  void setWasFault(bool v) { _wasFault = v; }
  bool validPot() const { return _validPot; }
  void setValidPot(bool v) { _validPot = v; }
  int BallInPotFirst() const { return _ballInPotFirst; }
  void setBallInPotFirst(int v) { _ballInPotFirst = v; }
  bool IsHaveFirstBallInPot() const { return _isHaveFistBallInPot; }
  void setIsHaveFirstBallInPot(bool v) { _isHaveFistBallInPot = v; }

  // ---- cue attributes ----
  int cueIndex = 0, cuePower = 0, cueAim = 0, cueTime = 0, cueBonus = 0;
  int opponentCueIndex = 0, opponentCueForce = 0, opponentCueAim = 0, opponentCueTime = 0, opponentCueBonus = 0;
  int cuePowerUsing = 0, cueAimUsing = 0, cueTimeUsing = 0;

  // ---- opponent and online session ----
  const std::string& nameOpponent() const { return _nameOpponent; }
  void setNameOpponent(std::string n) { _nameOpponent = std::move(n); }
  rt::AssetRef avatarMy;
  rt::AssetRef avatarOpponent;
  std::string avatarMyUrl;
  std::string challengedFriendID;
  int coinsCountOpponent = 0;
  bool opponentActive = true;
  bool opponentDisconnected = false;
  bool playerDisconnected = false;
  bool receivedInitPositions = false;
  /// The room owner's rack (object balls 1-15); empty when none came.
  std::vector<rt::Vec3> initPositions;
  std::string ownedChats;
  std::vector<std::string> friendsIDForStatus;
  std::vector<std::vector<std::string>> friendsStatuses;
  bool inviteFriendActivated = false;
  bool readyToAnimateCoins = false;
  /// The opponent's start of this match came (its cue at the end of matching,
  /// or its rematch): an information message after it comes from its table.
  bool opponentStartSeen = false;
  /// The opponent's table is up and its stake taken (its information came
  /// after its start): only then does a win pay the opponent's stake too.
  bool opponentStakeTaken = false;
  bool Logged() const { return _logged; }
  void setLogged(bool v) { _logged = v; }

  // ---- pass-through to the profile ----
  std::string nameMy() const;
  void setNameMy(const std::string& name);
  std::string ownedCues() const;
  void setOwnedCues(const std::string& cues);
  std::int32_t coinsCount() const;
  void setCoinsCount(std::int32_t gold);
  /// The profile registers itself here at start-up (null to leave).
  void setProfileAccess(ProfileAccess* profile) { profile_ = profile; }

  float playerTime = 60;
  /// How the computer plays a seat it plays (index 0: seat 1, 1: seat 2):
  /// the standard computer, or the Pro level the player may choose. Kept
  /// across matches; the stake tables start every match with the standard one.
  std::array<ComputerLevel, 2> computerLevels{ComputerLevel::Standard, ComputerLevel::Standard};
  ComputerLevel computerLevel(int seat) const { return computerLevels[seat == 1 ? 0 : 1]; }
  // carried for the record; nothing reads them
  float linesLength = 5;
  float avatarMoveSpeed = 15;

  // ---- references to live controllers and scene objects ----
  CueController* cueController = nullptr;
  GameControllerScript* gameControllerScript = nullptr;
  PlayFabManager* playfabManager = nullptr;
  ::ControlAvatars* controlAvatars = nullptr;
  IAPController* IAPControl = nullptr;
  FacebookManager* facebookManager = nullptr;
  FacebookFriendsMenu* facebookFriendsMenu = nullptr;
  InitMenuScript* initMenuScript = nullptr;
  ConnectionLostController* ConnectionLost() const { return _connectionLost; }
  void setConnectionLost(ConnectionLostController* c) { _connectionLost = c; }
  ::AdsController* AdsController() const { return _adsController; }
  void setAdsController(::AdsController* a) { _adsController = a; }
  rt::GameObject* whiteBall = nullptr;
  std::array<rt::GameObject*, 16> balls{};
  rt::GameObject* ballHand = nullptr;
  rt::GameObject* extraCollisionWhiteBall() const { return _extraCollisionWhiteBall; }
  void setExtraCollisionWhiteBall(rt::GameObject* o) { _extraCollisionWhiteBall = o; }
  std::array<rt::AudioSource*, 6> audioSources{};
  rt::GameObject* tablesCanvas = nullptr;
  rt::GameObject* MatchPlayersCanvas = nullptr;
  rt::GameObject* matchPlayerObject = nullptr;
  rt::GameObject* backButtonMatchPlayers = nullptr;
  rt::GameObject* invitationDialog = nullptr;
  rt::GameObject* noticeDialog = nullptr;
  rt::GameObject* giftDialog = nullptr;
  rt::GameObject* coinsTextMenu = nullptr;
  rt::GameObject* coinsTextShop = nullptr;
  rt::GameObject* usingCueText = nullptr;
  rt::GameObject* usingCueImage = nullptr;
  ChatClient* chatClient = nullptr;
  rt::GameObject* friendButtonMenu = nullptr;
  rt::GameObject* smallMenu = nullptr;

  /// Back to a fresh match; mode, table, stake, cues, names, outcome and references stay.
  void resetAllData();
  /// Only lets the clock run again.
  void resetTurnVariables() { stopTimer = false; }

  // the outcome flags as stored, for code that must not trigger the rules
  bool rawWon() const { return _iWon; }
  bool rawLost() const { return _iLost; }
  void clearOutcome() {
    _iWon = false;
    _iLost = false;
    _resultWritten = false;
  }
  /// Decides the match for the shooter, past the rules of iWon and iLost
  /// (which may drop a result): for a shot that must end the match.
  void settleOutcome(bool won) {
    _iWon = won;
    _iLost = !won;
  }
  /// The match has its result: the deciding shot was judged, the other
  /// device's result was taken, or the opponent left. The outcome flags
  /// alone cannot tell: a ball that drops sets them while the shot rolls,
  /// before anything is decided.
  bool resultWritten() const { return _resultWritten; }
  /// Writes the result once; the flags say who won from then on.
  void writeResult(bool won) {
    settleOutcome(won);
    _resultWritten = true;
  }
  /// Marks the result as written with the flags as they stand (offline,
  /// where the flags name the shooter, not the local player).
  void markResultWritten() { _resultWritten = true; }

 private:
  GameManager() = default;

  ::GameMode _gameMode = ::GameMode::_8Ball;
  ::RoomName _roomName = ::RoomName::MaCao;
  Player _playerTurn = Player::_1;
  bool _ownSolids = false;
  bool _isFirstCueDone = false;
  bool _isCanWin = false;
  bool _iWon = false;
  bool _iLost = false;
  bool _resultWritten = false;
  bool _player1Won = true;
  bool _toTurnAI = false;
  bool _isTurnCallPocket = false;
  bool _getNewWhiteBallPosition = false;
  bool _hasCueInHand = false;
  bool _wasFault = false;
  bool _validPot = false;
  int _ballInPotFirst = -1;
  bool _isHaveFistBallInPot = false;
  std::string _nameOpponent;
  bool _logged = false;
  ConnectionLostController* _connectionLost = nullptr;
  ::AdsController* _adsController = nullptr;
  rt::GameObject* _extraCollisionWhiteBall = nullptr;
  ProfileAccess* profile_ = nullptr;
};
