#include "match/bot_info.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "runtime/log.h"

const std::vector<int> BotInfo::ListSpriteMale = {0, 2, 4, 5, 6, 7};
const std::vector<int> BotInfo::ListSpriteFemale = {1, 3, 8};

namespace {
std::vector<BotEntry>& table() {
  static std::vector<BotEntry> entries;
  return entries;
}
}  // namespace

const std::vector<BotEntry>& BotInfo::NameAndSex() { return table(); }

bool BotInfo::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    rt::log::error("{}: cannot be read; the computer opponents have no names", file.string());
    return false;
  }
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("names") || !doc["names"].is_array()) {
    rt::log::error("{}: expected an object with a \"names\" array", file.string());
    return false;
  }
  std::vector<BotEntry> entries;
  for (std::size_t i = 0; i < doc["names"].size(); ++i) {
    const auto& e = doc["names"][i];
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty() ||
        !e.contains("sex") || !e["sex"].is_number_integer() || (e["sex"] != 0 && e["sex"] != 1)) {
      rt::log::error("{}: names[{}]: needs a non-empty \"name\" and \"sex\" 0 (male) or 1 (female)", file.string(), i);
      return false;
    }
    entries.push_back({e["name"].get<std::string>(), e["sex"].get<int>() == 0 ? Sex::Male : Sex::Female});
  }
  table() = std::move(entries);
  return true;
}

int BotInfo::ComputerCueOfRoom(::RoomName room) {
  switch (room) {
    case ::RoomName::MaCao: return 0;
    case ::RoomName::Paris: return 1;
    case ::RoomName::NewYork: return 5;
    case ::RoomName::Cairo: return 6;
  }
  return 0;
}

void BotInfo::SeatComputerCue(::RoomName room) {
  GameManager& gm = GameManager::Instance();
  auto cue = DataGameManager::Instance().GetCueProperties(ComputerCueOfRoom(room));
  if (!cue) {
    rt::log::warn("bots: the cue register has no cue {}; the computer keeps its cue", ComputerCueOfRoom(room));
    return;
  }
  gm.opponentCueIndex = cue->Index;
  gm.opponentCueForce = cue->Force;
  gm.opponentCueAim = cue->Aim;
  gm.opponentCueTime = cue->Time;
  gm.opponentCueBonus = cue->Bonus;
}

void BotInfo::SeatOpponentCue(bool computer) {
  GameManager& gm = GameManager::Instance();
  if (computer) {
    SeatComputerCue(gm.RoomName());
    return;
  }
  gm.opponentCueIndex = gm.cueIndex;
  gm.opponentCueForce = gm.cuePower;
  gm.opponentCueAim = gm.cueAim;
  gm.opponentCueTime = gm.cueTime;
  gm.opponentCueBonus = gm.cueBonus;
}
