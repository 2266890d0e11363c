/*
 * Exercises a key-value store kept in a JSON file, mostly by closing one store and opening another
 * on the same folder, so that what is checked came from disk. Saves are made to fail at chosen
 * steps through a fault hook, and damaged files are written by hand, to show that old data
 * survives and is reported. Each fixture test has its own temporary folder and log capture. The
 * last tests cover how the data folder is chosen and the shared store that opens in it.
 */
#include "runtime/stored_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtime/log.h"

namespace {

namespace fs = std::filesystem;
using Step = rt::StoredSettings::SaveStep;

class StoredSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pool-settings-XXXXXX").string();
    // mkdtemp replaces the X's in place, which is why the pattern is a writable string and holds
    // the real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Many tests provoke errors on purpose. Quiet mode does not keep messages from capture_, which
    // those tests read.
    rt::log::setQuiet(true);
  }
  void TearDown() override {
    rt::log::setQuiet(false);
    // Drops the shared store before its folder is removed, so it doesn't carry over into another
    // test.
    rt::resetStoredSettings();
    fs::remove_all(dir_);
  }

  fs::path file() const { return dir_ / "settings.json"; }

  void writeFile(const fs::path& path, const std::string& text) {
    // Binary mode on both sides keeps the bytes unchanged, as the corrupt-file tests compare them
    // exactly.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir_)) {
      // rfind with position 0 can match only at the start, which makes this a prefix test.
      if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
    }
    return found;
  }

  fs::path dir_;
  rt::LogCapture capture_;
};

// The inner scope destroys the first store, so the second has nothing but the file to go by.
TEST_F(StoredSettingsTest, ValuesSurviveARestartWithTheirKinds) {
  {
    rt::StoredSettings s(dir_);
    s.setInt("gold", 1500);
    s.setInt("negative", -7);
    s.setText("name", "Ana \xc3\xa9");
    s.setText("kind", "text first");
    s.setInt("kind", 3);  // replaces the text: one kind per name
    ASSERT_TRUE(s.save());
  }
  rt::StoredSettings s(dir_);
  EXPECT_EQ(s.getInt("gold"), 1500);
  EXPECT_EQ(s.getInt("negative"), -7);
  EXPECT_EQ(s.getText("name"), "Ana \xc3\xa9");
  EXPECT_EQ(s.getInt("kind"), 3);
  EXPECT_EQ(s.getText("kind"), std::nullopt);
  EXPECT_EQ(s.getText("gold", "dflt"), "dflt");  // held as an integer, not a text
  EXPECT_EQ(s.getInt("missing", 42), 42);
  EXPECT_FALSE(s.hasKey("missing"));
  // gold, negative, name and kind; kind counts once although it was set twice.
  EXPECT_EQ(s.size(), 4u);
}

TEST_F(StoredSettingsTest, DeleteAndDeleteAllAreSaved) {
  {
    rt::StoredSettings s(dir_);
    s.setInt("a", 1);
    s.setText("b", "x");
    s.setInt("c", 2);
    EXPECT_TRUE(s.deleteKey("a"));
    EXPECT_FALSE(s.deleteKey("a"));
    ASSERT_TRUE(s.save());
  }
  {
    rt::StoredSettings s(dir_);
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_TRUE(s.hasKey("b"));
    s.deleteAll();
    EXPECT_EQ(s.size(), 0u);
    ASSERT_TRUE(s.save());
  }
  rt::StoredSettings s(dir_);
  EXPECT_EQ(s.size(), 0u);
}

TEST_F(StoredSettingsTest, SaveWritesOnlyWhenSomethingChanged) {
  rt::StoredSettings s(dir_);
  s.setInt("a", 1);
  ASSERT_TRUE(s.save());
  // The write count tells a real write from a save() that returns true because there was nothing
  // to do.
  EXPECT_EQ(s.fileWriteCount(), 1u);
  s.setInt("a", 1);  // same value: no change
  EXPECT_FALSE(s.dirty());
  ASSERT_TRUE(s.save());
  EXPECT_EQ(s.fileWriteCount(), 1u);
  s.setInt("a", 2);
  ASSERT_TRUE(s.save());
  EXPECT_EQ(s.fileWriteCount(), 2u);
}

// SyncFolder is absent from the list because it comes after the rename, when the new file is
// already in place; the next test covers it.
TEST_F(StoredSettingsTest, AFailedSaveAtAnyStepBeforeTheRenameKeepsTheOldFile) {
  for (Step failing : {Step::OpenTemp, Step::WriteTemp, Step::SyncTemp, Step::CloseTemp, Step::Rename}) {
    SCOPED_TRACE(static_cast<int>(failing));
    // Without this, the second round would load gold 100 and name "old", set the same values
    // again, and its first save would write nothing.
    fs::remove(file());
    {
      rt::StoredSettings s(dir_);
      s.setInt("gold", 100);
      s.setText("name", "old");
      ASSERT_TRUE(s.save());
      s.setInt("gold", 999);
      s.setText("name", "new");
      // Returning true makes that step fail. The hook is set after the first save, so only the
      // second one is hit.
      s.setFaultHook([failing](Step step) { return step == failing; });
      capture_.clear();
      EXPECT_FALSE(s.save());
      EXPECT_TRUE(capture_.contains(file().string()));
      EXPECT_TRUE(s.dirty());
      // Checked before a store is reopened, since opening also removes leftover temporary files
      // and would hide one.
      EXPECT_TRUE(filesStartingWith("settings.json.tmp").empty());
    }
    rt::StoredSettings reopened(dir_);
    EXPECT_EQ(reopened.getInt("gold"), 100);
    EXPECT_EQ(reopened.getText("name"), "old");
  }
}

TEST_F(StoredSettingsTest, AFailedFolderSyncReportsFailureAndRetriesLater) {
  rt::StoredSettings s(dir_);
  s.setInt("gold", 5);
  s.setFaultHook([](Step step) { return step == Step::SyncFolder; });
  EXPECT_FALSE(s.save());
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(rt::StoredSettings(dir_).getInt("gold"), 5);  // the new file is complete
  // With the hook gone, save() tries again because the failed attempt left the store dirty.
  s.setFaultHook(nullptr);
  EXPECT_TRUE(s.save());
  EXPECT_FALSE(s.dirty());
}

TEST_F(StoredSettingsTest, AFileLeftByASaveCutShortIsIgnored) {
  {
    rt::StoredSettings s(dir_);
    s.setInt("gold", 100);
    ASSERT_TRUE(s.save());
  }
  // Imitates a process that stopped halfway through writing its temporary file.
  writeFile(dir_ / "settings.json.tmp-12345", "{\"values\":{\"gold\":");
  rt::StoredSettings s(dir_);
  EXPECT_EQ(s.getInt("gold"), 100);
  EXPECT_TRUE(filesStartingWith("settings.json.tmp").empty());
}

TEST_F(StoredSettingsTest, ACorruptFileIsMovedAsideAndReported) {
  // Cut off, empty, a list where an object is needed, and an object whose "values" is a number.
  for (std::string garbage : {std::string("{\"values\":{\"gold\":12"), std::string(""),
                              std::string("[1,2,3]"), std::string("{\"values\":7}")}) {
    SCOPED_TRACE(garbage);
    // Removes the last round's file and its moved copy, as exactly one copy is expected below. The
    // names are collected before the loop starts, so nothing is deleted during the folder scan.
    for (const auto& p : filesStartingWith("settings.json")) fs::remove(p);
    writeFile(file(), garbage);
    capture_.clear();
    rt::StoredSettings s(dir_);
    EXPECT_EQ(s.size(), 0u);
    auto aside = filesStartingWith("settings.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), garbage);
    // the name carries a UTC stamp such as 20261222T231500Z
    EXPECT_EQ(aside[0].filename().string().size(), std::string("settings.json.corrupt-20261222T231500Z").size());
    EXPECT_TRUE(capture_.contains(aside[0].string()));
    s.setInt("gold", 1);
    ASSERT_TRUE(s.save());
    // Saving again must write a new settings.json and leave the moved copy alone.
    EXPECT_EQ(readFile(aside[0]), garbage);
    EXPECT_EQ(rt::StoredSettings(dir_).getInt("gold"), 1);
  }
}

TEST_F(StoredSettingsTest, EntriesOfAnUnknownKindAreDroppedButTheOriginalIsKept) {
  // c is a fraction, d a list, and e is 2^32, one more than 32 bits can hold; a and b are still
  // usable.
  const std::string text =
      R"({"format":"pool-stored-settings","version":1,"values":{"a":1,"b":"x","c":1.5,"d":[1],"e":4294967296}})";
  writeFile(file(), text);
  rt::StoredSettings s(dir_);
  EXPECT_EQ(s.getInt("a"), 1);
  EXPECT_EQ(s.getText("b"), "x");
  EXPECT_FALSE(s.hasKey("c"));
  EXPECT_FALSE(s.hasKey("d"));
  EXPECT_FALSE(s.hasKey("e"));
  EXPECT_TRUE(capture_.contains("entry c"));
  auto aside = filesStartingWith("settings.json.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readFile(aside[0]), text);
}

TEST(DataDirectory, DefaultFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path expected;
  };
  // An absolute XDG folder wins. An empty, unset or relative one falls back to the home folder,
  // and with neither set the result is a relative folder.
  for (const Case& c : {Case{"/x/data", "/home/p", "/x/data/pool"},
                        Case{"", "/home/p", "/home/p/.local/share/pool"},
                        Case{nullptr, "/home/p", "/home/p/.local/share/pool"},
                        Case{"relative/data", "/home/p", "/home/p/.local/share/pool"},
                        Case{nullptr, nullptr, "pool-data"}}) {
    EXPECT_EQ(rt::defaultDataDirectory(c.xdg, c.home), c.expected);
  }
}

TEST_F(StoredSettingsTest, TheGameStoreOpensInTheChosenDataFolder) {
  fs::path folder = dir_ / "nested" / "data";
  // Neither level of the folder exists yet, so this call has to create both.
  ASSERT_TRUE(rt::setDataDirectory(folder));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(rt::dataDirectory(), folder);
  rt::storedSettings().setText("k", "v");
  ASSERT_TRUE(rt::storedSettings().save());
  EXPECT_EQ(rt::storedSettings().filePath(), folder / "settings.json");
  rt::storedSettings().setText("k", "unsaved");
  // Discards the store in memory with its unsaved change; the next storedSettings() opens the file
  // again and finds "v".
  rt::resetStoredSettings();
  EXPECT_EQ(rt::storedSettings().getText("k"), "v");
}

}  // namespace
