#pragma once
// A prize of the wheel or the daily reward, and its payment into the profile.

#include <cstdint>

#include "economy/chest_reward_manager.h"
#include "economy/name_cue.h"

struct Prize {
  enum class Kind { Gold, Gem, Chest, Piece };
  Kind kind = Kind::Gold;
  /// Gold or gems; chests and pieces give one piece.
  std::uint64_t amount = 0;
  NameChest chest = NameChest::RareChest;
  /// The cue of a piece prize.
  NameCue cue = NameCue::GreenMagic;
  /// Normal shop items look again whether the player can now buy them.
  bool checkCueCanBuy = false;
  bool operator==(const Prize&) const = default;
};

/// What a paid prize gave: for chests and pieces, the cue piece and its rank.
struct PaidPrize {
  Prize prize;
  NameCue cue = NameCue::Wooden;
  RankCue rank = RankCue::C;
};

/// Adds the prize to the profile (a chest is drawn first) and says what it gave.
PaidPrize PayPrize(const Prize& prize);
