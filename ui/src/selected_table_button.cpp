#include "ui/selected_table_button.h"

#include "economy/data_manager.h"
#include "economy/profile_access.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "online/control_avatars.h"
#include "runtime/engine.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/ui/button.h"
#include "ui/gift_popup.h"
#include "online/playfab_manager.h"
#include "ui/init_menu_script.h"
#include "ui/main_menu_manager.h"
#include "ui/notice_popups.h"

Notification<bool> SelectedTabluButtonClicked::OnUpdateFindingStatus;

void SelectedTabluButtonClicked::start() {
  if (auto* button = gameObject().getComponent<rt::Button>()) {
    button->onClick.removeAllListeners();
    button->onClick.calls.clear();
    button->onClick.addListener([this] { startGame(); });
  }
}

void SelectedTabluButtonClicked::ShowAffordable(std::uint64_t gold) {
  bool locked = !affordable(gold);
  if (_lockedLook && _lockedLook->activeSelf() != locked) _lockedLook->setActive(locked);
  if (_playLook && _playLook->activeSelf() == locked) _playLook->setActive(!locked);
}

void SelectedTabluButtonClicked::startGame() {
  std::uint64_t gold = DataManager::Instance().GoldHave();
  rt::log::info("Fee: {}  Coins: {}", fee, gold);
  GameManager& gm = GameManager::Instance();
  ShowAffordable(gold);
  if (!affordable(gold)) {
    OnUpdateFindingStatus.Raise(false);
    if (gold >= static_cast<std::uint64_t>(kGiftBelow)) {
      if (auto* notice = gm.noticeDialog ? gm.noticeDialog->getComponent<NoticePopup>() : nullptr) {
        notice->UpdateText(StaticStrings::noEnoughGold);
        notice->Show(true);
      }
    } else if (auto* gift = gm.giftDialog ? gm.giftDialog->getComponent<GiftPopup>() : nullptr) {
      gift->Show(true);
    }
    return;
  }
  OnUpdateFindingStatus.Raise(true);
  gm.tableNumber = tableNumber;
  if (gm.inviteFriendActivated) {
    challengeFriend(gm);
    return;
  }
  InitMenuScript* menu = gm.initMenuScript;
  ControlAvatars* matching = gm.controlAvatars;
  if (!menu || !matching) {
    rt::log::warn("table {}: no matching screen in this scene to start the match", tableNumber);
    OnUpdateFindingStatus.Raise(false);
    return;
  }
  gm.resetAllData();
  gm.setGameMode(GameMode::_8Ball);
  gm.setRoomName(menu->RoomOfPayout(fee));
  gm.payoutCoins = fee;
  gm.setIsTurnCallPocket(false);
  gm.calledPocket = true;
  SeatProfilePlayer();
  matching->startQuickMatch();
}

void SelectedTabluButtonClicked::challengeFriend(GameManager& gm) {
  // the friend is asked from the main lobby; the answer comes in the invitation dialog
  gm.payoutCoins = fee;
  gm.inviteFriendActivated = false;
  OnUpdateFindingStatus.Raise(false);
  if (auto* lobby = gameObject().engine().findObjectOfType<MainMenuManager>()) lobby->ChangeLobby(0);
  if (PlayFabManager* session = gm.playfabManager) {
    session->challengeFriend(gm.challengedFriendID, std::to_string(fee) + ";" + std::to_string(tableNumber));
  } else {
    rt::log::warn("table {}: no online session to send the challenge", tableNumber);
  }
}
