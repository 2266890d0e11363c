#pragma once
// The attributes of one cue as a match uses them (force and aim on the match
// scale, already divided by ten from the shop's).

#include <cstdint>

struct CueProperties {
  std::int32_t Index = 0;
  std::int32_t Force = 0;
  std::int32_t Aim = 0;
  std::int32_t Time = 0;
  std::int32_t Bonus = 0;

  /// Logs the five attributes, one line each.
  void Debug() const;

  bool operator==(const CueProperties&) const = default;
};
