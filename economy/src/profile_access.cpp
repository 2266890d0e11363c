/*
 * Connects the saved player profile with the match code. An adapter forwards name, owned cues and
 * gold to DataManager, and the seating functions copy the player's name and cue attributes into
 * StaticStrings and GameManager.
 */
#include "economy/profile_access.h"

#include <algorithm>
#include <limits>

#include "economy/cue_shop.h"
#include "economy/data_manager.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"

namespace {

class DataManagerProfile final : public ProfileAccess {
 public:
  std::string name() const override { return DataManager::Instance().NameUsing(); }
  void setName(const std::string& name) override { DataManager::Instance().NameUsing(name); }
  std::string ownedCues() const override { return DataManager::Instance().OwnedCue(); }
  void setOwnedCues(const std::string& cues) override { DataManager::Instance().OwnedCue(cues); }
  // gold is unsigned 64-bit in the profile and a signed 32-bit value here
  std::int32_t gold() const override {
    std::uint64_t g = DataManager::Instance().GoldHave();
    // 5000000000 gold reads as 2147483647; a plain cast would not keep the value.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(g, std::numeric_limits<std::int32_t>::max()));
  }
  void setGold(std::int32_t gold) override {
    // Without the floor at 0, a negative amount would wrap to a huge unsigned one.
    DataManager::Instance().GoldHave(static_cast<std::uint64_t>(std::max<std::int32_t>(gold, 0)));
  }
};

}  // namespace

void ConnectProfileToGameManager() {
  // Static because GameManager is handed its address, which must stay valid after this call.
  static DataManagerProfile profile;
  GameManager::Instance().setProfileAccess(&profile);
}

void SeatProfilePlayer() { StaticStrings::offlineModePlayer1Name = DataManager::Instance().NameUsing(); }

void SeatProfileCues() {
  CueShop::TakeUsedCue();
  GameManager& gm = GameManager::Instance();
  // Without cue properties at 0, the opponent fields keep what they held.
  if (auto cue = DataGameManager::Instance().GetCueProperties(0)) {
    gm.opponentCueIndex = cue->Index;
    gm.opponentCueForce = cue->Force;
    gm.opponentCueAim = cue->Aim;
    gm.opponentCueTime = cue->Time;
    gm.opponentCueBonus = cue->Bonus;
  }
}
