// The player's records on the backend: the initial records of an account,
// the merge of the backend's records into the profile after a login, and the
// writes that keep the backend in step with every profile change. A record
// the backend holds in a form the game does not write is logged and the
// profile's value kept.

#include <algorithm>

#include "economy/chat_packs.h"
#include "economy/cue_catalogue.h"
#include "economy/cue_shop.h"
#include "economy/data_manager.h"
#include "match/game_manager.h"
#include "online/online_services.h"
#include "online/playfab_manager.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/text.h"

namespace {

std::string shown(const std::string& value) {
  constexpr std::size_t kShown = 80;
  return value.size() > kShown ? value.substr(0, kShown) + "..." : value;
}

void unreadable(const char* key, const std::string& value) {
  rt::log::warn("session: the backend's \"{}\" record (\"{}\") is not in the game's form; the profile's value stays", key,
                shown(value));
}

// Gold in groups of three digits parted by blanks, at least two digits
// ("05", "12 500"); zero is "0".
std::string shopGold(std::uint64_t gold) {
  if (gold == 0) return "0";
  std::string digits = std::to_string(gold);
  if (digits.size() < 2) digits = "0" + digits;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace

void PlayFabManager::writeRecords(std::map<std::string, std::string> data, std::string success, std::string failure) {
  net::BackendClient* b = backend();
  if (!b) return;
  b->updateUserData(std::move(data), proto::backend::kPublic,
                    whileAlive([success = std::move(success), failure = std::move(failure)](net::Result<net::Empty> r) {
                      if (r.ok()) rt::log::info("{}", success);
                      else rt::log::warn("{}{}", failure, r.error.message);
                    }));
}

void PlayFabManager::setInitNewAccountData() {
  if (!guard(true)) return;
  // The profile's own values: for a new player these are the starting
  // records; a player who played on this device before keeps what they won.
  DataManager& profile = DataManager::Instance();
  writeRecords({{records::kCues, profile.OwnedCue()},
                {records::kChats, profile.OwnedChats()},
                {records::kUsedCue, profile.UsedCue().Format()},
                {records::kFirstTitleLogin, "1"},
                {records::kPieceCue, profile.PieceCue().ToJson()},
                {records::kCueStar, profile.CollectionCueStars().ToJson()}},
               "Initial data added", "Initial data add error ");
}

void PlayFabManager::getPlayerDataRequest() {
  if (!guard(true)) return;
  TryToLoginPlayfabs();
  backend()->getUserData(PlayFabId, {}, whileAlive([this](net::Result<proto::backend::UserDataAnswer> r) {
    if (!r.ok()) {
      rt::log::warn("Data updated error {}", r.error.message);
      return;
    }
    mergeRecords(*r.value);
    invoke(&PlayFabManager::loadMenuAfterMerge, 0.1f);
  }));
}

void PlayFabManager::mergeRecords(const proto::backend::UserDataAnswer& answer) {
  DataManager& profile = DataManager::Instance();
  GameManager& gm = GameManager::Instance();
  for (const std::string& key : answer.refused)
    rt::log::warn("session: the backend's \"{}\" record is out of bounds; the profile's value stays", key);
  auto remote = [&](const char* key) -> const std::string* {
    auto it = answer.data.find(key);
    return it == answer.data.end() ? nullptr : &it->second.value;
  };

  if (const std::string* coins = remote(records::kCoins)) {
    rt::log::info("Got coins from playfab");
    auto value = records::ParseCoins(*coins);
    std::uint64_t local = profile.GoldHave();
    rt::log::info("getPlayerDataRequest: {}", local);
    if (!value) unreadable(records::kCoins, *coins);
    else if (local < *value) profile.GoldHave(*value);
  }
  updateCoinRequest();

  if (const std::string* cues = remote(records::kCues)) {
    if (auto entries = records::ParseCueList(*cues)) {
      for (const std::string& entry : records::CuesMissingFrom(profile.OwnedCue(), *entries))
        profile.OwnedCue(profile.OwnedCue() + ";" + entry);
    } else {
      unreadable(records::kCues, *cues);
    }
  }

  // after the cues: a cue in use must be one the player owns
  if (const std::string* used = remote(records::kUsedCue)) {
    auto cue = UsedCue::Parse(*used);
    if (cue && profile.IsOwnedCue(cue->index)) {
      profile.UsedCue(*cue, false);
      rt::log::info("Using cue: {}", cue->index);
    } else if (cue) {
      rt::log::warn("session: the backend's cue in use ({}) is not an owned cue; the profile's stays", cue->index);
    } else {
      unreadable(records::kUsedCue, *used);
    }
  }
  CueShop::TakeUsedCue();

  // chat packs bought on either side are the player's
  if (const std::string* chats = remote(records::kChats)) {
    if (IsChatPackList(*chats)) {
      std::string all = profile.OwnedChats();
      for (std::size_t i = 0; i < chats->size();) {
        std::size_t end = chats->find('\'', i + 2) + 1;
        std::string entry = chats->substr(i, end - i);
        if (all.find(entry.substr(1)) == std::string::npos) all += entry;
        i = end;
      }
      profile.OwnedChats(all);
      if (all != *chats) UpdateBoughtChats(all);
    } else {
      unreadable(records::kChats, *chats);
    }
  }
  gm.ownedChats = profile.OwnedChats();

  if (const std::string* pieces = remote(records::kPieceCue)) {
    ::PieceCue theirs;
    if (::PieceCue::FromJson(*pieces, theirs)) {
      ::PieceCue& mine = profile.PieceCue();
      mine.Wooden_Piece = std::max(mine.Wooden_Piece, theirs.Wooden_Piece);
      mine.Blue_Piece = std::max(mine.Blue_Piece, theirs.Blue_Piece);
      mine.Noble_Piece = std::max(mine.Noble_Piece, theirs.Noble_Piece);
      mine.GreenMagic_Piece = std::max(mine.GreenMagic_Piece, theirs.GreenMagic_Piece);
    } else {
      unreadable(records::kPieceCue, *pieces);
    }
  }

  if (const std::string* stars = remote(records::kCueStar)) {
    CollectionCueStar theirs;
    if (CollectionCueStar::FromJson(*stars, theirs)) {
      for (NameCue cue : {NameCue::Wooden, NameCue::Blue, NameCue::Noble, NameCue::GreenMagic}) {
        // a star count beyond the catalogue's is none the shop can show
        std::int32_t remoteStars = std::min(*theirs.Field(cue), kMaxStars);
        if (remoteStars > profile.GetStar(cue)) profile.SetStarCue(cue, remoteStars);
      }
    } else {
      unreadable(records::kCueStar, *stars);
    }
  }
}

// ---------------------------------------------------------------- writes

void PlayFabManager::setUsedCue(std::int32_t index, std::int32_t power, std::int32_t aim, std::int32_t time,
                                std::int32_t bonus) {
  // through the profile, which keeps it and asks for the record (UpdateUsedCue)
  DataManager::Instance().UsedCue({index, power / 10, aim / 10, time, bonus});
  CueShop::TakeUsedCue();
}

void PlayFabManager::UpdateUsedCue(const UsedCue& cue) {
  OnUsedCueChanged.Raise(cue.index, cue.power, cue.aim, cue.time);
  TryToLoginPlayfabs();
  writeRecords({{records::kUsedCue, cue.Format()}}, "Cue changed playfab", "Cue changed playfab error ");
}

void PlayFabManager::updateBoughtCues() {
  if (!guard(true)) return;
  TryToLoginPlayfabs();
  writeRecords({{records::kCues, DataManager::Instance().OwnedCue()}}, "Bought cue added", "Bought cue error ");
}

void PlayFabManager::updateBoughtChats(std::int32_t index) {
  // through the profile, which keeps it and asks for the record (UpdateBoughtChats)
  DataManager::Instance().AddBoughtChat(index);
  GameManager::Instance().ownedChats = DataManager::Instance().OwnedChats();
}

void PlayFabManager::UpdateBoughtChats(const std::string& ownedChats) {
  if (!guard(true)) return;
  TryToLoginPlayfabs();
  writeRecords({{records::kChats, ownedChats}}, "Bought chat added", "Bought chat error ");
}

void PlayFabManager::addCoinsRequest(std::int64_t count) {
  if (!guard(true)) return;
  DataManager& profile = DataManager::Instance();
  // through the profile, which writes the new gold to the backend
  if (count >= 0) profile.AddGold(static_cast<std::uint64_t>(count));
  else profile.SubGold(static_cast<std::uint64_t>(-count));
}

void PlayFabManager::updateCoinRequest() {
  if (!guard(true)) return;
  TryToLoginPlayfabs();
  net::BackendClient* b = backend();
  b->updateUserData({{records::kCoins, std::to_string(DataManager::Instance().GoldHave())}}, proto::backend::kPublic,
                    whileAlive([this](net::Result<net::Empty> r) {
                      if (!r.ok()) {
                        rt::log::warn("Coins updated error {}", r.error.message);
                        return;
                      }
                      updateCoinsTextShop();
                      rt::log::info("Coins updated successfull ");
                    }));
}

void PlayFabManager::UpdateGemRequest() {
  if (!guard(true)) return;
  TryToLoginPlayfabs();
  writeRecords({{records::kGems, std::to_string(DataManager::Instance().GemHave())}}, "Gems updated successfull ",
               "Gems updated error ");
}

void PlayFabManager::UpdatePieceCue(const PieceCue& pieceCue) {
  if (!guard(true)) return;
  TryToLoginPlayfabs();
  writeRecords({{records::kPieceCue, pieceCue.ToJson()}}, "Piece cue data added", "Piece cue data add error ");
}

void PlayFabManager::UpdateStarCue(const CollectionCueStar& cueStar) {
  if (!guard(true)) return;
  TryToLoginPlayfabs();
  writeRecords({{records::kCueStar, cueStar.ToJson()}}, "Cue star data added", "Cue star data add error ");
}

void PlayFabManager::updateCoinsTextShop() {
  rt::GameObject* holder = GameManager::Instance().coinsTextShop;
  if (!holder) return;
  auto* text = holder->getComponent<rt::Text>();
  if (!text || !holder->activeInHierarchy()) return;
  text->setText(shopGold(DataManager::Instance().GoldHave()));
}
