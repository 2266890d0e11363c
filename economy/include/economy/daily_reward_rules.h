#pragma once
// The daily reward: four prizes a day, in order (2000 gold, 3 gems, a rare
// chest, an epic chest), each for a watched video. The count starts again on
// a new UTC day; the day is told by its full date, so the same day number of
// a later month is a new day too.

#include <cstdint>
#include <optional>

#include "economy/prize.h"

class DailyRewardRules {
 public:
  static constexpr std::int32_t kPrizesPerDay = 4;

  /// Prize index 0-3; nothing for any other index.
  static std::optional<Prize> PrizeOf(std::int32_t index);
  /// The day check: a new UTC day (by its full date, or by the day of the
  /// month for a profile that kept only that) sets the count to 0; today is
  /// recorded. Returns the count.
  static std::int32_t CheckDay();
};
