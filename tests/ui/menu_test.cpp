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

  // the tables out of reach look locked, and follow the balance
  auto locked = [&](int i) {
    bool veil = object(table + std::to_string(i) + "/Locked").activeSelf();
    EXPECT_NE(veil, object(table + std::to_string(i) + "/Play").activeSelf()) << "PLAY gives way to the lock";
    return veil;
  };
  setGold(999);
  EXPECT_EQ((std::vector<bool>{locked(0), locked(1), locked(2), locked(3)}), (std::vector<bool>{false, true, true, true}));

  // below the fee, 200 or more: the notice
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
  EXPECT_FALSE(locked(0)) << "the gift's gold unlocks the first table";
  EXPECT_TRUE(locked(1));
  EXPECT_TRUE(notice.showing());
  EXPECT_EQ(component<rt::Text>("Popups/NoticePopup/Panel/Message").text, StaticStrings::rewardFreeGold);
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  notice.Show(false);
  engine->runFrames(30);

  // exactly the fee: the search starts at that stake; with no server the
  // computer takes the seat, and the stake goes into the pot
  setGold(5000);
  EXPECT_FALSE(locked(2)) << "exactly the fee is enough";
  EXPECT_TRUE(locked(3));
  tap(table + "2");
  EXPECT_EQ(finding.back(), true);
  EXPECT_TRUE(object("MatchingCanvas/Matching/Screen").activeInHierarchy());
  ASSERT_TRUE(runUntilScene("Game", 40));
  EXPECT_EQ(gm().payoutCoins, 10000) << "the pot holds both stakes";
  EXPECT_EQ(gm().tableNumber, 2);
  EXPECT_EQ(gm().RoomName(), RoomName::NewYork);
  EXPECT_TRUE(gm().offlineMode);
  EXPECT_EQ(profile().GoldHave(), 0u);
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
  EXPECT_EQ(gm().opponentCueIndex, 0) << "the computer plays MaCao with the Classic";
  EXPECT_GT(gm().opponentCueForce, 0);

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

TEST_F(Menu, ANewPlayerHasOneNameEverywhere) {
  const std::string name = profile().NameUsing();
  ASSERT_EQ(name.rfind("User", 0), 0u) << name;
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, name) << "the menu shows the profile's name";
  tap("Canvas/TopBar/Settings");
  EXPECT_EQ(component<rt::InputField>("Popups/SettingPopup/Panel/NameField").text(), name)
      << "the settings show the same name";
  engine->runFrames(30);
  tap("Popups/SettingPopup/Panel/Close");
  engine->runFrames(30);
  tap("Canvas/TopBar/Profile/Rename");
  EXPECT_EQ(component<rt::InputField>("Popups/ChangeNameDialog/Panel/NameField").text(), name);
}

TEST_F(Menu, RenamingInTheDialogSaysWhatIsWrongAndStoresTheName) {
  const std::string original = profile().NameUsing();
  tap("Canvas/TopBar/Profile/Rename");
  auto& dialog = component<BasePopup>("Popups/ChangeNameDialog");
  ASSERT_TRUE(dialog.showing());
  engine->runFrames(30);
  const std::string field = "Popups/ChangeNameDialog/Panel/NameField";
  rt::GameObject& message = object(field + "Message");
  auto said = [&] { return message.activeSelf() ? component<rt::Text>(field + "Message").text : std::string(); };

  // emptied (spaces are no name): too short, and the dialog stays
  tap(field);
  for (std::size_t i = 0; i < original.size(); ++i) script->key(rt::Key::Backspace);
  script->type("   ");
  script->run(1);
  tap("Popups/ChangeNameDialog/Panel/Ok");
  EXPECT_EQ(said(), "The name is too short");
  EXPECT_TRUE(dialog.showing());
  EXPECT_EQ(profile().NameUsing(), original);
  // the old message goes as soon as the text changes
  tap(field);
  script->key(rt::Key::Backspace).key(rt::Key::Backspace).key(rt::Key::Backspace);
  script->run(1);
  EXPECT_EQ(said(), "");

  // typing past the limit says why the name stopped growing
  script->type("Alexandra Konstantinopoulou");
  script->run(1);
  auto& input = component<rt::InputField>(field);
  EXPECT_EQ(input.text(), "Alexandra Konsta");
  EXPECT_EQ(said(), "A name has at most 16 characters");
  script->key(rt::Key::Backspace);
  script->run(1);
  EXPECT_EQ(said(), "") << "and it goes when the text changes";

  // the test-gold name is no new name
  input.setText(MenuSettings::Instance().addCoinsHackString);
  std::uint64_t gold = profile().GoldHave();
  menu().changeUserName();
  EXPECT_FALSE(dialog.showing());
  EXPECT_EQ(profile().NameUsing(), original) << "the test-gold name is no new name";
  EXPECT_EQ(profile().GoldHave(), gold) << "offline nobody gives the test gold";
  engine->runFrames(30);

  // Return ends the dialog like OK; the spaces around the name go
  tap("Canvas/TopBar/Profile/Rename");
  EXPECT_EQ(said(), "") << "a reopened dialog starts without the old message";
  engine->runFrames(30);
  tap(field);
  for (std::size_t i = 0; i < original.size(); ++i) script->key(rt::Key::Backspace);
  script->type(" Ирина ").key(rt::Key::Return);
  script->run(1);
  EXPECT_FALSE(dialog.showing());
  EXPECT_EQ(profile().NameUsing(), "Ирина");
  EXPECT_EQ(gm().nameMy(), "Ирина");
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, "Ирина");

  // the settings popup, opened afterwards, shows the new name
  engine->runFrames(30);
  tap("Canvas/TopBar/Settings");
  EXPECT_EQ(component<rt::InputField>("Popups/SettingPopup/Panel/NameField").text(), "Ирина");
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
  const std::string field = "Popups/SettingPopup/Panel/NameField";
  tap(field);
  for (std::size_t i = 0; i < profile().NameUsing().size(); ++i) script->key(rt::Key::Backspace);
  script->type("Mia");
  script->key(rt::Key::Return);
  script->run(1);
  EXPECT_EQ(profile().NameUsing(), "Mia");
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, "Mia");

  // clearing it is refused with the reason, and the player keeps the name
  tap(field);
  script->key(rt::Key::Backspace).key(rt::Key::Backspace).key(rt::Key::Backspace).key(rt::Key::Return);
  script->run(1);
  EXPECT_EQ(profile().NameUsing(), "Mia");
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, "Mia");
  EXPECT_TRUE(object(field + "Message").activeSelf());
  EXPECT_EQ(component<rt::Text>(field + "Message").text, "The name is too short");
  // closed and opened again, the field shows the name the player has
  tap("Popups/SettingPopup/Panel/Close");
  engine->runFrames(30);
  tap("Canvas/TopBar/Settings");
  EXPECT_EQ(component<rt::InputField>(field).text(), "Mia");
  EXPECT_FALSE(object(field + "Message").activeSelf());

  // both survive a restart
  DataManager::ResetInstance();
  IOManager::ResetInstance();
  EXPECT_EQ(DataManager::Instance().AvatarUsing(), 4);
  EXPECT_EQ(DataManager::Instance().NameUsing(), "Mia");
}

// The way most players rename: type into the settings field and close the popup.
TEST_F(Menu, RenamedInTheSettingsTheNextMatchShowsTheName) {
  tap("Canvas/TopBar/Settings");
  engine->runFrames(30);
  tap("Popups/SettingPopup/Panel/Edit");
  script->key(rt::Key::End);
  for (std::size_t i = 0; i < profile().NameUsing().size(); ++i) script->key(rt::Key::Backspace);
  script->type("Kofi");
  script->run(1);
  tap("Popups/SettingPopup/Panel/Close");
  engine->runFrames(30);
  EXPECT_EQ(profile().NameUsing(), "Kofi");
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, "Kofi");
  tap("Canvas/Lobby/MainPanel/PracticeCard/Go");
  ASSERT_TRUE(runUntilScene("Game"));
  EXPECT_EQ(component<rt::Text>("Canvas/Player1/Name1").text, "Kofi");
}

TEST_F(Menu, SwitchingUserAsksFirstThenErasesEveryStoredSetting) {
  profile().GoldHave(777);
  profile().AvatarUsing(5);
  profile().NameUsing("Old");
  rt::storedSettings().setText("someone_elses_setting", "kept?");
  ASSERT_TRUE(rt::storedSettings().save());
  ASSERT_TRUE(rt::storedSettings().hasKey("someone_elses_setting"));
  auto& confirm = component<BasePopup>("Popups/SwitchUserPopup");

  // the button asks; cancelling keeps everything
  tap("Canvas/TopBar/Settings");
  engine->runFrames(30);
  tap("Popups/SettingPopup/Panel/SwitchUser");
  ASSERT_TRUE(confirm.showing()) << "nothing is erased without asking";
  EXPECT_NE(component<rt::Text>("Popups/SwitchUserPopup/Panel/Message").text.find("erased"), std::string::npos);
  EXPECT_EQ(profile().GoldHave(), 777u);
  engine->runFrames(30);
  tap("Popups/SwitchUserPopup/Panel/Cancel");
  EXPECT_FALSE(confirm.showing());
  engine->runFrames(30);
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_EQ(profile().GoldHave(), 777u);
  EXPECT_EQ(profile().NameUsing(), "Old");
  EXPECT_TRUE(rt::storedSettings().hasKey("someone_elses_setting"));

  // the back key cancels too
  tap("Popups/SettingPopup/Panel/SwitchUser");
  ASSERT_TRUE(confirm.showing());
  engine->runFrames(40);
  back();
  EXPECT_FALSE(confirm.showing());
  EXPECT_EQ(profile().NameUsing(), "Old");
  engine->runFrames(40);

  // confirmed: every stored setting goes, not only the profile's
  tap("Popups/SettingPopup/Panel/SwitchUser");
  engine->runFrames(30);
  tap("Popups/SwitchUserPopup/Panel/Erase");
  EXPECT_FALSE(rt::storedSettings().hasKey("someone_elses_setting")) << "not only the profile's settings";
  EXPECT_FALSE(rt::StoredSettings(rt::dataDirectory()).hasKey("someone_elses_setting")) << "on disk too";
  ASSERT_TRUE(runUntilScene("LoginSplash")) << "a new player starts at the login";
  // no server in this test: the menu follows the splash
  ASSERT_TRUE(runUntilScene("Menu"));
  engine->runFrames(2);
  EXPECT_EQ(profile().GoldHave(), 1000u) << "a new player's profile";
  EXPECT_EQ(profile().NameUsing().rfind("User", 0), 0u) << "with a new player's name";
  EXPECT_EQ(profile().AvatarUsing(), 0);
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/GoldPill/Gold").text, "1000");
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/Profile/Name").text, profile().NameUsing());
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
