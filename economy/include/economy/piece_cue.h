#pragma once
// Pieces and stars of the four collection cues. Each record is stored, and
// sent to the backend, as a JSON object with exactly its four members in
// declaration order, e.g.
// {"Wooden_Piece":0,"Blue_Piece":2,"Noble_Piece":0,"GreenMagic_Piece":1}

#include <cstdint>
#include <string>
#include <string_view>

#include "economy/name_cue.h"

struct PieceCue {
  std::int32_t Wooden_Piece = 0;
  std::int32_t Blue_Piece = 0;
  std::int32_t Noble_Piece = 0;
  std::int32_t GreenMagic_Piece = 0;

  /// The member of a collection cue; nullptr for any other cue.
  std::int32_t* Field(NameCue cue);
  std::string ToJson() const;
  /// Reads text into out. Members that are missing read as 0 and unknown
  /// members are ignored; false when the text is not a JSON object or a
  /// member is not a 32-bit integer (that member is then 0).
  static bool FromJson(std::string_view text, PieceCue& out);

  bool operator==(const PieceCue&) const = default;
};

struct CollectionCueStar {
  std::int32_t Wooden_Star = 0;
  std::int32_t Blue_Star = 0;
  std::int32_t Noble_Star = 0;
  std::int32_t GreenMagic_Star = 0;

  std::int32_t* Field(NameCue cue);
  std::string ToJson() const;
  static bool FromJson(std::string_view text, CollectionCueStar& out);

  bool operator==(const CollectionCueStar&) const = default;
};
