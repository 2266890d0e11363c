#include "ui/notice_popups.h"

#include "core/bi_web_service_custom.h"
#include "match/cue_controller.h"
#include "match/game_manager.h"
#include "online/online_services.h"
#include "online/playfab_manager.h"
#include "runtime/log.h"
#include "online/play_fab_add_friend.h"

#include "runtime/engine.h"
#include "runtime/render/text.h"
#include "runtime/tween/tween.h"
#include "runtime/ui/button.h"
#include "ui/popup_manager.h"

void NoticeExitMainMenuPopup::OnExitButton() {
  playClick();
  gameObject().engine().requestQuit();
}

void NoticeExitGamePlayPopup::awake() {
  if (_popup) _popup->transform().setLocalScale({0, 0, 0});
}

void NoticeExitGamePlayPopup::Show(bool value) {
  // the flag keeps a second press during the tween from pushing or dropping
  // another popup's entry
  if (value == _showing) return;
  _showing = value;
  if (value) {
    UpdateText(messageForMatch());
    setContentVisible(true);
    transform().setLocalScale({1, 1, 1});
    if (_eventBG) _eventBG->setInteractable(false);
    if (_blackBG) _blackBG->transform().setLocalScale({1, 1, 1});
    if (_popup) {
      rt::Tween::scale(_popup->transform(), _basicRatio, kTweenSeconds)
          .setEase(rt::Ease::OutBack)
          .link(*this)
          .onComplete([this] {
            if (_eventBG) _eventBG->setInteractable(true);
          });
    }
    PopupManager::Instance().AddPopupShow(this);
  } else {
    if (_eventBG) _eventBG->setInteractable(false);
    if (_popup) {
      rt::Tween::scale(_popup->transform(), 0.0f, kTweenSeconds)
          .setEase(rt::Ease::InBack)
          .link(*this)
          .onComplete([this] {
            transform().setLocalScale({0, 0, 0});
            if (_eventBG) _eventBG->setInteractable(true);
            if (!_showing) setContentVisible(false);
          });
    } else {
      transform().setLocalScale({0, 0, 0});
      setContentVisible(false);
    }
    PopupManager::Instance().RemovePopup();
  }
  playClick();
}

const std::string& NoticeExitGamePlayPopup::messageForMatch() const {
  GameManager& gm = GameManager::Instance();
  if (!gm.offlineMode) return onlineMessage;
  return gm.GameMode() == GameMode::Practice ? practiceMessage : computerMessage;
}

void NoticeExitGamePlayPopup::LeaveMatch() {
  PopupManager::Instance().Reset();
  GameManager& gm = GameManager::Instance();
  // the match's handlers go before its room: nothing the other device still sends reaches it
  if (!gm.offlineMode && !gm.resultWritten() && gm.cueController) gm.cueController->removeOnEventCall();
  PlayFabAddFriend::LeaveGame();
}
