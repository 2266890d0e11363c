#pragma once
// The extra reward a won match offers for watching a video: gold, gems and
// one cue piece of a rank, drawn by the room the match was played in. The
// rules popup's reward page shows the same figures.

#include <cstdint>
#include <optional>

#include "economy/name_cue.h"
#include "match/enums.h"

struct ExtraReward {
  std::uint64_t gold = 0;
  std::uint64_t gems = 1;
  RankCue rank = RankCue::C;
};

/// What one room can give: gold in [goldMin, goldMax), gems in
/// [gemMin, gemMax], and the chance of each piece rank in percent.
struct ExtraRewardRange {
  int goldMin, goldMax;
  int gemMin, gemMax;
  int percentC, percentB, percentA, percentS;
};

/// The room's figures, or nothing for a value outside the four rooms.
std::optional<ExtraRewardRange> ExtraRewardRangeOf(RoomName room);

/// The reward for the draws u and v (uniform in [0, 1]) and the gold draw
/// `gold` (already inside the room's range); nothing for an unknown room.
std::optional<ExtraReward> ExtraRewardFor(RoomName room, float u, float v, std::uint64_t gold);

/// Draws u, then v, then the gold amount from the game's random source.
std::optional<ExtraReward> DrawExtraReward(RoomName room);
