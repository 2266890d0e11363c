#include "core/web_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "runtime/log.h"

namespace {

namespace fs = std::filesystem;

class WebConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pool-webconfig-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    WebConfig::ResetInstance();
    rt::log::setQuiet(true);
  }
  void TearDown() override {
    rt::log::setQuiet(false);
    WebConfig::ResetInstance();
    fs::remove_all(dir_);
  }
  fs::path write(const std::string& text) {
    fs::path p = dir_ / "app_config.json";
    std::ofstream(p) << text;
    return p;
  }
  fs::path dir_;
  rt::LogCapture capture_;
};

TEST_F(WebConfigTest, TheShippedSettingsGiveTheBuildIdentifier) {
  ASSERT_TRUE(WebConfig::Instance().LoadAppConfig(fs::path(POOL_SOURCE_DIR) / "assets" / WebConfig::kAppConfigAssetPath));
  EXPECT_EQ(WebConfig::Instance().BuildID(), "com.bluefelt.pool8ball");
}

TEST_F(WebConfigTest, ABadSettingsDocumentIsReportedAndChangesNothing) {
  WebConfig::Instance().SetPackageIdentifier("com.before.game");
  WebConfig::Instance().InitPhoneInfos();
  for (std::string text : {std::string("{\"packageIdentifier\": \"com.x"), std::string("[]"),
                           std::string("{}"), std::string("{\"packageIdentifier\": 5}"),
                           std::string("{\"packageIdentifier\": \"\"}"),
                           std::string("{\"packageIdentifier\": \"has space.x\"}")}) {
    capture_.clear();
    EXPECT_FALSE(WebConfig::Instance().LoadAppConfig(write(text))) << text;
    EXPECT_TRUE(capture_.contains((dir_ / "app_config.json").string())) << text;
    EXPECT_EQ(WebConfig::Instance().BuildID(), "com.before.game");
  }
  EXPECT_FALSE(WebConfig::Instance().LoadAppConfig(dir_ / "missing.json"));
}

}  // namespace
