#include "online/playfab_manager.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "economy/data_manager.h"
#include "economy/piece_cue.h"
#include "online/connection_lost_controller.h"
#include "online/player_name.h"
#include "runtime/render/text.h"
#include "runtime/ui/input_field.h"
#include "session_fixture.h"
#include "ui/setting_popup.h"

// The online session of a real game against a real server: the guest login
// and its initial records, a second start, the write-through of profile
// changes, the rename protocol, a server that is not there, and one that is
// killed and started again while the player is in the menu.

namespace {

using namespace testing_support;

class Session : public SessionFixture {
 protected:
  // waits on the server until the device's record holds the value
  bool recordBecomes(const std::string& key, const std::string& value, float seconds = 5) {
    std::string id = deviceId();
    return runUntil([&] { return recordsOfDevice(id)[key] == value; }, seconds);
  }
};

TEST_F(Session, AGuestLoginCreatesOneAccountWithTheInitialRecordsAndTheNextStartReusesIt) {
  ASSERT_TRUE(reachMenuLoggedIn()) << "the game logs in as a guest with no typing";
  std::string id = session()->PlayFabId;
  std::string device = deviceId();
  EXPECT_TRUE(std::regex_match(device, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << device;
  EXPECT_EQ(IOManager::Instance().GetString(SessionKeys::kLoggedType, ""), "Guest");
  std::string name = profile().NameUsing();
  EXPECT_TRUE(std::regex_match(name, std::regex("User[0-8]{6}"))) << name;

  auto records = recordsOfDevice(device);
  std::map<std::string, std::string> initial = {
      {"Cues", "'0'"}, {"Chats", ""}, {"UsedCue", "'0';'1';'1';'0';'0'"}, {"FirstTitleLogin", "1"},
      {"PieceCue", PieceCue{}.ToJson()}, {"CueStar", CollectionCueStar{}.ToJson()}, {"LoggedType", "Guest"},
      {"PlayerName", name}, {"Coins", "1000"}};
  for (const auto& [key, value] : initial) EXPECT_EQ(records[key], value) << key;

  restart();
  ASSERT_TRUE(reachMenuLoggedIn());
  EXPECT_EQ(session()->PlayFabId, id) << "the same device logs in to the same account";
  EXPECT_EQ(deviceId(), device);
  EXPECT_EQ(profile().NameUsing(), name);
}

TEST_F(Session, EveryProfileChangeReachesTheBackend) {
  ASSERT_TRUE(reachMenuLoggedIn());
  profile().GoldHave(4321);
  EXPECT_TRUE(recordBecomes("Coins", "4321"));
  profile().AddBoughtCue(3);
  EXPECT_TRUE(recordBecomes("Cues", "'0';'3'"));
  profile().GemHave(7);
  EXPECT_TRUE(recordBecomes("Gems", "7"));
  profile().AddPieceCue(NameCue::Blue, 4);
  EXPECT_TRUE(recordBecomes("PieceCue", profile().PieceCue().ToJson()));
  profile().SetStarCue(NameCue::Noble, 2);
  EXPECT_TRUE(recordBecomes("CueStar", profile().CollectionCueStars().ToJson()));
  session()->setUsedCue(4, 57, 38, 2, 10);
  EXPECT_TRUE(recordBecomes("UsedCue", "'4';'5';'3';'2';'10'"));
  EXPECT_EQ(gm().cuePower, 5);
  EXPECT_EQ(gm().cueAim, 3);
  session()->updateBoughtChats(2);
  EXPECT_TRUE(recordBecomes("Chats", ";'2'"));
  session()->addCoinsRequest(-321);
  EXPECT_TRUE(recordBecomes("Coins", "4000"));
  EXPECT_EQ(profile().GoldHave(), 4000u);
}

TEST_F(Session, RenamingFromTheMenuAndFromTheSettingsReachesTheBackendBoundedAndClean) {
  ASSERT_TRUE(reachMenuLoggedIn());
  engine->runFrames(30);
  tap("Canvas/TopBar/Profile/Rename");
  engine->runFrames(30);
  type("Popups/ChangeNameDialog/Panel/NameField", "Ringo");
  tap("Popups/ChangeNameDialog/Panel/Ok");
  EXPECT_EQ(profile().NameUsing(), "Ringo") << "the profile holds the name at once";
  EXPECT_TRUE(recordBecomes("PlayerName", "Ringo"));

  // the settings popup's field: control and direction characters go, the
  // name is cut to what others may read
  component<SettingPopup>("Popups/SettingPopup").Show(true);
  engine->runFrames(30);
  auto& field = component<rt::InputField>("Popups/SettingPopup/Panel/NameField");
  field.characterLimit = 0;  // what a modified client could send
  field.setText("  Dee\x07\xE2\x80\xAE evil name that goes on and on ");
  component<SettingPopup>("Popups/SettingPopup").OnEndEditName();
  std::string expected = SanitizePlayerName("Dee\x07\xE2\x80\xAE evil name that goes on and on");
  EXPECT_EQ(expected, "Dee evil name th");
  EXPECT_EQ(profile().NameUsing(), expected);
  EXPECT_TRUE(recordBecomes("PlayerName", expected));

  // the display name is the player's id: a friend's list shows it
  Guest other = newGuest(server.port());
  ASSERT_EQ(post(server.port(), proto::backend::path::kFriendsAdd, proto::Json{{"friend_id", session()->PlayFabId}},
                 other.session).status, 200);
  auto friends = post(server.port(), proto::backend::path::kFriendsList, proto::Json::object(), other.session);
  EXPECT_EQ(friends.body["friends"][0]["title_display_name"], session()->PlayFabId);
}

class NoServer : public SessionFixture {
 protected:
  void beforeLogin() override { server.kill9(); }
};

TEST_F(NoServer, TheLoginSceneSaysSoInOneLineAndTheMenuComesOfflineWhereEverythingOfflinePlays) {
  EXPECT_TRUE(runUntil([&] { return shownText("Canvas/SplashPanel/Status").find("cannot be reached") != std::string::npos; }, 2))
      << shownText("Canvas/SplashPanel/Status");
  EXPECT_TRUE(shown("Canvas/SplashPanel"));
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Menu"; }, 5))
      << "the menu follows a few seconds after the failed login";
  EXPECT_FALSE(session()->LoggedIn());
  engine->runFrames(30);
  // writes wait for the server; the profile keeps every change
  profile().GoldHave(2500);
  EXPECT_EQ(profile().GoldHave(), 2500u);
  tap("Canvas/Lobby/MainPanel/PracticeCard/Go");
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Game" && gm().cueController; }, 5));
  // a full-power shot of the practice table rolls the balls
  engine->runFrames(30);
  rt::Vec3 before = ball(0).transform().position();
  gm().setHasCueInHand(false);
  strikeUp(40);
  engine->runFrames(30);
  EXPECT_NE(ball(0).transform().position().y, before.y);
  // the fallback does not take the player away from the table
  engine->runFrames(static_cast<std::uint64_t>(11 * 60));
  EXPECT_EQ(engine->activeSceneName(), "Game");
}

TEST_F(NoServer, TheFriendsViewSaysFriendsNeedTheServer) {
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Menu"; }, 5));
  engine->runFrames(30);
  tap("Canvas/Lobby/MainPanel/Friends");
  EXPECT_TRUE(shown("FriendsCanvas/FriendsMenu/Panel"));
  EXPECT_EQ(shownText("FriendsCanvas/FriendsMenu/Panel/Side/Status"), "Friends need the game server: you are playing offline");
  EXPECT_TRUE(shown("FriendsCanvas/FriendsMenu/Panel/FriendsMask/Empty"));
}

TEST_F(NoServer, TheMenuLoadsOnceWhenTheOfflineStartAndTheFallbackBothFire) {
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Menu"; }, 5)) << "the offline start, after 3 s";
  object("Canvas").setName("FirstMenuCanvas");
  // past the 10-second fallback: the menu the player is in stays
  engine->runFrames(9 * 60);
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_NE(engine->find("FirstMenuCanvas"), nullptr) << "the menu was loaded again";
}

class NoServerSet : public SessionFixture {
 protected:
  void beforeLogin() override { online = false; }
};

TEST_F(NoServerSet, AGameWithoutAServerGoesToTheMenuAfterTheSplash) {
  EXPECT_TRUE(runUntil([&] { return shownText("Canvas/SplashPanel/Status").find("offline") != std::string::npos; }, 1));
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Menu"; }, 4));
  EXPECT_FALSE(session()->LoggedIn());
}

TEST_F(Session, AServerKilledAndStartedAgainWhileInTheMenuLosesNothing) {
  ASSERT_TRUE(reachMenuLoggedIn());
  std::string id = session()->PlayFabId;
  std::string device = deviceId();
  profile().GoldHave(2500);
  ASSERT_TRUE(recordBecomes("Coins", "2500"));

  server.kill9();
  // the lost connection takes the game back through the login scene
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "LoginSplash"; }, 3));
  // and says so in the connection-lost dialog, which stays until the player closes it
  ASSERT_TRUE(runUntil([&] { return shown("ConnectionLostController/Dialog"); }, 1));
  EXPECT_EQ(shownText("ConnectionLostController/Dialog/Panel/Message"), ConnectionLostController::kLostMessage);
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Menu"; }, 6)) << "offline, the menu comes back";
  EXPECT_TRUE(shown("ConnectionLostController/Dialog"));
  tap("ConnectionLostController/Dialog/Panel/Ok");
  EXPECT_FALSE(shown("ConnectionLostController/Dialog"));
  // won while the server was away: kept by the profile
  profile().GoldHave(3000);
  server.restart();
  ASSERT_TRUE(runUntil([&] { return session() && session()->LoggedIn() && session()->LoadSceneMenuComplete; }, 20))
      << "the session logs in again once the server is back";
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_EQ(session()->PlayFabId, id);
  EXPECT_EQ(profile().GoldHave(), 3000u);
  EXPECT_TRUE(recordBecomes("Coins", "3000"));
  EXPECT_EQ(deviceId(), device);
}

}  // namespace
