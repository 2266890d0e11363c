#pragma once
// The menu's sliding lobby: the main panel and the table panel slide in and
// out, the balances, name and avatar stay current, and the back key closes
// the top popup, leaves the table panel or asks to quit.

#include <cstdint>
#include <string>
#include <vector>

#include "core/notification.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "runtime/math.h"

namespace rt {
class GameObject;
class Image;
class Text;
}  // namespace rt
class NoticePopup;
class GiftPopup;
class ShopController;
class BISpin;
class NoticeExitMainMenuPopup;
class RulesGamePopup;

enum class LobbyName : int { Main = 0, _8Ball = 1, Shop = 2, LuckyWheel = 3 };

class MainMenuManager : public rt::Behaviour {
 public:
  static constexpr float kSlideSeconds = 1.0f;
  static constexpr float kSettleSeconds = 0.3f;
  static constexpr float kTableSpacing = 600.0f;
  static constexpr float kOvershoot = 100.0f;
  static constexpr float kBackKeySeconds = 0.6f;
  static constexpr std::uint64_t kVideoRewardGold = 2000;

  rt::Text* _goldHave = nullptr;
  rt::Text* _gemHave = nullptr;
  rt::Text* _name = nullptr;
  rt::Image* _avatarCurrent = nullptr;
  rt::GameObject* _buttonManager = nullptr;
  rt::GameObject* _8BallButton = nullptr;
  rt::GameObject* _shopManager = nullptr;
  rt::GameObject* _luckyWheel = nullptr;
  rt::GameObject* _backButtonIn8Ball = nullptr;
  std::vector<rt::GameObject*> _boardButton8Ball;
  rt::Vec3 _baseLocalPositionBoardIn8BallButton;
  NoticePopup* _NoticePopup = nullptr;
  GiftPopup* _GiftPopup = nullptr;
  NoticeExitMainMenuPopup* _NoticeExitMainMenuPopup = nullptr;
  RulesGamePopup* _RulesGamePopup = nullptr;
  ShopController* _ShopController = nullptr;
  BISpin* _BISpin = nullptr;
  LobbyName lobbyStay = LobbyName::Main;
  bool _isAnotherTabUsing = false;

  const char* typeName() const override { return "MainMenuManager"; }

  void ChangeLobby(int index);
  void UpdateGold(std::uint64_t gold);
  void UpdateGem(std::uint64_t gem);
  void UpdateName(const std::string& name);
  void UpdateAvatar(const rt::AssetRef& sprite);
  void SetAnotherTabUsing(bool value) { _isAnotherTabUsing = value; }
  /// The rules popup on rules page indexRule.
  void InfoButton(int indexRule);
  /// The rewarded video's result: watched to the end pays the video gold.
  void WatchVideoEnd(bool value);
  /// The menu's free-gold video: plays it, or says that none is available.
  void WatchVideoForGold();

 protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;

 private:
  rt::GameObject* panelOf(LobbyName lobby) const;
  static float offScreenX();

  Subscription<rt::AssetRef> avatarSub_;
  Subscription<std::string> nameSub_;
  // every producer of a balance change, gold then gems
  Subscription<std::uint64_t> goldSubs_[5];
  Subscription<std::uint64_t> gemSubs_[2];
  Subscription<bool> findingSub_, cuePopupSub_, videoSub_;
  Subscription<> matchingClosedSub_;
};
