#pragma once
// The player's stored settings: a small map of names to 32-bit integers or
// texts, kept in one JSON file of the data folder. A name holds one kind at a
// time; setting the other kind replaces it, as a phone's preferences store
// does. Saving is atomic: a crash or a failed write never leaves a
// half-written file behind, only the previous one or the new one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rt {

class StoredSettings {
 public:
  /// The steps of an atomic save, in order; a fault hook may fail any of them.
  enum class SaveStep { OpenTemp, WriteTemp, SyncTemp, CloseTemp, Rename, SyncFolder };

  /// Called before each save step; returning true makes that step fail as if
  /// the system had refused it. For tests of interrupted saves.
  using FaultHook = std::function<bool(SaveStep)>;

  static constexpr std::string_view kDefaultFileName = "settings.json";

  /// Opens (loads) the settings file `fileName` in `folder`. A missing file is
  /// an empty store; an unreadable or corrupt one is logged, moved aside under
  /// a timestamped name and the store starts empty.
  explicit StoredSettings(std::filesystem::path folder,
                          std::string fileName = std::string(kDefaultFileName));

  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  /// True when the name holds a value of either kind.
  bool hasKey(std::string_view name) const;

  /// The integer under name, or nothing when absent or held as text.
  std::optional<std::int32_t> getInt(std::string_view name) const;
  std::int32_t getInt(std::string_view name, std::int32_t defaultValue) const;

  /// The text under name, or nothing when absent or held as an integer.
  std::optional<std::string> getText(std::string_view name) const;
  std::string getText(std::string_view name, std::string_view defaultValue) const;

  void setInt(std::string_view name, std::int32_t value);
  void setText(std::string_view name, std::string_view value);

  /// Removes the name; true when it was there.
  bool deleteKey(std::string_view name);
  /// Removes every name.
  void deleteAll();

  /// Writes the store to disk atomically when it changed since the last
  /// successful save. False (with a log line naming the file and the error)
  /// when the write failed; the previous file is then still intact.
  bool save();

  /// True when there are changes not yet saved.
  bool dirty() const { return dirty_; }

  /// Number of set/delete calls that changed a value, for tests that check
  /// which writes reach the store.
  std::uint64_t changeCount() const { return changeCount_; }
  /// Number of saves that actually wrote the file.
  std::uint64_t fileWriteCount() const { return fileWriteCount_; }

  std::size_t size() const { return values_.size(); }
  const std::filesystem::path& filePath() const { return file_; }

  void setFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }

 private:
  using Value = std::variant<std::int32_t, std::string>;

  void load();
  bool moveAside(std::string_view reason);
  bool fails(SaveStep step) const { return faultHook_ && faultHook_(step); }
  void markChanged();

  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  // Set while a corrupt file could not be moved aside; save() retries the move
  // first so the corrupt file is never overwritten unseen.
  bool corruptFileInPlace_ = false;
  std::uint64_t changeCount_ = 0;
  std::uint64_t fileWriteCount_ = 0;
  FaultHook faultHook_;
};

/// Sets the per-player data folder (the app's --data-dir), creating it when
/// needed. False, with a log line, when the folder cannot be created. Set it
/// once at start-up; a store already open on another folder is dropped.
bool setDataDirectory(const std::filesystem::path& folder);

/// The data folder: the one set by setDataDirectory, else $XDG_DATA_HOME/pool,
/// else $HOME/.local/share/pool. Created on first use.
const std::filesystem::path& dataDirectory();

/// The default data folder for the given environment values (either may be
/// null or empty): XDG_DATA_HOME/pool when that is an absolute path, else
/// HOME/.local/share/pool, else ./pool-data.
std::filesystem::path defaultDataDirectory(const char* xdgDataHome, const char* home);

/// The game's stored settings, opened on dataDirectory() on first use.
StoredSettings& storedSettings();

/// Forgets the open store (unsaved changes are dropped); the next
/// storedSettings() reads the file again, as a restarted game would.
void resetStoredSettings();

}  // namespace rt
