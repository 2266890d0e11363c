#pragma once
// Settings of the menu read from a data document (data/menu_settings.json),
// so nothing secret is built into the program.

#include <filesystem>
#include <string>

class MenuSettings {
 public:
  static constexpr const char* kAssetPath = "data/menu_settings.json";
  static constexpr const char* kDefaultAddCoinsHackString = "Trick:GoldPile";

  static MenuSettings& Instance();

  /// Reads the document; a missing file keeps the defaults, an unsound one
  /// is reported and keeps them too. False when the file could not be used.
  bool Load(const std::filesystem::path& file);
  bool loaded() const { return loaded_; }

  /// The rename dialog's test-gold name; empty: none.
  std::string addCoinsHackString = kDefaultAddCoinsHackString;

 private:
  bool loaded_ = false;
};
