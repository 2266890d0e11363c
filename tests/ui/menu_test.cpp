#include "ui/main_menu_manager.h"

#include <fstream>

#include "economy/gold_format.h"
#include "match/static_strings.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/input_field.h"
#include "shell_fixture.h"
#include "ui/gift_popup.h"
#include "ui/init_menu_script.h"
#include "ui/menu_settings.h"
#include "ui/notice_popups.h"
#include "ui/selected_table_button.h"
#include "ui/setting_popup.h"

// The menu scene: the back key, the table buttons' gold check, the match
// set-up, renaming, the settings popup and switching user.

namespace {

class Menu : public ShellFixture {
 protected:
  MainMenuManager& lobby() { return component<MainMenuManager>("Canvas/Lobby"); }
  InitMenuScript& menu() { return component<InitMenuScript>("Menu"); }
  NoticeExitMainMenuPopup& exitPopup() { return component<NoticeExitMainMenuPopup>("Popups/ExitPopup"); }
  void openTables() {
    tap("Canvas/Lobby/MainPanel/PlayCard/Go");
    engine->runFrames(90);
  }
  void setGold(std::uint64_t gold) {
    profile().GoldHave(gold);
    lobby().UpdateGold(gold);
  }
};

TEST_F(Menu, TwoBackPressesATenthOfASecondApartActOnce) {
  back();
  EXPECT_TRUE(exitPopup().showing()) << "the first press asks to quit";
  engine->runFrames(3);  // the second press 0.1 s after the first (a press takes 3 frames here)
  back();
  EXPECT_TRUE(exitPopup().showing()) << "the second press was ignored, so the question stays";
  engine->runFrames(40);
  back();
  EXPECT_FALSE(exitPopup().showing()) << "a later press closes the top popup";
  EXPECT_FALSE(PopupManager::Instance().HavePopupShowing());
}

TEST_F(Menu, TheBackKeyLeavesTheTableLobbyAndWaitsWhileAnotherScreenHasIt) {
  openTables();
  lobby().SetAnotherTabUsing(true);
  back();
  EXPECT_EQ(lobby().lobbyStay, LobbyName::_8Ball) << "another screen has the back key";
  lobby().SetAnotherTabUsing(false);
  engine->runFrames(40);
  back();
  EXPECT_EQ(lobby().lobbyStay, LobbyName::Main);
  engine->runFrames(90);
  EXPECT_NEAR(object("Canvas/Lobby/MainPanel").transform().localPosition().x, 0, 0.5f);
}

TEST_F(Menu, ATableButtonChecksTheGoldAgainstItsFee) {
  openTables();
  const std::string table = "Canvas/Lobby/TablesPanel/Tables/Table";
  std::vector<bool> finding;
  Subscription<bool> sub;
  sub.Join(SelectedTabluButtonClicked::OnUpdateFindingStatus, [&](bool v) { finding.push_back(v); });

  // below the fee, 200 or more: the notice
  setGold(999);
  tap(table + "1");
  auto& notice = component<NoticePopup>("Popups/NoticePopup");
  EXPECT_TRUE(notice.showing());
  EXPECT_EQ(component<rt::Text>("Popups/NoticePopup/Panel/Message").text, StaticStrings::noEnoughGold);
  EXPECT_FALSE(component<GiftPopup>("Popups/GiftPopup").showing());
  notice.Show(false);
  engine->runFrames(30);

  // below the fee and below 200: the gift, whose gold then reaches the balance
  setGold(150);
  tap(table + "0");
  auto& gift = component<GiftPopup>("Popups/GiftPopup");
  EXPECT_TRUE(gift.showing());
  EXPECT_FALSE(notice.showing());
  EXPECT_EQ(finding, (std::vector<bool>{false, false}));
  engine->runFrames(30);
  tap("Popups/GiftPopup/Panel/Claim");
  EXPECT_EQ(profile().GoldHave(), 350u);
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/GoldPill/Gold").text, "350");
  EXPECT_TRUE(notice.showing());
  EXPECT_EQ(component<rt::Text>("Popups/NoticePopup/Panel/Message").text, StaticStrings::rewardFreeGold);
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  notice.Show(false);
  engine->runFrames(30);

  // exactly the fee: the match starts at that stake
  setGold(5000);
  tap(table + "2");
  EXPECT_EQ(finding.back(), true);
  ASSERT_TRUE(runUntilScene("Game"));
  EXPECT_EQ(gm().payoutCoins, 5000);
  EXPECT_EQ(gm().tableNumber, 2);
  EXPECT_EQ(gm().RoomName(), RoomName::NewYork);
  EXPECT_TRUE(gm().offlineMode);
  EXPECT_EQ(profile().GoldHave(), 5000u);
}

TEST_F(Menu, PlayingTheComputerSetsUpTheMatch) {
  profile().NameUsing("Somchai สมชาย");
  menu().playOffline(300);
  EXPECT_EQ(gm().RoomName(), RoomName::MaCao) << "a stake not in the table plays in MaCao";
  EXPECT_EQ(gm().tableNumber, 0);
  EXPECT_EQ(gm().payoutCoins, 300);
  EXPECT_EQ(gm().GameMode(), GameMode::_8Ball);
  EXPECT_TRUE(gm().offlineMode && gm().roomOwner);
  EXPECT_EQ(StaticStrings::offlineModePlayer1Name, "Somchai สมชาย");
  EXPECT_GT(gm().cuePower, 0) << "both sides have a cue";

  setGold(20000);
  menu().playOffline(20000);
  EXPECT_EQ(gm().RoomName(), RoomName::Cairo);
  EXPECT_EQ(gm().tableNumber, 3);

  // more than the player has: the notice, no match
  gm().payoutCoins = 0;
  menu().playOffline(50000);
  EXPECT_TRUE(component<NoticePopup>("Popups/NoticePopup").showing());
  EXPECT_EQ(gm().payoutCoins, 0);
}

TEST_F(Menu, RenamingStoresTheNameLocally) {
  tap("Canvas/TopBar/Profile/Rename");
  auto& dialog = component<BasePopup>("Popups/ChangeNameDialog");
  ASSERT_TRUE(dialog.showing());
  auto& field = component<rt::InputField>("Popups/ChangeNameDialog/Panel/NameField");

  field.setText("");
  menu().changeUserName();
  EXPECT_TRUE(object("Popups/ChangeNameDialog/Panel/TooShort").activeSelf()) << "an empty name is too short";
  EXPECT_TRUE(dialog.showing());

  field.setText(MenuSettings::Instance().addCoinsHackString);
  std::uint64_t gold = profile().GoldHave();
  menu().changeUserName();
  EXPECT_FALSE(dialog.showing());
  EXPECT_EQ(profile().NameUsing(), "") << "the test-gold name is no new name";
  EXPECT_EQ(profile().GoldHave(), gold) << "offline nobody gives the test gold";
  engine->runFrames(30);

  tap("Canvas/TopBar/Profile/Rename");
  field.setText("Ирина");
  tap("Popups/ChangeNameDialog/Panel/Ok");
  EXPECT_FALSE(dialog.showing());
  EXPECT_EQ(profile().NameUsing(), "Ирина");
  EXPECT_EQ(gm().nameMy(), "Ирина");
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, "Ирина");
}

TEST_F(Menu, TheTestGoldNameIsASetting) {
  EXPECT_EQ(MenuSettings::Instance().addCoinsHackString, MenuSettings::kDefaultAddCoinsHackString);
  auto file = std::filesystem::temp_directory_path() / ("pool-menu-settings-" + std::to_string(::getpid()) + ".json");
  {
    std::ofstream out(file);
    out << R"({"addCoinsHackString": ""})";
  }
  MenuSettings settings;
  ASSERT_TRUE(settings.Load(file));
  EXPECT_EQ(settings.addCoinsHackString, "") << "the document can turn it off";
  {
    std::ofstream out(file);
    out << R"({"addCoinsHackString": 5})";
  }
  MenuSettings bad;
  EXPECT_FALSE(bad.Load(file));
  EXPECT_EQ(bad.addCoinsHackString, MenuSettings::kDefaultAddCoinsHackString);
  std::filesystem::remove(file);
}

TEST_F(Menu, TheSettingsPopupChoosesTheAvatarAndTheName) {
  auto& settings = component<SettingPopup>("Popups/SettingPopup");
  ASSERT_EQ(settings._listAvatarSprite.size(), 9u);
  EXPECT_EQ(gm().avatarMy.name, "textures/avatar_0.png") << "the popup publishes the avatar while still hidden";
  EXPECT_EQ(component<rt::Image>("Canvas/TopBar/Profile/Avatar").spriteName(), "textures/avatar_0.png");

  tap("Canvas/TopBar/Settings");
  ASSERT_TRUE(settings.showing());
  engine->runFrames(30);
  tap("Popups/SettingPopup/Panel/Avatar4");
  EXPECT_EQ(profile().AvatarUsing(), 4);
  EXPECT_EQ(gm().avatarMy.name, "textures/avatar_4.png");
  EXPECT_EQ(component<rt::Image>("Canvas/TopBar/Profile/Avatar").spriteName(), "textures/avatar_4.png")
      << "the lobby follows at once";
  EXPECT_EQ(component<rt::Image>("Popups/SettingPopup/Panel/Current").spriteName(), "textures/avatar_4.png");
  // the chosen picture is white (under the button's hover tint), the others grey
  EXPECT_GT(component<rt::Image>("Popups/SettingPopup/Panel/Avatar4").color().r, 0.9f);
  EXPECT_NEAR(component<rt::Image>("Popups/SettingPopup/Panel/Avatar3").color().r, SettingPopup::kGreyShade, 1e-4);

  // the name: typed into the field and ended
  tap("Popups/SettingPopup/Panel/NameField");
  script->type("Mia");
  script->key(rt::Key::Return);
  script->run(1);
  EXPECT_EQ(profile().NameUsing(), "Mia");
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, "Mia");

  // clearing it stores the empty name and the lobby shows the stand-in
  auto& field = component<rt::InputField>("Popups/SettingPopup/Panel/NameField");
  field.setText("");
  settings.OnEndEditName();
  EXPECT_EQ(profile().NameUsing(), "");
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, "Guest");

  // both survive a restart
  DataManager::ResetInstance();
  IOManager::ResetInstance();
  EXPECT_EQ(DataManager::Instance().AvatarUsing(), 4);
}

TEST_F(Menu, SwitchingUserErasesEveryStoredSetting) {
  profile().GoldHave(777);
  profile().AvatarUsing(5);
  profile().NameUsing("Old");
  rt::storedSettings().setText("someone_elses_setting", "kept?");
  ASSERT_TRUE(rt::storedSettings().save());
  ASSERT_TRUE(rt::storedSettings().hasKey("someone_elses_setting"));

  menu().switchUser();
  EXPECT_FALSE(rt::storedSettings().hasKey("someone_elses_setting")) << "not only the profile's settings";
  EXPECT_FALSE(IOManager::Instance().HasKey("KEY_BILL_GOLD_HAVE"));
  EXPECT_FALSE(rt::StoredSettings(rt::dataDirectory()).hasKey("someone_elses_setting")) << "on disk too";
  ASSERT_TRUE(runUntilScene("Menu"));
  engine->runFrames(2);
  EXPECT_EQ(profile().GoldHave(), 1000u) << "a new player's profile";
  EXPECT_EQ(profile().NameUsing(), "");
  EXPECT_EQ(profile().AvatarUsing(), 0);
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/GoldPill/Gold").text, "1000");
}

TEST_F(Menu, TheRewardedVideoResultPaysTheVideoGold) {
  std::uint64_t gold = profile().GoldHave();
  lobby().WatchVideoEnd(false);
  EXPECT_EQ(profile().GoldHave(), gold);
  EXPECT_EQ(component<rt::Text>("Popups/NoticePopup/Panel/Message").text, StaticStrings::videoNotComplete);
  lobby().WatchVideoEnd(true);
  EXPECT_EQ(profile().GoldHave(), gold + 2000);
  EXPECT_EQ(component<rt::Text>("Popups/NoticePopup/Panel/Message").text, StaticStrings::rewardVideoText);
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/GoldPill/Gold").text, GoldFormatUtils::GoldFormat(gold + 2000));
}

// The gift is offered when the menu starts after a match left the player short of gold.
class MenuAfterALoss : public ShellFixture {
 protected:
  void beforeScene() override {
    DataGameManager::Instance().setShowGiftPopup(true);
    DataManager::Instance().GoldHave(120);
  }
};

TEST_F(MenuAfterALoss, TheGiftIsOfferedOnce) {
  EXPECT_TRUE(component<GiftPopup>("Popups/GiftPopup").showing());
  EXPECT_FALSE(DataGameManager::Instance().ShowGiftPopup());
  engine->runFrames(30);
  EXPECT_NEAR(object("Popups/GiftPopup").transform().localScale().x, 1, 1e-3);
}

}  // namespace
