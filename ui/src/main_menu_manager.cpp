#include "ui/main_menu_manager.h"

#include "economy/ads_controller.h"
#include "economy/bi_spin.h"
#include "economy/daily_reward_popup.h"
#include "economy/data_manager.h"
#include "economy/iap_controller.h"
#include "economy/shop_controller.h"
#include "economy/shop_items.h"
#include "economy/shop_popup.h"
#include "economy/gold_format.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "online/control_avatars.h"
#include "runtime/game_object.h"
#include "runtime/input/input.h"
#include "runtime/log.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/screen.h"
#include "runtime/tween/tween.h"
#include "ui/audio_controller.h"
#include "ui/delay_time_manager.h"
#include "ui/gift_popup.h"
#include "ui/notice_popups.h"
#include "ui/popup_manager.h"
#include "ui/rules_game_popup.h"
#include "ui/selected_table_button.h"
#include "ui/setting_popup.h"

namespace {
constexpr const char* kEscapePress = "ESCAPE_PRESS";
}

float MainMenuManager::offScreenX() { return 4.0f * static_cast<float>(rt::Screen::width()) + 500.0f; }

rt::GameObject* MainMenuManager::panelOf(LobbyName lobby) const {
  switch (lobby) {
    case LobbyName::Main: return _buttonManager;
    case LobbyName::_8Ball: return _8BallButton;
    case LobbyName::Shop: return _shopManager;
    case LobbyName::LuckyWheel: return _luckyWheel;
  }
  return nullptr;
}

void MainMenuManager::awake() {
  PopupManager::Instance().Reset();
  if (_buttonManager) _buttonManager->transform().setLocalPosition({0, 0, 0});
  for (rt::GameObject* panel : {_8BallButton, _shopManager, _luckyWheel}) {
    if (!panel) continue;
    rt::Vec3 p = panel->transform().localPosition();
    panel->transform().setLocalPosition({offScreenX(), p.y, p.z});
  }
}

void MainMenuManager::onEnable() {
  avatarSub_.Join(SettingPopup::OnUpdateAvatar, [this](const rt::AssetRef& s) { UpdateAvatar(s); });
  nameSub_.Join(SettingPopup::OnUpdateName, [this](const std::string& n) { UpdateName(n); });
  GoldNotification* gold[] = {&GiftPopup::OnUpdateGold, &CueInShopController::OnUpdateGold, &DailyRewardPopup::OnUpdateGold,
                              &BISpin::OnUpdateGold, &IAPController::OnUpdateGold};
  for (std::size_t i = 0; i < std::size(gold); ++i) goldSubs_[i].Join(*gold[i], [this](std::uint64_t g) { UpdateGold(g); });
  GemNotification* gems[] = {&DailyRewardPopup::OnUpdateGem, &BISpin::OnUpdateGem};
  for (std::size_t i = 0; i < std::size(gems); ++i) gemSubs_[i].Join(*gems[i], [this](std::uint64_t g) { UpdateGem(g); });
  findingSub_.Join(SelectedTabluButtonClicked::OnUpdateFindingStatus, [this](bool v) { SetAnotherTabUsing(v); });
  cuePopupSub_.Join(ShopPopupInfoCueSpecific::OnUpdateShowingPopupStatus, [this](bool v) { SetAnotherTabUsing(v); });
  videoSub_.Join(AdsController::EventRewardComplete, [this](bool watched) { WatchVideoEnd(watched); });
  matchingClosedSub_.Join(ControlAvatars::OnMatchingClosed, [this] { SetAnotherTabUsing(false); });
}

void MainMenuManager::onDisable() {
  avatarSub_.Leave();
  nameSub_.Leave();
  for (auto& sub : goldSubs_) sub.Leave();
  for (auto& sub : gemSubs_) sub.Leave();
  findingSub_.Leave();
  cuePopupSub_.Leave();
  videoSub_.Leave();
  matchingClosedSub_.Leave();
}

void MainMenuManager::start() {
  if (!_boardButton8Ball.empty() && _boardButton8Ball.front()) {
    _baseLocalPositionBoardIn8BallButton = _boardButton8Ball.front()->transform().localPosition();
  }
  DataManager& profile = DataManager::Instance();
  UpdateGold(profile.GoldHave());
  UpdateGem(profile.GemHave());
  UpdateName(profile.NameUsing());
}

void MainMenuManager::update() {
  if (_isAnotherTabUsing || !rt::Input::backPressed()) return;
  if (!DelayTimeManager::IsCanPress(kEscapePress, kBackKeySeconds)) return;
  PopupManager& popups = PopupManager::Instance();
  if (popups.HavePopupShowing()) {
    popups.CloseOnePopup();
  } else if (lobbyStay == LobbyName::Main) {
    if (_NoticeExitMainMenuPopup) _NoticeExitMainMenuPopup->Show(true);
  } else {
    ChangeLobby(static_cast<int>(LobbyName::Main));
  }
}

void MainMenuManager::ChangeLobby(int index) {
  AudioController::Play(0);
  auto next = static_cast<LobbyName>(index);
  if (index < 0 || index > 3) {
    rt::log::warn("menu: there is no lobby {}", index);
    return;
  }
  if (rt::GameObject* current = panelOf(lobbyStay)) {
    float x = lobbyStay == LobbyName::Main ? -offScreenX() : offScreenX();
    rt::Tween::moveLocalX(current->transform(), x, kSlideSeconds).link(*this);
  }
  lobbyStay = next;
  rt::GameObject* panel = panelOf(next);
  switch (next) {
    case LobbyName::Main:
      // a friend challenge set up and then backed out of is over: the next
      // table chosen starts an ordinary match
      GameManager::Instance().inviteFriendActivated = false;
      if (panel) {
        auto s = rt::Tween::sequence();
        s.append(rt::Tween::moveLocalX(panel->transform(), kOvershoot, kSlideSeconds))
            .append(rt::Tween::moveLocalX(panel->transform(), 0, kSettleSeconds));
        s.link(*this);
      }
      break;
    case LobbyName::_8Ball: {
      UpdateGold(DataManager::Instance().GoldHave());
      if (panel) rt::Tween::moveLocalX(panel->transform(), 0, kSlideSeconds).link(*this);
      float base = _baseLocalPositionBoardIn8BallButton.x;
      for (std::size_t i = 0; i < _boardButton8Ball.size(); ++i) {
        rt::GameObject* button = _boardButton8Ball[i];
        if (!button) continue;
        float x = base + kTableSpacing * static_cast<float>(i);
        rt::Tween::moveLocalX(button->transform(), x - kOvershoot, kSlideSeconds).link(*this);
        rt::Tween::moveLocalX(button->transform(), x, kSettleSeconds).setDelay(kSlideSeconds).link(*this);
      }
      GameManager::Instance().setGameMode(GameMode::_8Ball);
      break;
    }
    case LobbyName::Shop:
      if (_ShopController) _ShopController->SetState(ShopState::Normal);
      if (panel) rt::Tween::moveLocalX(panel->transform(), 0, kSlideSeconds).link(*this);
      break;
    case LobbyName::LuckyWheel:
      if (_BISpin && !_BISpin->spinning()) _BISpin->Refresh();
      if (panel) rt::Tween::moveLocalX(panel->transform(), 0, kSlideSeconds).link(*this);
      break;
  }
}

void MainMenuManager::UpdateGold(std::uint64_t gold) {
  if (_goldHave) _goldHave->setText(GoldFormatUtils::GoldFormat(gold));
  if (_ShopController) _ShopController->UpdateGoldShop(gold);
  if (_BISpin) _BISpin->UpdateGoldLuckyWheel(gold);
  // the tables follow the balance: the ones out of reach look locked
  for (rt::GameObject* board : _boardButton8Ball) {
    if (auto* table = board ? board->getComponent<SelectedTabluButtonClicked>() : nullptr) table->ShowAffordable(gold);
  }
}

void MainMenuManager::UpdateGem(std::uint64_t gem) {
  if (_gemHave) _gemHave->setText(std::to_string(gem));
  if (_ShopController) _ShopController->UpdateGemShop(gem);
  if (_BISpin) _BISpin->UpdateGemLuckyWheel(gem);
}

void MainMenuManager::UpdateName(const std::string& name) {
  if (_name) _name->setText(name);
}

void MainMenuManager::UpdateAvatar(const rt::AssetRef& sprite) {
  if (_avatarCurrent) _avatarCurrent->sprite = sprite;
}

void MainMenuManager::InfoButton(int indexRule) {
  if (_RulesGamePopup) _RulesGamePopup->Show(true, static_cast<_8BallRules>(indexRule));
}

void MainMenuManager::WatchVideoForGold() {
  AdsController* ads = AdsController::Instance();
  if (ads && ads->IsRewardBasedVideoReady()) {
    ads->ShowRewardBasedVideo();
  } else if (_NoticePopup) {
    _NoticePopup->Tell(StaticStrings::noAdsAvailable);
  }
}

void MainMenuManager::WatchVideoEnd(bool value) {
  if (value) {
    DataManager::Instance().AddGold(kVideoRewardGold);
    UpdateGold(DataManager::Instance().GoldHave());
  }
  if (_NoticePopup) {
    _NoticePopup->UpdateText(value ? StaticStrings::rewardVideoText : StaticStrings::videoNotComplete);
    _NoticePopup->Show(true);
  }
}
