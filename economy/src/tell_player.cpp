#include "economy/tell_player.h"

#include "match/game_manager.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "ui/notice_popup.h"

void TellPlayer(const std::string& text) {
  rt::GameObject* dialog = GameManager::Instance().noticeDialog;
  if (auto* notice = dialog ? dialog->getComponent<NoticePopupBase>() : nullptr) {
    notice->Tell(text);
    return;
  }
  rt::log::info("notice (no notice popup in this scene): {}", text);
}
