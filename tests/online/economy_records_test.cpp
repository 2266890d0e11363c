#include "economy/shop_controller.h"

#include <gtest/gtest.h>

#include "economy/bi_spin.h"
#include "economy/data_manager.h"
#include "economy/local_ads.h"
#include "runtime/ui/scroll_rect.h"
#include "session_fixture.h"

// Every change the economy screens make reaches the player's records on a
// real server: cues bought and used, a chat pack, a collection cue unlocked
// and raised a star, a spin of the wheel, a daily prize and a coin pack.

namespace {

const std::string kShop = "Canvas/Lobby/ShopPanel";

class EconomyRecords : public SessionFixture {
 protected:
  void beforeLogin() override {
    DataManager& p = DataManager::Instance();
    p.GoldHave(60000);
    p.GemHave(20);
    p.AddPieceCue(NameCue::Wooden, 15);
  }
  /// The backend's records say what the profile says (waits for the
  /// writes). Gems are written when they change, not at the login.
  void expectRecordsFollowTheProfile(const std::string& after, bool gems = false) {
    DataManager& p = profile();
    std::map<std::string, std::string> want = {
        {"Coins", std::to_string(p.GoldHave())}, {"Cues", p.OwnedCue()},
        {"PieceCue", p.PieceCue().ToJson()},      {"CueStar", p.CollectionCueStars().ToJson()},
        {"UsedCue", p.UsedCue().Format()},       {"Chats", p.OwnedChats()}};
    if (gems) want["Gems"] = std::to_string(p.GemHave());
    std::string id = deviceId();
    std::map<std::string, std::string> have;
    bool same = runUntil([&] {
      have = recordsOfDevice(id);
      for (const auto& [key, value] : want)
        if (have[key] != value) return false;
      return true;
    }, 8);
    for (const auto& [key, value] : want) EXPECT_EQ(have[key], value) << key << " after " << after;
    ASSERT_TRUE(same);
  }
  void openLobby(const std::string& tile) {
    tap("Canvas/Lobby/MainPanel/" + tile);
    runUntil([] { return false; }, 1.6f);
  }
};

TEST_F(EconomyRecords, EachChangeOfTheScreensReachesTheBackendRecords) {
  ASSERT_TRUE(reachMenuLoggedIn());
  runUntil([] { return false; }, 0.5f);
  expectRecordsFollowTheProfile("the login");

  openLobby("ShopTile");
  const std::string rows = kShop + "/Body/Normal/View/Content/";
  component<rt::ScrollRect>(kShop + "/Body/Normal/View").setVerticalNormalizedPosition(0.5f);
  engine->runFrames(2);
  tap(rows + "Cue3/Buy");  // Dragon Tail, 50 000
  ASSERT_TRUE(profile().IsOwnedCue(3));
  tap(rows + "Cue3/Buy");
  ASSERT_EQ(profile().UsedCue().index, 3);
  expectRecordsFollowTheProfile("a cue bought and used");

  tap(kShop + "/Tabs/ChatTab");
  engine->runFrames(2);
  tap(kShop + "/Body/Chat/Packs/Pack1/Buy");
  ASSERT_EQ(profile().OwnedChats(), ";'1'");
  expectRecordsFollowTheProfile("a chat pack bought");

  tap(kShop + "/Tabs/CollectionTab");
  const std::string wooden = kShop + "/Body/Collection/View/Content/Cue5/";
  tap(wooden + "Upgrade");
  ASSERT_TRUE(profile().IsOwnedCue(5));
  tap(wooden + "Upgrade");
  ASSERT_EQ(profile().GetStar(NameCue::Wooden), 1);
  expectRecordsFollowTheProfile("a collection cue unlocked and raised a star");

  tap(kShop + "/Back");
  runUntil([] { return false; }, 1.6f);
  // a spin for gems: the day's free spin is used and there is no video
  profile().FreeSpinLuckyWheelDaily(false);
  LocalAds::SetMode(AdsMode::NoFill);
  openLobby("WheelTile");
  auto& wheel = component<BISpin>("Canvas/Lobby/WheelPanel");
  ASSERT_EQ(wheel._SpinButtonState, SpinButtonState::SPEND_GEM);
  tap("Canvas/Lobby/WheelPanel/Side/Spin");
  ASSERT_TRUE(wheel.spinning());
  ASSERT_TRUE(runUntil([&] { return !wheel.spinning(); }, 12));
  expectRecordsFollowTheProfile("a spin of the wheel for gems", true);
  LocalAds::SetMode(AdsMode::Ready);
  tap("Popups/RewardPopup/Panel/Ok");
  runUntil([] { return false; }, 0.5f);

  // a daily prize, for a short video
  ads()->rewardedSeconds = 1;
  tap("Canvas/Lobby/WheelPanel/Back");
  runUntil([] { return false; }, 1.6f);
  tap("Canvas/Lobby/MainPanel/DailyTile");
  runUntil([] { return false; }, 0.5f);
  tap("Popups/DailyRewardPopup/Panel/Watch");
  watchVideoToItsEnd();
  ASSERT_EQ(profile().DailyRewardReceived(), 1);
  expectRecordsFollowTheProfile("a daily prize", true);
}

TEST_F(EconomyRecords, ACoinPackBoughtInTheStoreReachesTheCoinsRecord) {
  ASSERT_TRUE(reachMenuLoggedIn());
  std::uint64_t gold = profile().GoldHave();
  openLobby("ShopTile");
  tap(kShop + "/Tabs/CoinsTab");
  tap(kShop + "/Body/Coins/Pack2/Buy");
  runUntil([] { return false; }, 0.5f);
  tapObject(object("IAPController/PurchaseCanvas/PurchasePopup/Panel/Buy"));
  ASSERT_EQ(profile().GoldHave(), gold + 5000);
  expectRecordsFollowTheProfile("a coin pack");
}

}  // namespace
