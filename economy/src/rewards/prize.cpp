/*
 * Credits a prize to the profile and returns it together with the cue and rank, which for a chest
 * come from a random draw.
 */
#include "economy/prize.h"

#include "economy/data_manager.h"

PaidPrize PayPrize(const Prize& prize) {
  DataManager& profile = DataManager::Instance();
  PaidPrize paid{prize};
  switch (prize.kind) {
    case Prize::Kind::Gold: profile.AddGold(prize.amount); break;
    case Prize::Kind::Gem: profile.GemHave(profile.GemHave() + prize.amount); break;
    case Prize::Kind::Chest: {
      BIChest drawn = ChestRewardManager::Instance().GetRewardFromChest(prize.chest);
      paid.cue = drawn.NameCue();
      paid.rank = drawn.RankCue();
      profile.AddPieceCue(paid.cue, 1);
      break;
    }
    case Prize::Kind::Piece:
      paid.cue = prize.cue;
      // A cue without a collection rank is reported as C.
      paid.rank = CollectionRank(prize.cue).value_or(RankCue::C);
      profile.AddPieceCue(paid.cue, 1);
      break;
  }
  return paid;
}
