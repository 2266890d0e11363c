#pragma once
// The computer opponents: a table of ordinary people's names with their sex,
// and which avatar pictures suit each sex. The names live in a data document
// (data/bot_names.json) loaded once at start-up.

#include <filesystem>
#include <string>
#include <vector>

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
};
