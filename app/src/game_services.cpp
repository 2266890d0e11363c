#include "game_services.h"

#include "core/web_config.h"
#include "economy/cue_catalogue.h"
#include "economy/cue_shop.h"
#include "economy/data_manager.h"
#include "economy/profile_access.h"
#include "match/bot_info.h"
#include "match/cue_controller.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "runtime/log.h"

bool startGameServices(const std::filesystem::path& assetRoot) {
  // first: every stored name is scrambled with this identifier
  if (!WebConfig::Instance().LoadAppConfig(assetRoot / WebConfig::kAppConfigAssetPath)) return false;

  auto catalogue = CueCatalogue::Load(assetRoot / std::string(CueCatalogue::kAssetPath));
  if (!catalogue) return false;
  for (const CueProperties& cue : catalogue->MatchAttributes()) DataGameManager::Instance().AddCuePropertype(cue);
  CueCatalogue::Install(std::move(*catalogue));

  if (!BotInfo::Load(assetRoot / BotInfo::kAssetPath)) return false;

  DataManager::Instance();
  ConnectProfileToGameManager();
  CueShop::TakeUsedCue();
  GameManager::Instance().ownedChats = DataManager::Instance().OwnedChats();
  rt::log::info("game services started (assets: {})", assetRoot.string());
  return true;
}

void prepareLocalMatch(bool againstComputer, int table) {
  GameManager& gm = GameManager::Instance();
  gm.resetAllData();
  gm.offlineMode = true;
  gm.roomOwner = true;
  gm.setGameMode(againstComputer ? GameMode::_8Ball : GameMode::Practice);
  gm.tableNumber = table;
  gm.setRoomName(static_cast<RoomName>(table));
  static constexpr int kStakes[] = {200, 1000, 5000, 20000};
  gm.payoutCoins = kStakes[table];
  SeatProfilePlayer();
  SeatProfileCues();
  BotInfo::SeatOpponentCue(againstComputer);
}

bool strikeOpeningBreak() {
  CueController* cue = GameManager::Instance().cueController;
  if (!cue) return false;
  GameManager::Instance().setHasCueInHand(false);
  cue->showBallHand(false, false);
  cue->steps = 50;
  cue->shouldShot = true;
  return true;
}
