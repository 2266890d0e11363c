#pragma once
// Chests turn into one cue piece each: a rare chest gives Wooden (rank C)
// seven times in ten and Blue (B) otherwise, an epic chest Blue or Noble (A),
// a legendary chest Noble or Green Magic (S).

#include <cstdint>
#include <vector>

#include "economy/name_cue.h"

enum class NameChest : std::int32_t { RareChest = 0, EpicChest = 1, LegendaryChest = 2 };

/// The result of a chest draw.
class BIChest {
 public:
  BIChest() = default;
  BIChest(::NameChest chest, ::NameCue cue, ::RankCue rank) : _nameChest(chest), _nameCue(cue), _rankCue(rank) {}
  ::NameChest NameChest() const { return _nameChest; }
  ::NameCue NameCue() const { return _nameCue; }
  ::RankCue RankCue() const { return _rankCue; }
  bool operator==(const BIChest&) const = default;

 private:
  ::NameChest _nameChest = ::NameChest::RareChest;
  ::NameCue _nameCue = ::NameCue::Wooden;
  ::RankCue _rankCue = ::RankCue::C;
};

class ChestRewardManager {
 public:
  /// The chance of the lower of a chest's two ranks.
  static constexpr float kLowerRankChance = 0.7f;

  static ChestRewardManager& Instance();

  /// Draws r from the game's random source: below 0.7 the chest's lower
  /// rank, else its higher; then the cue of that rank. A value outside the
  /// three chests gives the record's defaults.
  BIChest GetRewardFromChest(NameChest nameChest);
  /// The same for a given draw r in [0, 1] and pick in [0, 1) (the cue
  /// among the rank's list).
  BIChest RewardFor(NameChest nameChest, float r, float pick = 0) const;
  /// The two ranks a chest can give: lower, higher.
  static RankCue LowerRank(NameChest nameChest);
  static RankCue HigherRank(NameChest nameChest);
  /// The collection cue of a rank.
  static NameCue CueOfRank(RankCue rank);

  std::vector<NameCue> cueC{NameCue::Wooden};
  std::vector<NameCue> cueB{NameCue::Blue};
  std::vector<NameCue> cueA{NameCue::Noble};
  std::vector<NameCue> cueS{NameCue::GreenMagic};

 private:
  ChestRewardManager() = default;
  const std::vector<NameCue>& cuesOf(RankCue rank) const;
};
