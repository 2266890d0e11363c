#pragma once
// Identities of the nine cues. A NameCue value is the cue's index everywhere:
// the owned-cue list, the cue pictures, the shop items and the used-cue record.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class NameCue : std::int32_t {
  Classic = 0,
  Iron = 1,
  Pattern = 2,
  DragonTail = 3,
  Aquamarine = 4,
  Wooden = 5,
  Blue = 6,
  Noble = 7,
  GreenMagic = 8,
};

enum class CueType : std::int32_t { Normal = 0, Collection = 1 };

enum class RankCue : std::int32_t { C = 0, B = 1, A = 2, S = 3 };

inline constexpr int kCueCount = 9;

/// The enum name ("Classic", "GreenMagic"); the number itself for other values.
std::string ToString(NameCue cue);
std::string_view ToString(CueType type);
std::string_view ToString(RankCue rank);

std::optional<CueType> ParseCueType(std::string_view text);
std::optional<RankCue> ParseRankCue(std::string_view text);

/// Normal cues are bought with gold; the four collection cues are unlocked
/// and upgraded with pieces.
constexpr CueType TypeOf(NameCue cue) {
  return static_cast<std::int32_t>(cue) >= static_cast<std::int32_t>(NameCue::Wooden) ? CueType::Collection
                                                                                       : CueType::Normal;
}

/// The fixed rank of a collection cue (one cue per rank: C Wooden, B Blue,
/// A Noble, S GreenMagic); nothing for normal cues, whose rank is data.
constexpr std::optional<RankCue> CollectionRank(NameCue cue) {
  switch (cue) {
    case NameCue::Wooden: return RankCue::C;
    case NameCue::Blue: return RankCue::B;
    case NameCue::Noble: return RankCue::A;
    case NameCue::GreenMagic: return RankCue::S;
    default: return std::nullopt;
  }
}
