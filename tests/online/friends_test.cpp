#include "online/facebook_friends_menu.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "friends_fixture.h"
#include "online/playfab_manager.h"
#include "support/scratch_folder.h"

// The friends view against a real server: friends added by id, their
// presence as the chat service tells it (a friend who logs out, and one whose
// game is killed), the filter, and removing a friend after asking.

namespace {

using namespace testing_support;

TEST_F(Friends, AFriendAddedByIdShowsWithPresenceAndGoesAfterAsking) {
  FriendPeer rosa(server.port(), "Rosa");
  rosa.befriend(session()->PlayFabId);
  tap(kFriendsButton);
  ASSERT_TRUE(runUntil([&] { return shown(kPanel); }, 2));
  EXPECT_FALSE(shown("Canvas/Lobby/MainPanel")) << "the view takes the main lobby's place";
  EXPECT_NE(shownText("FriendsCanvas/FriendsMenu/Panel/Side/OwnId").find(session()->PlayFabId), std::string::npos)
      << "the player's own id is there to hand on";
  EXPECT_TRUE(runUntil([&] { return shown("FriendsCanvas/FriendsMenu/Panel/FriendsMask/Empty"); }, 2));

  // ids that are nobody's, and one's own, are told as such
  addById("NOBODY0000");
  EXPECT_TRUE(runUntil([&] { return shownText(kStatus) == "No player has the id NOBODY0000"; }, 3)) << shownText(kStatus);
  addById(session()->PlayFabId);
  EXPECT_EQ(shownText(kStatus), "That is your own id");

  addById("  " + rosa.id() + " ");
  ASSERT_TRUE(runUntil([&] { return rowShown(rosa.id()); }, 3)) << shownText(kStatus);
  EXPECT_EQ(presenceOf(rosa.id()), "Offline") << "Rosa has no chat connection yet";
  EXPECT_FALSE(shown("FriendsCanvas/FriendsMenu/Panel/FriendsMask/Empty"));

  // Rosa's game comes online: her row turns green, and she sees us online too
  rosa.goOnline();
  rosa.chat->addFriends({session()->PlayFabId});
  ASSERT_TRUE(runWith(rosa, [&] { return presenceOf(rosa.id()) == "Online"; })) << presenceOf(rosa.id());
  rt::Color green = row(rosa.id())->statusIndicator->color();
  EXPECT_GT(green.g, 0.6f);
  EXPECT_LT(green.r, 0.5f);
  // a status the game does not use leaves the row as it was
  rosa.chat->setOnlineStatus(3);
  runWith(rosa, [] { return false; }, 0.5f);
  EXPECT_EQ(presenceOf(rosa.id()), "Online");
  EXPECT_TRUE(runWith(rosa, [&] { return rosa.presence[session()->PlayFabId] == 2; }));
  rosa.goOffline();
  ASSERT_TRUE(runUntil([&] { return presenceOf(rosa.id()) == "Offline"; }));
  EXPECT_GT(row(rosa.id())->statusIndicator->color().r, 0.6f) << "red";

  // a friend whose name cannot be read is never shown, filtered or not
  FriendPeer nameless(server.port(), "");
  addById(nameless.id());
  ASSERT_TRUE(runUntil([&] { return row(nameless.id()) != nullptr; }, 3));
  engine->runFrames(30);
  EXPECT_FALSE(rowShown(nameless.id()));

  // the filter: letters of either case; no row for other text
  type(kFilter, "ros");
  EXPECT_TRUE(rowShown(rosa.id()));
  type(kFilter, "ROSA");
  EXPECT_TRUE(rowShown(rosa.id()));
  type(kFilter, "zed");
  EXPECT_FALSE(rowShown(rosa.id()));
  type(kFilter, "");
  EXPECT_TRUE(rowShown(rosa.id()));
  EXPECT_FALSE(rowShown(nameless.id()));

  // removing asks first; cancelling keeps her
  auto deleteButton = [&]() -> rt::GameObject& { return row(rosa.id())->gameObject().transform().find("DeleteFriend")->gameObject(); };
  tapObject(deleteButton());
  ASSERT_TRUE(shown("FriendsCanvas/FriendsMenu/ConfirmDialog"));
  EXPECT_EQ(shownText("FriendsCanvas/FriendsMenu/ConfirmDialog/Frame/Message"), "Remove Rosa from your friends?");
  tap("FriendsCanvas/FriendsMenu/ConfirmDialog/Frame/Cancel");
  EXPECT_FALSE(shown("FriendsCanvas/FriendsMenu/ConfirmDialog"));
  EXPECT_TRUE(rowShown(rosa.id()));
  tapObject(deleteButton());
  tap("FriendsCanvas/FriendsMenu/ConfirmDialog/Frame/Remove");
  ASSERT_TRUE(runUntil([&] { return !rowShown(rosa.id()); }, 3));
  auto list = post(server.port(), proto::backend::path::kFriendsList, proto::Json::object(), rosa.guest.session);
  auto mine = OnlineServices::Instance().backend();
  ASSERT_NE(mine, nullptr);
  bool gone = false;
  mine->getFriends([&](net::Result<proto::backend::FriendsAnswer> r) {
    gone = r.ok() && r.value->friends.size() == 1 && r.value->friends[0].playerId == nameless.id();
  });
  EXPECT_TRUE(runUntil([&] { return gone; }, 3)) << "the backend has Rosa no more";
  EXPECT_EQ(list.body["friends"].size(), 1u) << "Rosa keeps her own list";

  // back to the lobby
  tap("FriendsCanvas/FriendsMenu/Panel/Back");
  EXPECT_FALSE(shown(kPanel));
  EXPECT_TRUE(shown("Canvas/Lobby/MainPanel"));
}

TEST_F(Friends, TheSocialImportSaysItIsNotAvailable) {
  tap(kFriendsButton);
  tap("FriendsCanvas/FriendsMenu/Panel/Side/Social");
  EXPECT_EQ(shownText(kStatus), "Social friends are not available in this version");
}

// A friend's game killed outright, not logged out: the server notices the
// connection gone and tells the friends.
TEST_F(Friends, AFriendWhoseGameIsKilledGoesOffline) {
  auto data = testScratchFolder("pool-friend-killed-");
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);
  std::string url = "http://127.0.0.1:" + std::to_string(server.port());
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // the other game's own log is in its data folder
    int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    ::execl(POOL_PROGRAM, POOL_PROGRAM, "--headless", "--server", url.c_str(), "--frames", "100000", "--data-dir",
            data.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string other;
  for (int i = 0; i < 600 && other.empty(); ++i) {
    engine->runFrame();
    std::ifstream in(data / "pool.log");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    if (std::regex_search(log, m, std::regex("Got PlayFabID: ([0-9A-F]+)"))) other = m[1];
  }
  ASSERT_FALSE(other.empty()) << "the other game logged in";
  tap(kFriendsButton);
  addById(other);
  bool online = runUntil([&] { return presenceOf(other) == "Online"; }, 10);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(online) << presenceOf(other);
  EXPECT_TRUE(runUntil([&] { return presenceOf(other) == "Offline"; }, 10));
  std::filesystem::remove_all(data);
}

}  // namespace
