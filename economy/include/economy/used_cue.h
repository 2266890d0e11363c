#pragma once
// The cue the player plays with: its index and its match attributes (force
// and aim already in the match's tenths). Kept in the profile and sent to the
// backend in one text form: five quoted decimals joined by ';', e.g.
// '4';'5';'3';'2';'10' (index, force, aim, time, bonus).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct UsedCue {
  /// Far beyond any cue's attribute: a record past it is not the game's.
  static constexpr std::int32_t kMaxValue = 1000000;
  std::int32_t index = 0, power = 0, aim = 0, time = 0, bonus = 0;
  bool operator==(const UsedCue&) const = default;

  std::string Format() const;
  /// Nothing unless there are exactly five quoted numbers, the index is one
  /// of the nine cues and the others are 0..kMaxValue.
  static std::optional<UsedCue> Parse(std::string_view text);
};
