#include "online/connection_lost_controller.h"

#include "core/bi_web_service_custom.h"
#include "core/io_manager.h"
#include "match/game_manager.h"
#include "online/facebook_manager.h"
#include "online/online_services.h"
#include "online/playfab_manager.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/text.h"

#include <utility>

void ConnectionLostController::awake() {
  GameManager& gm = GameManager::Instance();
  if (gm.ConnectionLost() && gm.ConnectionLost() != this) {
    gameObject().engine().destroy(gameObject());
    return;
  }
  gm.setConnectionLost(this);
  gameObject().engine().dontDestroyOnLoad(gameObject());
  // a login that finds no server takes the same way as a start without network
  unreachableSub_ = PlayFabManager::OnServerUnreachable.Subscribe([this](const std::string& line) { startOffline(line); });
}

void ConnectionLostController::start() {
  if (GameManager::Instance().ConnectionLost() != this) return;
  IOManager::Instance().Set(SessionKeys::kLang, "english", true);
  if (!_FacebookManager) _FacebookManager = GameManager::Instance().facebookManager;
  if (!OnlineServices::Instance().configured()) startOffline("No game server is set: playing offline");
  if (std::exchange(lostPending_, false)) {
    if (message) message->setText(kLostMessage);
    showDialog();
  }
}

void ConnectionLostController::startOffline(const std::string& line) {
  if (gameObject().engine().activeSceneName() != PlayFabManager::kLoginScene) return;
  if (FacebookManager* fb = _FacebookManager ? _FacebookManager : GameManager::Instance().facebookManager) {
    fb->showLoadingCanvas();
    fb->showStatus(line);
  }
  rt::log::info("login scene: {}", line);
  if (waiting_) return;
  waiting_ = true;
  startCoroutine(_WaitToLoadMenu());
}

rt::Routine ConnectionLostController::_WaitToLoadMenu() {
  co_await rt::WaitForSeconds{kOfflineMenuDelay};
  waiting_ = false;
  // a login may have got through meanwhile and taken the player on
  if (gameObject().engine().activeSceneName() == PlayFabManager::kLoginScene) BIWebServiceCustom::LoadScene(GameScene::Menu);
}

void ConnectionLostController::showDialog() {
  if (canvas) canvas->setActive(true);
}

void ConnectionLostController::hideDialog() {
  if (canvas) canvas->setActive(false);
}

void ConnectionLostController::closeApp() { gameObject().engine().requestQuit(); }

void ConnectionLostController::onDestroy() {
  PlayFabManager::OnServerUnreachable.Unsubscribe(unreachableSub_);
  unreachableSub_ = 0;
  GameManager& gm = GameManager::Instance();
  if (gm.ConnectionLost() == this) gm.setConnectionLost(nullptr);
}

void ConnectionLostController::destroy() {
  onDestroy();
  gameObject().engine().destroy(gameObject());
}
