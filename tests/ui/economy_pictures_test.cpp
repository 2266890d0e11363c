#include "render_setup.h"

#include <cstdlib>

#include "economy/ads_controller.h"
#include "economy/bi_spin.h"
#include "economy/daily_reward_rules.h"
#include "economy/iap_controller.h"
#include "runtime/render/renderer.h"
#include "shell_fixture.h"

// The economy screens drawn by the headless renderer: the shop and a cue's
// information, the coin and chat packs, the daily reward and a chest opened,
// the wheel turning and paid, the video panel and the store's confirmation.
// The pictures go to the folder POOL_UI_PICTURES names (the docs), else to
// scratch files that are removed again.

namespace {

class DrawnEconomy : public ShellFixture {
 protected:
  void beforeScene() override {
    DataManager& p = DataManager::Instance();
    p.NameUsing("Mia");
    p.GoldHave(64500);
    p.GemHave(35);
    p.AvatarUsing(1);
    p.AddBoughtCue(1);
    p.AddBoughtCue(5);
    p.SetStarCue(NameCue::Wooden, 2);
    p.AddPieceCue(NameCue::Wooden, 7);
    p.AddPieceCue(NameCue::Blue, 23);
    p.AddPieceCue(NameCue::Noble, 4);
    p.AddBoughtChat(0);
    // two daily prizes collected today: the third, a rare chest, is next
    DailyRewardRules::CheckDay();
    p.DailyRewardReceived(2);
    CommandLine options;
    options.screenshot = "ui.png";
    options.width = 1920;
    options.height = 1080;
    std::string why;
    ASSERT_TRUE(setUpRendering(*engine, options, false, why)) << why;
  }
  void picture(const std::string& name) {
    const char* folder = std::getenv("POOL_UI_PICTURES");
    std::filesystem::path file = folder ? std::filesystem::path(folder) / name
                                        : std::filesystem::temp_directory_path() / ("pool-economy-" + name);
    std::string why;
    ASSERT_TRUE(engine->module<rt::Renderer>()->savePng(file, why)) << why;
    EXPECT_GT(std::filesystem::file_size(file), 50000u);
    if (!folder) std::filesystem::remove(file);
  }
};

TEST_F(DrawnEconomy, TheShop) {
  engine->runFrames(10);
  tap("Canvas/Lobby/MainPanel/ShopTile");
  engine->runFrames(90);
  picture("shop.png");
  tap("Canvas/Lobby/ShopPanel/Tabs/CollectionTab");
  engine->runFrames(10);
  picture("shop-collection.png");
  tap("Canvas/Lobby/ShopPanel/Body/Collection/View/Content/Cue6/Cue");
  engine->runFrames(40);
  picture("shop-cue.png");
  back();
  engine->runFrames(40);
  tap("Canvas/Lobby/ShopPanel/Tabs/CoinsTab");
  engine->runFrames(10);
  picture("shop-coins.png");
  tap("Canvas/Lobby/ShopPanel/Body/Coins/Pack3/Buy");
  engine->runFrames(40);
  picture("purchase-confirm.png");
  tap("IAPController/PurchaseCanvas/PurchasePopup/Panel/Cancel");
  engine->runFrames(40);
  tap("Canvas/Lobby/ShopPanel/Tabs/ChatTab");
  engine->runFrames(10);
  picture("shop-chat.png");
}

TEST_F(DrawnEconomy, TheDailyRewardAndAChest) {
  engine->runFrames(10);
  tap("Canvas/Lobby/MainPanel/DailyTile");
  engine->runFrames(40);
  picture("daily-reward.png");
  tap("Popups/DailyRewardPopup/Panel/Watch");
  engine->runFrames(60);
  picture("video-panel.png");
  watchVideoToItsEnd();
  engine->runFrames(30);
  ASSERT_TRUE(object("Popups/RewardPopup/Panel/Chest").activeInHierarchy()) << "the prize is the rare chest";
  picture("chest-opened.png");
}

TEST_F(DrawnEconomy, TheWheel) {
  engine->runFrames(10);
  tap("Canvas/Lobby/MainPanel/WheelTile");
  engine->runFrames(90);
  picture("wheel.png");
  tap("Canvas/Lobby/WheelPanel/Side/Spin");
  engine->runFrames(150);
  picture("wheel-spinning.png");
  auto& wheel = component<BISpin>("Canvas/Lobby/WheelPanel");
  for (int i = 0; i < 600 && wheel.spinning(); ++i) engine->runFrame();
  engine->runFrames(30);
  picture("wheel-paid.png");
}

}  // namespace
