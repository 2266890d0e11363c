/*
 * Translates cue, cue type and rank enums to text, the cues and ranks through tables indexed by
 * enum value, and parses type and rank names back.
 */
#include "economy/name_cue.h"

#include <array>
#include <string>

namespace {

// Entries must stand in the order of the NameCue values, since the value is the index.
constexpr std::array<std::string_view, kCueCount> kCueNames = {
    "Classic", "Iron", "Pattern", "DragonTail", "Aquamarine", "Wooden", "Blue", "Noble", "GreenMagic"};
constexpr std::array<std::string_view, 4> kRankNames = {"C", "B", "A", "S"};

}  // namespace

std::string ToString(NameCue cue) {
  auto i = static_cast<std::int32_t>(cue);
  if (i >= 0 && i < kCueCount) return std::string(kCueNames[static_cast<std::size_t>(i)]);
  // Out-of-range values print as their number, like an enum without a name.
  return std::to_string(i);
}

std::string_view ToString(CueType type) { return type == CueType::Normal ? "Normal" : "Collection"; }

std::string_view ToString(RankCue rank) {
  // A negative rank turns into a huge size_t, so one comparison covers both ends.
  auto i = static_cast<std::size_t>(rank);
  return i < kRankNames.size() ? kRankNames[i] : "?";
}

std::optional<CueType> ParseCueType(std::string_view text) {
  if (text == "Normal") return CueType::Normal;
  if (text == "Collection") return CueType::Collection;
  return std::nullopt;
}

// The matching position becomes the rank; case counts, so "s" finds nothing.
std::optional<RankCue> ParseRankCue(std::string_view text) {
  for (std::size_t i = 0; i < kRankNames.size(); ++i) {
    if (kRankNames[i] == text) return static_cast<RankCue>(i);
  }
  return std::nullopt;
}
