#include "match/game_ui_manager.h"

#include "game_fixture.h"
#include "runtime/input/scripted_input.h"
#include "ui/notice_popups.h"
#include "ui/popup_manager.h"

namespace {

class LeaveMatch : public GameFixture {};

TEST_F(LeaveMatch, TheBackKeyAsksAndLeavingGoesToTheMenu) {
  rt::ScriptedInput input(*engine);
  input.back().wait(40);  // the popup grows in over 0.5 s
  input.run();
  EXPECT_TRUE(PopupManager::Instance().HavePopupShowing()) << "the back key asks whether to leave";
  rt::GameObject* ui = engine->find("GameUI");
  ASSERT_NE(ui, nullptr);
  rt::GameObject* exit = ui->getComponent<GameUIManager>()->_NoticeExitGamePlayPopup;
  ASSERT_NE(exit, nullptr) << "the popup is in the scene";
  GameManager::Instance().offlinePlayerTurn = 2;
  exit->getComponent<NoticeExitGamePlayPopup>()->LeaveMatch();  // the leave button
  engine->runFrame();
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_EQ(GameManager::Instance().offlinePlayerTurn, 1) << "the match state is fresh";
  EXPECT_FALSE(PopupManager::Instance().HavePopupShowing());
}

}  // namespace
