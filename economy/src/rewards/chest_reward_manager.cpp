/*
 * Draws the cue piece a chest pays: one random number chooses between the chest's two neighbouring
 * ranks, a second picks a cue from that rank's list. RewardFor decides from given numbers, and
 * GetRewardFromChest supplies random ones.
 */
#include "economy/chest_reward_manager.h"

#include "runtime/random.h"

ChestRewardManager& ChestRewardManager::Instance() {
  static ChestRewardManager manager;
  return manager;
}

// Chest 0 spans C and B, chest 2 spans A and S, which is why the draws turn away chests outside 0
// to 2 before computing a rank.
RankCue ChestRewardManager::LowerRank(NameChest chest) {
  return static_cast<RankCue>(static_cast<std::int32_t>(chest));
}

RankCue ChestRewardManager::HigherRank(NameChest chest) {
  return static_cast<RankCue>(static_cast<std::int32_t>(chest) + 1);
}

NameCue ChestRewardManager::CueOfRank(RankCue rank) {
  return static_cast<NameCue>(static_cast<std::int32_t>(NameCue::Wooden) + static_cast<std::int32_t>(rank));
}

const std::vector<NameCue>& ChestRewardManager::cuesOf(RankCue rank) const {
  switch (rank) {
    case RankCue::C: return cueC;
    case RankCue::B: return cueB;
    case RankCue::A: return cueA;
    case RankCue::S: return cueS;
  }
  return cueC;
}

BIChest ChestRewardManager::RewardFor(NameChest chest, float r, float pick) const {
  auto c = static_cast<std::int32_t>(chest);
  if (c < 0 || c > 2) return {};
  RankCue rank = r < kLowerRankChance ? LowerRank(chest) : HigherRank(chest);
  const std::vector<NameCue>& cues = cuesOf(rank);
  auto i = static_cast<std::size_t>(pick * static_cast<float>(cues.size()));
  // A pick of 1.0 would index one past the end, so it is held to the last cue; the list must not
  // be empty.
  return {chest, cues[std::min(i, cues.size() - 1)], rank};
}

BIChest ChestRewardManager::GetRewardFromChest(NameChest chest) {
  auto c = static_cast<std::int32_t>(chest);
  if (c < 0 || c > 2) return {};
  float r = rt::Random::value();
  // Worked out with the same r that RewardFor gets, so n is the size of the list it will use.
  RankCue rank = r < kLowerRankChance ? LowerRank(chest) : HigherRank(chest);
  int n = static_cast<int>(cuesOf(rank).size());
  return RewardFor(chest, r, static_cast<float>(rt::Random::range(0, n)) / static_cast<float>(n));
}
