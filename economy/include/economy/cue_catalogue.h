#pragma once
// The nine cues' data, read from the cue catalogue document
// (assets/data/cues.json). Force and aim are on the shop's scale, ten times
// finer than the match uses; time and bonus are the same on both.

#include "match/cue_properties.h"
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/name_cue.h"

/// Force, aim, time and bonus on the shop scale.
struct CueStats {
  std::int32_t force = 0;
  std::int32_t aim = 0;
  std::int32_t time = 0;
  std::int32_t bonus = 0;

  CueStats operator+(const CueStats& o) const {
    return {force + o.force, aim + o.aim, time + o.time, bonus + o.bonus};
  }
  bool operator==(const CueStats&) const = default;
};

/// Shop force or aim -> match force or aim (45 -> 4, 9 -> 0).
constexpr std::int32_t ToMatchScale(std::int32_t shopValue) { return shopValue / 10; }

/// The match attributes of a cue with the given shop-scale stats.
CueProperties ToMatchAttributes(NameCue cue, const CueStats& stats);

inline constexpr int kMaxStars = 5;

struct CueData {
  NameCue index = NameCue::Classic;
  CueType type = CueType::Normal;
  std::string name;
  RankCue rank = RankCue::C;
  /// Stars shown for a normal cue; collection cues take theirs from the profile.
  std::int32_t star = 0;
  /// Attributes before any star.
  CueStats base;
  /// Gold price of a normal cue.
  std::uint64_t price = 0;
  /// Pieces that unlock a collection cue.
  std::int32_t pieceNeed = 0;
  /// Entry s: pieces to go from s to s + 1 stars.
  std::array<std::int32_t, kMaxStars> pieceNeedPerStar{};
  /// Entry s: increments gained on reaching star s + 1.
  std::array<CueStats, kMaxStars> attributeStar{};

  /// Base attributes plus the increments of the first `stars` stars.
  CueStats EffectiveAttributes(std::int32_t stars) const;
  /// Pieces for the next star, or nothing at five stars.
  std::optional<std::int32_t> NextStarRequirement(std::int32_t stars) const;
};

class CueCatalogue {
 public:
  /// Where the catalogue document lives inside the asset folder.
  static constexpr std::string_view kAssetPath = "data/cues.json";

  /// Reads and checks the catalogue document. Nothing (with log lines naming
  /// the file and every problem) when it cannot be read or is not sound.
  static std::optional<CueCatalogue> Load(const std::filesystem::path& file);
  /// The same from text; source names it in log lines.
  static std::optional<CueCatalogue> Parse(std::string_view text, std::string_view source);

  /// The catalogue the game runs with, installed once at start-up; null before.
  static const CueCatalogue* Current();
  static void Install(CueCatalogue catalogue);

  const CueData& Cue(NameCue cue) const { return cues_[static_cast<std::size_t>(cue)]; }
  const std::array<CueData, kCueCount>& Cues() const { return cues_; }

  /// The nine cues' base attributes on the match scale, by cue index: what
  /// the cue attribute register is filled with.
  std::vector<CueProperties> MatchAttributes() const;

 private:
  std::array<CueData, kCueCount> cues_;
};
