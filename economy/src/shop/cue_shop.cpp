/*
 * Carries out the shop's transactions and keeps GameManager's copy of the cue in use up to date.
 * Purchases check that the item is for sale, not yet owned and affordable before they change the
 * profile, so a refusal leaves it as it was and gives the reason as a ShopResult. Cue facts come
 * from the installed catalogue, balances and ownership from DataManager, and UseCue passes the
 * final attributes on through TakeUsedCue.
 */
#include "economy/cue_shop.h"

#include <stdexcept>

#include "economy/data_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "runtime/log.h"

namespace {

std::int32_t idx(NameCue cue) { return static_cast<std::int32_t>(cue); }
bool valid(NameCue cue) { return idx(cue) >= 0 && idx(cue) < kCueCount; }

}  // namespace

std::string_view ToString(ShopResult result) {
  switch (result) {
    case ShopResult::Done: return "done";
    case ShopResult::NotEnoughGold: return "not enough gold";
    case ShopResult::NotEnoughPieces: return "not enough pieces";
    case ShopResult::AlreadyOwned: return "already owned";
    case ShopResult::NotOwned: return "not owned";
    case ShopResult::AlreadyInUse: return "already in use";
    case ShopResult::AtMaxStars: return "at five stars";
    case ShopResult::NotForSale: return "not for sale";
  }
  return "?";
}

// Throws without a catalogue or for a cue out of range, so the cue methods that start with it
// throw as well and return no result code.
const CueData& CueShop::Data(NameCue cue) {
  const CueCatalogue* catalogue = CueCatalogue::Current();
  if (!catalogue || !valid(cue)) throw std::logic_error("the cue shop needs the installed catalogue and a cue 0-8");
  return catalogue->Cue(cue);
}

CueStats CueShop::EffectiveAttributes(NameCue cue) {
  const CueData& data = Data(cue);
  if (data.type == CueType::Normal) return data.base;
  return data.EffectiveAttributes(DataManager::Instance().GetStar(cue));
}

// Before ownership this is the unlock cost, afterwards the cost of the next star. Normal cues and
// cues at the top star give no value.
std::optional<std::int32_t> CueShop::PieceRequirement(NameCue cue) {
  const CueData& data = Data(cue);
  if (data.type != CueType::Collection) return std::nullopt;
  DataManager& profile = DataManager::Instance();
  if (!profile.IsOwnedCue(idx(cue))) return data.pieceNeed;
  return data.NextStarRequirement(profile.GetStar(cue));
}

bool CueShop::InUse(NameCue cue) { return DataManager::Instance().UsedCue().index == idx(cue); }

ShopResult CueShop::BuyNormalCue(NameCue cue) {
  const CueData& data = Data(cue);
  DataManager& profile = DataManager::Instance();
  if (data.type != CueType::Normal) return ShopResult::NotForSale;
  if (profile.IsOwnedCue(idx(cue))) return ShopResult::AlreadyOwned;
  std::uint64_t gold = profile.GoldHave();
  if (gold < data.price) return ShopResult::NotEnoughGold;
  // The test above keeps this unsigned subtraction from wrapping: 5000 gold less a price of 3000
  // leaves 2000.
  profile.GoldHave(gold - data.price);
  profile.AddBoughtCue(idx(cue));
  rt::log::info("shop: bought {} for {} gold", data.name, data.price);
  return ShopResult::Done;
}

ShopResult CueShop::UnlockCollectionCue(NameCue cue) {
  const CueData& data = Data(cue);
  DataManager& profile = DataManager::Instance();
  if (data.type != CueType::Collection) return ShopResult::NotForSale;
  if (profile.IsOwnedCue(idx(cue))) return ShopResult::AlreadyOwned;
  if (profile.GetPieceQuantity(cue) < data.pieceNeed) return ShopResult::NotEnoughPieces;
  // Pieces beyond the requirement stay: 12 held with 10 needed leaves 2 towards a star.
  profile.SubPieceCue(cue, data.pieceNeed);
  profile.AddBoughtCue(idx(cue));
  rt::log::info("shop: unlocked {} for {} pieces", data.name, data.pieceNeed);
  return ShopResult::Done;
}

ShopResult CueShop::AddStar(NameCue cue) {
  const CueData& data = Data(cue);
  DataManager& profile = DataManager::Instance();
  if (data.type != CueType::Collection) return ShopResult::NotForSale;
  if (!profile.IsOwnedCue(idx(cue))) return ShopResult::NotOwned;
  std::int32_t stars = profile.GetStar(cue);
  // The cost belongs to the present star count, so it is fetched before the count is raised.
  auto need = data.NextStarRequirement(stars);
  if (!need) return ShopResult::AtMaxStars;
  if (profile.GetPieceQuantity(cue) < *need) return ShopResult::NotEnoughPieces;
  profile.SetStarCue(cue, stars + 1);
  profile.SubPieceCue(cue, *need);
  rt::log::info("shop: {} now has {} stars ({} pieces)", data.name, stars + 1, *need);
  // the cue in use plays with its new star at once
  if (InUse(cue)) UseCue(cue);
  return ShopResult::Done;
}

ShopResult CueShop::UseCue(NameCue cue) {
  DataManager& profile = DataManager::Instance();
  // valid comes first, because Data would throw for an invalid cue where this returns NotOwned.
  if (!valid(cue) || !profile.IsOwnedCue(idx(cue))) return ShopResult::NotOwned;
  CueProperties p = ToMatchAttributes(cue, EffectiveAttributes(cue));
  UsedCue used{p.Index, p.Force, p.Aim, p.Time, p.Bonus};
  // Compares attributes as well as the index, so a cue whose attributes a new star has changed
  // differs from its saved entry and is stored again.
  if (profile.UsedCue() == used) return ShopResult::AlreadyInUse;
  profile.UsedCue(used);
  TakeUsedCue();
  rt::log::info("shop: playing with {}", Data(cue).name);
  return ShopResult::Done;
}

// GameManager holds copies, so this has to run again after the profile's used cue changes.
void CueShop::TakeUsedCue() {
  const UsedCue& used = DataManager::Instance().UsedCue();
  GameManager& gm = GameManager::Instance();
  gm.cueIndex = used.index;
  gm.cuePower = used.power;
  gm.cueAim = used.aim;
  gm.cueTime = used.time;
  gm.cueBonus = used.bonus;
}

ShopResult CueShop::BuyChatPack(std::int32_t index) {
  // The pack number is the position in chatPrices, and chatNames is read with the same index, so
  // both lists must stay in step.
  const auto& prices = StaticStrings::chatPrices;
  if (index < 0 || static_cast<std::size_t>(index) >= prices.size()) return ShopResult::NotForSale;
  DataManager& profile = DataManager::Instance();
  if (profile.IsOwnedChat(index)) return ShopResult::AlreadyOwned;
  auto price = static_cast<std::uint64_t>(prices[static_cast<std::size_t>(index)]);
  std::uint64_t gold = profile.GoldHave();
  if (gold < price) return ShopResult::NotEnoughGold;
  profile.GoldHave(gold - price);
  profile.AddBoughtChat(index);
  // Refreshes GameManager's copy, which would otherwise lack the new pack.
  GameManager::Instance().ownedChats = profile.OwnedChats();
  rt::log::info("shop: bought the chat pack {} for {} gold", StaticStrings::chatNames[static_cast<std::size_t>(index)],
                price);
  return ShopResult::Done;
}
