#include "game_services.h"

#include "core/web_config.h"
#include "economy/cue_catalogue.h"
#include "economy/data_manager.h"
#include "economy/profile_access.h"
#include "match/bot_info.h"
#include "match/data_game_manager.h"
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
  rt::log::info("game services started (assets: {})", assetRoot.string());
  return true;
}
