#pragma once
// The computer opponents: a table of ordinary people's names with their sex,
// and which avatar pictures suit each sex. The names live in a data document
// (data/bot_names.json) loaded once at start-up.

#include <filesystem>
#include <string>
#include <vector>

#include "match/enums.h"

enum class Sex : int { Male = 0, Female = 1 };

struct BotEntry {
  std::string name;
  ::Sex sex = ::Sex::Male;
};

class BotInfo {
 public:
  static constexpr const char* kAssetPath = "data/bot_names.json";

  /// Reads the name table; false, with the reason logged, when the document
  /// is missing or malformed (the table then stays as it was).
  static bool Load(const std::filesystem::path& file);

  static const std::vector<BotEntry>& NameAndSex();
  static const std::vector<int> ListSpriteMale;
  static const std::vector<int> ListSpriteFemale;

  /// The cue the computer plays with at a table: MaCao Classic, Paris Iron,
  /// New York Wooden, Cairo Blue.
  static int ComputerCueOfRoom(::RoomName room);
  /// Puts that cue's attributes (from the cue register) in the opponent's
  /// cue fields of the match record.
  static void SeatComputerCue(::RoomName room);
  /// The opponent's cue of an offline match: the computer's cue of the
  /// match's room, or in practice the player's own cue in use.
  static void SeatOpponentCue(bool computer);
};
