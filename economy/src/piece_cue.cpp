/*
 * Stores and loads one counter for each of four collection cues as a flat JSON object, once for
 * pieces and once for stars. Both classes pass their key names and their members to the same
 * helpers, so names, members and the cues from Wooden onward must keep one common order.
 */
#include "economy/piece_cue.h"

#include <array>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Members = std::array<std::int32_t*, 4>;
using Names = std::array<const char*, 4>;

constexpr Names kPieceNames = {"Wooden_Piece", "Blue_Piece", "Noble_Piece", "GreenMagic_Piece"};
constexpr Names kStarNames = {"Wooden_Star", "Blue_Star", "Noble_Star", "GreenMagic_Star"};

std::int32_t* fieldOf(const Members& members, NameCue cue) {
  // Counted from Wooden, so Wooden gives 0, while the cue just before it gives -1 and nullptr.
  auto i = static_cast<std::int32_t>(cue) - static_cast<std::int32_t>(NameCue::Wooden);
  return i >= 0 && i < 4 ? members[static_cast<std::size_t>(i)] : nullptr;
}

std::string toJson(const Names& names, const std::array<std::int32_t, 4>& values) {
  // Doubled braces are fmt's escape for a literal brace.
  return fmt::format(R"({{"{}":{},"{}":{},"{}":{},"{}":{}}})", names[0], values[0], names[1], values[1],
                     names[2], values[2], names[3], values[3]);
}

bool fromJson(std::string_view text, const Names& names, const Members& members) {
  // Clearing first means that a missing key or a failed parse leaves zeros and not old counts.
  for (std::int32_t* m : members) *m = 0;
  auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) return false;
  bool ok = true;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto it = doc.find(names[i]);
    if (it == doc.end()) continue;
    // The parser stores non-negative integers as unsigned and negative ones as signed, so -5 is
    // checked here and 5 in the branch below. 2147483648 or 1.5 passes neither: its field stays 0
    // and the result becomes false, but the remaining keys are still read.
    if (it->is_number_integer() && !it->is_number_unsigned()) {
      auto v = it->get<std::int64_t>();
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
        *members[i] = static_cast<std::int32_t>(v);
        continue;
      }
    } else if (it->is_number_unsigned() &&
               it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      *members[i] = static_cast<std::int32_t>(it->get<std::uint64_t>());
      continue;
    }
    ok = false;
  }
  return ok;
}

}  // namespace

// The pointer leads into this object and must not outlive it; a normal cue gives nullptr.
std::int32_t* PieceCue::Field(NameCue cue) {
  return fieldOf({&Wooden_Piece, &Blue_Piece, &Noble_Piece, &GreenMagic_Piece}, cue);
}

std::string PieceCue::ToJson() const {
  return toJson(kPieceNames, {Wooden_Piece, Blue_Piece, Noble_Piece, GreenMagic_Piece});
}

bool PieceCue::FromJson(std::string_view text, PieceCue& out) {
  return fromJson(text, kPieceNames, {&out.Wooden_Piece, &out.Blue_Piece, &out.Noble_Piece, &out.GreenMagic_Piece});
}

std::int32_t* CollectionCueStar::Field(NameCue cue) {
  return fieldOf({&Wooden_Star, &Blue_Star, &Noble_Star, &GreenMagic_Star}, cue);
}

std::string CollectionCueStar::ToJson() const {
  return toJson(kStarNames, {Wooden_Star, Blue_Star, Noble_Star, GreenMagic_Star});
}

bool CollectionCueStar::FromJson(std::string_view text, CollectionCueStar& out) {
  return fromJson(text, kStarNames, {&out.Wooden_Star, &out.Blue_Star, &out.Noble_Star, &out.GreenMagic_Star});
}
