#pragma once
// The winner scene: both players with their names, pictures and gold, the
// prize counted down into the winner's gold, the local player's winnings
// paid, the extra reward offered for a video, and the way back to the menu.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/notification.h"
#include "online/bi_raise_event_manager.h"
#include "economy/name_cue.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class AudioSource;
class GameObject;
class Image;
class Text;
}  // namespace rt
class MoreInfoPopup;
class NoticeWinnerPopup;

class WinnerControllerScript : public rt::Behaviour, public EventChannelOwner {
 public:
  static constexpr int kCountSteps = 70;
  static constexpr float kCountStepSeconds = 0.01f;
  static constexpr float kFrameStepSeconds = 0.05f;
  static constexpr float kFrameStepDegrees = 0.5f;
  static constexpr float kBackKeySeconds = 0.2f;
  /// The computer's gold is this many stakes (drawn in [3, 19)).
  static constexpr int kBotGoldStakesMin = 3;
  static constexpr int kBotGoldStakesMax = 19;
  static constexpr std::uint64_t kGiftGoldAtMost = 199;

  rt::GameObject* myObject = nullptr;
  rt::GameObject* opponentObject = nullptr;
  rt::GameObject* shareButton = nullptr;
  /// The copy in the game scene only gives the match its quick chat.
  bool isGameScene = false;
  rt::Image* myImage = nullptr;
  rt::Image* oppoImage = nullptr;
  rt::Text* myName = nullptr;
  rt::Text* oppoText = nullptr;
  rt::GameObject* myMessageBubble = nullptr;
  rt::GameObject* oppoMessageBubble = nullptr;
  rt::GameObject* rematchButton = nullptr;
  bool rematchRequest = false;
  bool sentRematch = false;
  rt::Text* prizeText = nullptr;
  /// 0: the win sound, 1: the lose sound.
  std::vector<rt::AudioSource*> audioSources;
  rt::Text* reardShareText = nullptr;
  bool messageDialogVisible = false;
  bool opponentExitRoom = false;
  rt::Text* _myGoldText = nullptr;
  rt::Text* _oppoGoldText = nullptr;
  rt::GameObject* _myGoldFrame = nullptr;
  rt::GameObject* _oppoGoldFrame = nullptr;
  rt::GameObject* _moreRewardButton = nullptr;
  rt::GameObject* _moreRewardInfoButton = nullptr;
  rt::GameObject* _BGChatButton = nullptr;
  rt::GameObject* _bonusObject = nullptr;
  rt::GameObject* _oppoBonusObject = nullptr;
  rt::Text* _goldBonusText = nullptr;
  rt::Text* _oppoGoldBonusText = nullptr;
  /// The opponent's gold as shown.
  std::uint64_t _GoldOfBot = 0;
  NoticeWinnerPopup* _NoticeWinnerPopup = nullptr;
  MoreInfoPopup* _MoreInfoPopup = nullptr;
  std::uint64_t goldReward = 0;
  std::uint64_t gemReward = 1;
  std::vector<NameCue> cueC, cueB, cueA, cueS;
  RankCue rank = RankCue::C;
  NameCue nameCueReward = NameCue::Wooden;
  bool canLeaveByEscape = false;
  /// The quick chat's phrase dialog, the button that opens it, and the
  /// bubbles' texts.
  rt::GameObject* ChatMessagesObject = nullptr;
  rt::GameObject* chatOpenButton = nullptr;
  /// Where the phrase buttons go, and the button each phrase is made from
  /// (a Button with a "Label" text).
  rt::GameObject* ChatMessagesList = nullptr;
  rt::TemplateRef ChatMessageButtonPrefab;
  rt::Text* myMessageBubbleText = nullptr;
  rt::Text* oppoMessageBubbleText = nullptr;
  /// How long the joiner of a rematch waits for the breaker's rack.
  static constexpr float kRematchRackSeconds = 10.0f;
  /// The computer opponent's picture when the match set none, by the
  /// opponent name table's sex (0 male, 1 female).
  std::array<rt::AssetRef, 2> _defaultAvatars;

  const char* typeName() const override { return "WinnerControllerScript"; }

  /// Shows the extra reward's popup.
  void MoreReward();
  /// The extra-reward video's result.
  void RewardAfterVideoAds(bool value);
  /// Back to the menu.
  void loadMenuScene();
  void share() {}
  // ---- online: quick chat and rematch (winner_online_social.cpp) ----
  void RegisterEvent() override;
  /// Sends the quick chat phrase (code 28) and shows it in the own bubble.
  void SendMessageEvent(std::string text);
  void sendMessageButton();
  void HideMessageDialog();
  /// The rematch button: asks, or accepts the opponent's request.
  void sendRematchRequest();
  void hideMyMessageBubble();
  void hideOppoMessageBubble();
  /// The phrases of the quick chat: the basic ones, then those of every
  /// chat pack the player owns, in the packs' order.
  static std::vector<std::string> QuickChatPhrases(const std::string& ownedChats);
  /// Seconds the game scene shows a bubble (the winner scene keeps it).
  static constexpr float kOwnBubbleSeconds = 7.0f;
  static constexpr float kOppoBubbleSeconds = 6.0f;
  /// The bonus of a stake: cueBonus percent of half the stake, truncated.
  static std::uint64_t OfflineBonus(std::uint64_t payout, int cueBonus);
  /// The online prize of a stake: the pot of both stakes, or the winner's own
  /// stake back when the opponent's was never taken.
  static std::uint64_t OnlinePrize(std::uint64_t payout, bool opponentStakeTaken);
  /// The online bonus: cueBonus percent of the stake (none without a second stake).
  static std::uint64_t OnlineBonus(std::uint64_t payout, int cueBonus, bool opponentStakeTaken);

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void start() override;
  void update() override;

 private:
  void _initMoreReward();
  void _StartOffline();
  void _StartOnline();
  void removeEvents();
  /// One button per phrase under ChatMessagesList, and the chat button shown.
  void buildQuickChat();
  void OnEventChatEventSync(const std::string& text);
  void OnEventExitRoom();
  void OnEventRematchEvent();
  void opponentGone();
  /// Both asked: the table again, in the same room and at the same stake.
  void startRematch();
  rt::Routine _rematchWhenRackArrives();
  Subscription<> opponentLeftSub_;
  rt::Routine _EffectGold(rt::Text* text, std::uint64_t goldNow, std::uint64_t goldLater, float timeWait);
  rt::Routine _goldFrameRotate();
  void playOn(rt::GameObject* panel);
  void playSound(std::size_t index);

  Subscription<bool> videoSub_;
};
