#include "core/io_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/web_config.h"
#include "runtime/log.h"
#include "runtime/stored_settings.h"

namespace {

namespace fs = std::filesystem;

class IOManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pool-io-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    rt::log::setQuiet(true);
    ASSERT_TRUE(rt::setDataDirectory(dir_));
    rt::resetStoredSettings();
    WebConfig::ResetInstance();
    IOManager::ResetInstance();
  }
  void TearDown() override {
    IOManager::ResetInstance();
    WebConfig::ResetInstance();
    rt::resetStoredSettings();
    rt::log::setQuiet(false);
    fs::remove_all(dir_);
  }

  static void useBuildId(const std::string& id) {
    WebConfig::Instance().SetPackageIdentifier(id);
    WebConfig::Instance().InitPhoneInfos();
  }

  // A new process on the same data folder.
  static void restart() {
    IOManager::ResetInstance();
    rt::resetStoredSettings();
  }

  static rt::StoredSettings& stored() { return rt::storedSettings(); }

  std::string settingsFileText() const {
    std::ifstream in(dir_ / "settings.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  rt::LogCapture capture_;
};

TEST_F(IOManagerTest, ScrambledNamesUseTheBuildIdentifierAndTheNameLength) {
  struct Case {
    const char* buildId;
    const char* name;
    const char* expected;
  };
  for (const Case& c : {
           // key "ab4": m^a=0c e^b=07 n^'4'=5a u^a=14
           Case{"ab", "menu", "0c075a14"},
           // key "p11" (eleven characters)
           Case{"p", "abcdefghijk", "1153521454571759581a5a"},
           // no identifier: the key is the bare length "4"; each ^0x34
           Case{"", "menu", "59515a41"},
           // the empty name is the empty text
           Case{"ab", "", ""},
       }) {
    IOManager::ResetInstance();
    useBuildId(c.buildId);
    EXPECT_EQ(IOManager::Instance().ParseKey(c.name), c.expected) << c.buildId << " / " << c.name;
  }
}

TEST_F(IOManagerTest, ANameScrambledBeforeTheIdentifierIsKnownKeepsItsFirstForm) {
  IOManager& io = IOManager::Instance();
  EXPECT_EQ(io.ParseKey("menu"), "59515a41");
  EXPECT_TRUE(capture_.contains("before the build identifier is known"));
  useBuildId("ab");
  EXPECT_EQ(io.ParseKey("menu"), "59515a41");  // memoised
  EXPECT_EQ(io.ParseKey("menv"), "0c075a17");  // new names use the identifier
}

TEST_F(IOManagerTest, ReadDefaultsAreCachedAndWrittenByTheNextSave) {
  useBuildId("com.test.pool");
  IOManager& io = IOManager::Instance();
  EXPECT_EQ(io.GetInt("level", 7), 7);
  EXPECT_EQ(io.GetString("title", "rookie"), "rookie");
  EXPECT_TRUE(io.GetBool("sound", true));
  EXPECT_FALSE(stored().hasKey(io.ParseKey("level")));
  ASSERT_TRUE(io.SaveAll());
  EXPECT_EQ(stored().getInt(io.ParseKey("level")), 7);
  EXPECT_EQ(stored().getText(io.ParseKey("title")), "rookie");
  EXPECT_EQ(stored().getInt(io.ParseKey("sound")), 1);
  // The built-in records' 27 names go in with their defaults too.
  EXPECT_EQ(stored().size(), 27u + 3u);
  EXPECT_EQ(stored().getText(io.ParseKey("KEY_PLAYER_NAME")), "");
  EXPECT_EQ(stored().getInt(io.ParseKey("KEY_PLAYER_AVARTAR_INDEX")), 0);
  EXPECT_EQ(stored().getText(io.ParseKey("KEY_ROBOT_08_CHI")), "");
  EXPECT_EQ(stored().getInt(io.ParseKey("KEY_ROBOT_03_NAME_INDEX")), 0);
}

TEST_F(IOManagerTest, SavingWritesOnlyWhatDiffers) {
  useBuildId("com.test.pool");
  IOManager& io = IOManager::Instance();
  io.Set("gold", "1000", false);
  io.Set("wins", 3, false);
  ASSERT_TRUE(io.SaveAll());
  auto changes = stored().changeCount();
  auto writes = stored().fileWriteCount();

  ASSERT_TRUE(io.SaveAll());
  ASSERT_TRUE(io.Set("wins", 3, true));
  EXPECT_EQ(stored().changeCount(), changes);
  EXPECT_EQ(stored().fileWriteCount(), writes);

  ASSERT_TRUE(io.Set("wins", 4, true));
  EXPECT_EQ(stored().changeCount(), changes + 1);
  EXPECT_EQ(stored().fileWriteCount(), writes + 1);
}

TEST_F(IOManagerTest, DeleteAnswersForCachedStoredAndMissingNames) {
  useBuildId("com.test.pool");
  IOManager::Instance().Set("stored", 1, true);
  restart();
  IOManager& io = IOManager::Instance();
  io.Set("cachedOnly", 2, false);
  EXPECT_TRUE(io.Delete("cachedOnly"));
  EXPECT_TRUE(io.Delete("stored"));
  EXPECT_FALSE(io.Delete("missing"));
  EXPECT_FALSE(io.HasKey("cachedOnly"));
  EXPECT_FALSE(io.HasKey("stored"));
  EXPECT_EQ(io.GetInt("cachedOnly", -1), -1);
  ASSERT_TRUE(io.SaveAll());
  restart();
  EXPECT_FALSE(IOManager::Instance().HasKey("stored"));
}

TEST_F(IOManagerTest, ValuesSurviveARestartUnderScrambledNamesOnly) {
  useBuildId("com.test.pool");
  {
    IOManager& io = IOManager::Instance();
    io.Set("KEY_BILL_GOLD_HAVE", "2500", true);
    io.Set("KEY_BILL_MATCH_WON", 4, true);
    io.Set("flag", true, true);
    io.Set("unsaved", 9, false);
  }
  restart();
  IOManager& io = IOManager::Instance();
  EXPECT_EQ(io.GetString("KEY_BILL_GOLD_HAVE", "0"), "2500");
  EXPECT_EQ(io.GetInt("KEY_BILL_MATCH_WON", 0), 4);
  EXPECT_TRUE(io.GetBool("flag", false));
  EXPECT_TRUE(io.HasKey("flag"));
  EXPECT_EQ(io.GetInt("unsaved", 0), 0);
  std::string file = settingsFileText();
  EXPECT_NE(file.find(io.ParseKey("KEY_BILL_GOLD_HAVE")), std::string::npos);
  EXPECT_EQ(file.find("KEY_BILL"), std::string::npos);
  EXPECT_EQ(file.find("KEY_PLAYER"), std::string::npos);
}

TEST_F(IOManagerTest, DeleteAllErasesEverythingButKeepsTheNameMemo) {
  IOManager& io = IOManager::Instance();
  std::string early = io.ParseKey("early");  // scrambled with no identifier
  useBuildId("com.test.pool");
  io.Set("early", 5, false);
  io.Set("name", "Ana", true);
  stored().setInt("written by someone else", 1);
  ASSERT_TRUE(io.DeleteAll());
  EXPECT_EQ(io.CachedIntCount() + io.CachedStringCount(), 0u);
  EXPECT_EQ(stored().size(), 0u);
  EXPECT_EQ(io.GetInt("early", 11), 11);
  EXPECT_EQ(io.GetString("name", ""), "");
  EXPECT_EQ(io.ParseKey("early"), early);
  restart();
  EXPECT_EQ(stored().size(), 0u);
}

TEST_F(IOManagerTest, BuiltInRecordsLoadTheirStoredValues) {
  useBuildId("com.test.pool");
  {
    IOManager& io = IOManager::Instance();
    io.Set("KEY_PLAYER_NAME", "Ana", false);
    io.Set("KEY_PLAYER_CHIP", "500", false);
    io.Set("KEY_ROBOT_05_AVARTAR_INDEX", 3, false);
    io.Set("KEY_ROBOT_05_NAME_INDEX", 12, true);
  }
  restart();
  IOManager& io = IOManager::Instance();
  EXPECT_EQ(io.Player().Name(), "Ana");
  EXPECT_EQ(io.Player().Chip(), "500");
  EXPECT_EQ(io.Player().AvatarIndex(), 0);
  const IORobot& robot = io.Robot(5);
  EXPECT_EQ(robot.Index(), 5);
  EXPECT_EQ(robot.KeyAvatar(), "KEY_ROBOT_05_AVARTAR_INDEX");
  EXPECT_EQ(robot.KeyChip(), "KEY_ROBOT_05_CHI");
  EXPECT_EQ(robot.AvatarIndex(), 3);
  EXPECT_EQ(robot.Name(), 12);
  EXPECT_EQ(robot.NameIndex(), -1);
  EXPECT_EQ(io.Robot(8).KeyName(), "KEY_ROBOT_08_NAME_INDEX");
}

TEST_F(IOManagerTest, AFailedSaveIsReported) {
  useBuildId("com.test.pool");
  IOManager& io = IOManager::Instance();
  stored().setFaultHook([](rt::StoredSettings::SaveStep) { return true; });
  EXPECT_FALSE(io.Set("gold", "1", true));
  EXPECT_TRUE(io.Set("gold", "2", false));
  EXPECT_EQ(io.GetString("gold", ""), "2");
}

}  // namespace
