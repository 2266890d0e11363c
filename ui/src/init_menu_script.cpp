#include "ui/init_menu_script.h"

#include <charconv>

#include "core/bi_web_service_custom.h"
#include "core/io_manager.h"
#include "economy/data_manager.h"
#include "economy/profile_access.h"
#include "match/bot_info.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "online/connection_lost_controller.h"
#include "online/facebook_manager.h"
#include "online/playfab_manager.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/render/text.h"
#include "runtime/ui/input_field.h"
#include "ui/audio_controller.h"
#include "ui/gift_popup.h"
#include "ui/menu_settings.h"
#include "ui/name_entry.h"
#include "ui/notice_popups.h"
#include "ui/setting_popup.h"

namespace {

void setActive(rt::GameObject* o, bool active) {
  if (o) o->setActive(active);
}

}  // namespace

void InitMenuScript::awake() {
  MenuSettings& settings = MenuSettings::Instance();
  if (!settings.loaded() && !settingsDocument.empty()) settings.Load(gameObject().engine().assetRoot() / settingsDocument.name);
}

void InitMenuScript::start() {
  DataGameManager& data = DataGameManager::Instance();
  if (data.ShowGiftPopup() && DataManager::Instance().GoldHave() < kGiftGoldBelow) {
    if (_GiftPopup) _GiftPopup->Show(true);
    data.setShowGiftPopup(false);
  }
  GameManager& gm = GameManager::Instance();
  gm.noticeDialog = _NoticePopup ? &_NoticePopup->gameObject() : nullptr;
  gm.giftDialog = _GiftPopup ? &_GiftPopup->gameObject() : nullptr;
  gm.tablesCanvas = tablesCanvas;
  gm.matchPlayerObject = matchPlayer;
  gm.backButtonMatchPlayers = backButtonMatchPlayers;
  gm.MatchPlayersCanvas = MatchPlayersCanvas;
  gm.coinsTextShop = coinsTextShop;
  gm.initMenuScript = this;
  if (StaticStrings::hideCoinsTabInShop) setActive(coinsTab, false);
}

void InitMenuScript::onDestroy() {
  // the record must not point into a scene that is gone
  GameManager& gm = GameManager::Instance();
  if (gm.initMenuScript == this) {
    gm.initMenuScript = nullptr;
    gm.noticeDialog = gm.giftDialog = gm.tablesCanvas = nullptr;
    gm.matchPlayerObject = gm.backButtonMatchPlayers = gm.MatchPlayersCanvas = gm.coinsTextShop = nullptr;
  }
}

RoomName InitMenuScript::RoomOfPayout(int payout) const {
  auto it = _dictPayoutToRoomName.find(payout);
  return it == _dictPayoutToRoomName.end() ? RoomName::MaCao : it->second;
}

void InitMenuScript::takeCues() {
  GameManager& gm = GameManager::Instance();
  SeatProfileCues();
  // the player plays with the cue in use; the other side with the room's
  // computer cue, or in practice the same cue
  BotInfo::SeatOpponentCue(gm.GameMode() == GameMode::_8Ball);
  // a new match starts with no pocket call pending, whatever the last one left
  gm.setIsTurnCallPocket(false);
  gm.calledPocket = true;
}

void InitMenuScript::playOffline(int payout) {
  AudioController::Play(0);
  if (payout < 0 || DataManager::Instance().GoldHave() < static_cast<std::uint64_t>(payout)) {
    if (_NoticePopup) _NoticePopup->Show(true);
    return;
  }
  GameManager& gm = GameManager::Instance();
  gm.offlineMode = true;
  gm.roomOwner = true;
  gm.setGameMode(GameMode::_8Ball);
  RoomName room = RoomOfPayout(payout);
  gm.setRoomName(room);
  gm.tableNumber = static_cast<int>(room);
  gm.payoutCoins = payout;
  SeatProfilePlayer();
  int bots = static_cast<int>(BotInfo::NameAndSex().size());
  StaticStrings::offlineModePlayer2Index = bots > 0 ? rt::Random::range(0, bots) : 0;
  takeCues();
  rt::log::info("menu: a match against the computer at {} gold on table {}", payout, gm.tableNumber);
  BIWebServiceCustom::LoadScene(GameScene::Play);
}

void InitMenuScript::practiceMode() {
  AudioController::Play(0);
  GameManager& gm = GameManager::Instance();
  gm.tableNumber = 0;
  // practice plays by the first table's rules whatever was played before
  gm.setRoomName(RoomName::MaCao);
  gm.offlineMode = true;
  gm.roomOwner = true;
  gm.setGameMode(GameMode::Practice);
  SeatProfilePlayer();
  takeCues();
  rt::log::info("menu: practice");
  BIWebServiceCustom::LoadScene(GameScene::Play);
}

void InitMenuScript::showSelectTableScene(bool challengeFriend) {
  if (!challengeFriend) GameManager::Instance().inviteFriendActivated = false;
  setActive(menuCanvas, false);
  setActive(gameTitle, false);
  setActive(tablesCanvas, true);
}

void InitMenuScript::backToMenuFromTableSelect() {
  setActive(tablesCanvas, false);
  setActive(menuCanvas, true);
  setActive(gameTitle, true);
}

void InitMenuScript::setTableNumber() {
  rt::GameObject* o = rt::GameObject::find("TextTableNumber");
  auto* text = o ? o->getComponent<rt::Text>() : nullptr;
  if (!text) return;
  int n = 0;
  const std::string& s = text->text;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec == std::errc() && end == s.data() + s.size()) {
    GameManager::Instance().tableNumber = n;
  } else {
    rt::log::warn("menu: the table number \"{}\" is not a number; the table stays {}", s,
                  GameManager::Instance().tableNumber);
  }
}

NameEntry* InitMenuScript::nameEntry() const {
  return inputNewName ? inputNewName->gameObject().getComponent<NameEntry>() : nullptr;
}

void InitMenuScript::showChangeDialog() {
  if (NameEntry* entry = nameEntry()) entry->HideMessage();
  if (inputNewName) inputNewName->setTextWithoutNotify(DataManager::Instance().NameUsing());
  if (changeDialog) changeDialog->Show(true);
}

void InitMenuScript::changeUserName() {
  rt::log::info("Change Nickname");
  std::string typed = inputNewName ? inputNewName->text() : std::string();
  const std::string& hack = MenuSettings::Instance().addCoinsHackString;
  if (!hack.empty() && typed == hack) {
    GameManager& gm = GameManager::Instance();
    // the test gold is the backend's to give; without an online session
    // nothing is asked and the name stays
    if (gm.playfabManager) gm.playfabManager->addCoinsRequest(1000000);
    else rt::log::info("menu: the test gold needs the online session; nothing was asked");
    if (changeDialog) changeDialog->Show(false);
    return;
  }
  NameEntry* entry = nameEntry();
  std::optional<std::string> name = entry ? entry->Accept() : std::optional<std::string>(TidyName(typed));
  if (!name || name->empty()) return;  // the dialog stays open, saying why
  RenamePlayer(*name);
  if (changeDialog) changeDialog->Show(false);
}

void InitMenuScript::switchUser() {
  AudioController::Play(0);
  GameManager& gm = GameManager::Instance();
  // the session goes with the player: its remembered login is revoked, its
  // backend session ended and the room connection closed
  if (PlayFabManager* session = gm.playfabManager) {
    session->LogOut();
    session->destroy();
  }
  if (FacebookManager* login = gm.facebookManager) login->destroy();
  if (ConnectionLostController* lost = gm.ConnectionLost()) lost->destroy();
  gm.avatarMy = {};
  if (!IOManager::Instance().DeleteAll()) rt::log::error("switch user: the stored settings could not be erased on disk");
  // the profile held in memory belongs to the erased player
  DataManager::ResetInstance();
  gm.resetAllData();
  rt::log::info("switch user: every stored setting erased; starting again");
  gameObject().engine().loadScene(startScene);
}
