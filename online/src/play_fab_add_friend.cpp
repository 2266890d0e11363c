#include "online/play_fab_add_friend.h"

#include "core/bi_web_service_custom.h"
#include "economy/ads_controller.h"
#include "match/game_manager.h"
#include "online/online_services.h"
#include "online/playfab_manager.h"
#include "runtime/log.h"
#include "ui/audio_controller.h"

bool PlayFabAddFriend::LeaveGame() {
  GameManager& gm = GameManager::Instance();
  // a match with its result ends by its own banner
  if (!gm.offlineMode && gm.resultWritten()) return false;
  if (net::RoomClient* room = OnlineServices::Instance().room(); room && room->connected()) {
    room->setBackgroundTimeout(0);
    rt::log::info("Timeout 3");
  }
  // the other player hears the leave and wins; nothing of the stake comes back
  if (PlayFabManager* session = gm.playfabManager) {
    session->leaveRoom();
    session->roomOwner = false;
  } else if (net::RoomClient* room = OnlineServices::Instance().room(); room && room->inRoom()) {
    room->leaveRoom();
  }
  AudioController::Play(0);
  gm.roomOwner = false;
  gm.resetAllData();
  if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
  BIWebServiceCustom::LoadScene(GameScene::Menu);
  return true;
}
