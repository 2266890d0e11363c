#pragma once
// A profile on a fresh temporary data folder, with a fixed UTC date and a
// recording online session.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/io_manager.h"
#include "core/web_config.h"
#include "economy/data_manager.h"
#include "economy/profile_online_sync.h"
#include "runtime/log.h"
#include "runtime/stored_settings.h"

class RecordingOnlineSync : public ProfileOnlineSync {
 public:
  bool reachable = true;
  std::vector<std::string> calls;

  bool HasNetworkReachability() const override { return reachable; }
  void updateCoinRequest() override { calls.push_back("Coins"); }
  void UpdateGemRequest() override { calls.push_back("Gems"); }
  void updateBoughtCues() override { calls.push_back("Cues"); }
  void UpdatePieceCue(const PieceCue& p) override { calls.push_back("PieceCue " + p.ToJson()); }
  void UpdateStarCue(const CollectionCueStar& s) override { calls.push_back("CueStar " + s.ToJson()); }
  void UpdateUsedCue(const UsedCue& u) override { calls.push_back("UsedCue " + u.Format()); }
  void UpdateBoughtChats(const std::string& chats) override { calls.push_back("Chats " + chats); }
};

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pool-profile-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    rt::log::setQuiet(true);
    ASSERT_TRUE(rt::setDataDirectory(dir_));
    WebConfig::ResetInstance();
    WebConfig::Instance().SetPackageIdentifier("com.test.pool");
    WebConfig::Instance().InitPhoneInfos();
    setDay(22);
    restart();
  }
  void TearDown() override {
    DataManager::ResetInstance();
    DataManager::SetUtcClock(nullptr);
    IOManager::ResetInstance();
    WebConfig::ResetInstance();
    rt::resetStoredSettings();
    rt::log::setQuiet(false);
    std::filesystem::remove_all(dir_);
  }

  // The UTC date the next profile is built on: December <day>, 2026, 23:30.
  static void setDay(unsigned day) {
    using namespace std::chrono;
    auto when = sys_days{year{2026} / December / day} + hours{23} + minutes{30};
    DataManager::SetUtcClock([when] { return when; });
  }

  // A new process on the same data folder.
  void restart() {
    DataManager::ResetInstance();
    IOManager::ResetInstance();
    rt::resetStoredSettings();
    DataManager::Instance().SetOnlineSync(&online_);
    online_.calls.clear();
  }

  static DataManager& profile() { return DataManager::Instance(); }
  static IOManager& io() { return IOManager::Instance(); }

  std::filesystem::path dir_;
  RecordingOnlineSync online_;
  rt::LogCapture capture_;
};
