#pragma once
// The matching screen of a quick match: a column of avatar pictures spins
// while the online session looks for an opponent at the player's stake,
// slows down and reveals the opponent (a person, or the computer under a
// person's name after 20 s), runs both stakes into the pot and starts the
// match. It also shows the opponent-away bubble and the notices.

#include <cstdint>
#include <string>
#include <vector>

#include "core/notification.h"
#include "match/static_strings.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class AudioSource;
class Image;
class Text;
}  // namespace rt

class ControlAvatars : public rt::Behaviour {
 public:
  /// Tiles of the spinning column.
  static constexpr int addAvatars = 9;
  static constexpr float kLeaveRoomSeconds = 18;
  static constexpr float kComputerSeatSeconds = 20;
  static constexpr float kLongWaitSeconds = 30;
  /// How long the "cannot play now" notice stands before the search goes on.
  static constexpr float kSearchAgainSeconds = 3;
  /// How long the start waits for the opponent's cue once the coins have run.
  static constexpr float kPeerStartSeconds = 20;
  /// While alone in a room it made, how often the screen looks for an older
  /// room at the same stake that two players searching at once should share.
  static constexpr float kMeetCheckSeconds = 2;

  const char* typeName() const override { return "ControlAvatars"; }

  // ---- scene settings ----
  std::vector<rt::AssetRef> sprites;
  std::vector<rt::GameObject*> avatars;
  rt::AssetRef noAvatarSprite;
  /// Column scroll speed per frame (canvas units) at the start.
  float speed = 60;
  rt::Text* opponentNameText = nullptr;
  rt::GameObject* cancelGameButton = nullptr;
  rt::GameObject* matchPlayersCanvas = nullptr;
  rt::GameObject* AvatarFrameMy = nullptr;
  rt::GameObject* AvatarFrameOpponent = nullptr;
  rt::GameObject* vsText = nullptr;
  rt::GameObject* centerCoins = nullptr;
  rt::GameObject* leftcoins = nullptr;
  rt::GameObject* rightCoins = nullptr;
  rt::Image* myCoinImage = nullptr;
  rt::Image* oppontentCoinImage = nullptr;
  rt::Text* myPayoutCoins = nullptr;
  rt::Text* oppontentPayoutCoins = nullptr;
  rt::Text* centerPayoutCoins = nullptr;
  float rightCoinsPos = 1600;
  float leftCoinsPos = -1600;
  float centerCoinsPos = -1000;
  float avatrLeftPos = -500;
  float avatarRightPos = 500;
  float vsTextpos = 0;
  /// 0: tile tick, 1: reveal, 2: coin run.
  std::vector<rt::AudioSource*> audioSources;
  rt::GameObject* cantPlayNowOppo = nullptr;
  rt::GameObject* longTimeMessage = nullptr;
  rt::GameObject* messageBubble = nullptr;
  rt::Text* messageBubbleText = nullptr;
  rt::Text* _noticeText = nullptr;
  /// The scene to load for the match.
  std::string gameScene = "Game";
  /// Seconds the app may stay in the background while matching and in the
  /// match before the room service drops its connection.
  float backgroundTimeout = StaticStrings::photonDisconnectTimeout;

  // ---- state ----
  float waitingOpponentTime = 45;
  bool opponentActive = true;
  bool playerRejected = false;
  bool _playOffline = false;
  bool changedAvatar = false;
  bool startedGame = false;
  float speed1 = 0;
  rt::GameObject* OpponentAvatar = nullptr;
  rt::GameObject* lastAvatar = nullptr;
  rt::AssetRef restoreSprite;

  bool foundPlayer() const { return _foundPlayer; }
  /// An opponent (person or computer) is chosen: the leave and computer calls are off.
  void setFoundPlayer(bool found);

  /// Raised when the screen closes without a match (cancel, refusal):
  /// the menu takes the back key again.
  static Notification<> OnMatchingClosed;

  /// The entry of the table buttons: the own name and picture, a fresh
  /// screen, then the search (no session: the computer comes at 20 s).
  void startQuickMatch();
  /// The entry of an accepted challenge: the same screen with no way back,
  /// meeting the friend in the challenge's own room.
  void startChallengeMatch(const std::string& room);
  /// The screen is up for a challenge (a refusal ends it instead of searching on).
  bool forChallenge() const { return challenge_; }
  void reset();
  void cancelMatching();
  void startGame();
  /// The opponent left, or cannot play: a notice, then the search goes on.
  void playerDisconnected();
  void hideLongTimeMessage();
  void showLongTimeMessage();
  void hideMessageBubble();
  /// The opponent went to the background while matching: the away bubble and its countdown.
  void opponentPaused();
  void opponentResumed();
  /// The screen is up (searching, revealing or starting).
  bool shown() const;
  /// The stake run has started (the reveal is done).
  bool coinsRunning() const;

 protected:
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;
  void onDestroy() override;

 private:
  void _LeftRoom();
  void _CountDownTimeOut();
  void cancelGameInvoke();
  void searchAgain();
  void meetCheck();
  void playPotAnimations();
  void reveal();
  void stepColumn();
  void setTileSprite(rt::GameObject* tile, const rt::AssetRef& sprite);
  rt::AssetRef tileSprite(rt::GameObject* tile) const;
  void playSound(std::size_t index);
  rt::Routine countDownCoins(int count);
  rt::Routine updateMessageBubbleText();
  rt::Routine waitForPeer();

  bool _foundPlayer = false;
  bool built_ = false;
  float tileHeight_ = 200;
  std::uint64_t roomListSub_ = 0;
  std::uint64_t challengeSub_ = 0;
  bool challenge_ = false;
  void openScreen();
  void closeScreen();
};

/// The player's own name and picture on the matching screen; the back key
/// cancels the search while the screen is up.
class SetMyData : public rt::Behaviour {
 public:
  const char* typeName() const override { return "SetMyData"; }
  rt::Text* nameText = nullptr;
  rt::Image* avatarImage = nullptr;
  ControlAvatars* controlAvatars = nullptr;
  void MatchPlayer();

 protected:
  void update() override;
};
