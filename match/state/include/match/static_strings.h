#pragma once
// Every text the match shows, the quick-chat tables, the rules text, a few
// numbers and the service identifiers. Texts are the game's own and must not
// be reworded: the offline ones start with a space because the shooter's name
// goes in front.

#include <array>
#include <string>
#include <vector>

struct StaticStrings {
  // service identifiers (ours; the forms are the services')
  static const std::string PlayFabTitleID;
  static const std::string PhotonAppID;
  static const std::string PhotonChatID;
  static const std::string adMobAndroidID;
  static const std::string adMobiOSID;
  static const std::string facebookShareLinkAndroid;
  static const std::string facebookShareLinkAppStore;
  static const std::string facebookShareLinkTitle;
  static const std::string facebookInviteMessage;

  // numbers and switches
  static constexpr int initCoinsCount = 1000;
  static constexpr int rewardForVideoAd = 50;
  static constexpr int rewardCoinsForFriendInvite = 50;
  static constexpr int rewardCoinsForShareViaFacebook = 50;
  static constexpr bool showAdOnSelectTableScene = true;
  static constexpr bool showAdOnGameOverScene = false;
  static constexpr bool showAdOnStoreScene = false;
  static constexpr bool showAdOnFriendsScene = false;
  static constexpr bool showAdWhenLeaveGame = false;
  static constexpr bool hideCoinsTabInShop = false;
  static int offlineModePlayer1Index;
  static int offlineModePlayer2Index;
  static constexpr float photonDisconnectTimeout = 45.0f;

  // match messages
  static const std::string faultCueBallDidntStrike;
  static const std::string failedToHitStriped;
  static const std::string failedToHitSolid;
  static const std::string failedToHit8Ball;
  static const std::string potedCueBall;
  static const std::string invalidStrike;
  static const std::string invalidShotNoBandContact;
  static const std::string runOutOfTime;
  static const std::string waitingForOpponent;
  static const std::string failedToHitStripedOffline;
  static const std::string failedToHitSolidOffline;
  static const std::string failedToHit8BallOffline;
  static const std::string potedCueBallOffline;
  static const std::string youAreBreaking;
  static const std::string opponentIsBreaking;
  static const std::string IWantPlayAgain;
  static const std::string cantPlayRightNow;
  static const std::string callPocket;
  static const std::string opponentCalledPocket;
  // written by the menu (player 1) and at scene start (player 2)
  static std::string offlineModePlayer1Name;
  static std::string offlineModePlayer2Name;

  // economy and advertising messages
  static const std::string noEnoughGold;
  static const std::string noEnoughGem;
  static const std::string videoNotComplete;
  static const std::string noAdsAvailable;
  static const std::string rewardFreeGold;
  static const std::string rewardVideoText;
  static const std::string CONGRATULATIONS;
  static const std::string NOADSAVAILABLE;
  static const std::string SORRY;
  static const std::string thanksForWatchingYouReceived;
  static const std::string noAdsAvailableSorry;
  static const std::string youHadReceived;

  // quick chat
  static const std::vector<std::string> chatMessages;
  static const std::vector<std::string> chatNames;
  static const std::vector<int> chatPrices;
  static const std::vector<std::vector<std::string>> chatMessagesExtended;

  // rules text
  static const std::string standardDescribe;
};
