#include "online/connection_lost_controller.h"

#include <gtest/gtest.h>

#include <thread>

#include "friends_fixture.h"
#include "online/invitation_message.h"
#include "online/play_fab_add_friend.h"

// Connections that go: the app left in the background past the room
// service's time-out, leaving a match against a person, the chat connection
// replaced under the game, and an invitation that arrives during a match.

namespace {

using namespace testing_support;

class ConnectionLoss : public FriendsWithPeer {
 protected:
  void SetUp() override {
    FriendsWithPeer::SetUp();
    if (HasFatalFailure()) return;
    net::RoomListener l;
    l.onPlayerLeft = [this](const proto::rt::Player&, bool dropped) { (dropped ? peerSawDrop : peerSawLeave) = true; };
    peer->connectRoom(std::move(l));
    ASSERT_TRUE(run([&] { return peer->room->connected(); }));
  }
  /// The game and Rosa in one room, as a match between them would be.
  void meetInARoom() {
    net::RoomClient& room = *OnlineServices::Instance().room();
    proto::rt::RoomOptions hidden;
    hidden.visible = false;
    room.createRoom("loss-room", hidden);
    ASSERT_TRUE(runWith(*peer, [&] { return room.inRoom(); }));
    peer->room->joinRoom("loss-room");
    ASSERT_TRUE(runWith(*peer, [&] { return room.room().players.size() == 2; }));
  }
  bool peerSawDrop = false, peerSawLeave = false;
};

TEST_F(ConnectionLoss, AnAppLeftInTheBackgroundPastTheTimeOutIsDroppedAndComesBackThroughTheLoginScene) {
  meetInARoom();
  std::uint64_t gold = profile().GoldHave();
  // the matching screen sets 45 s; a short one keeps the test short
  OnlineServices::Instance().room()->setBackgroundTimeout(2);
  engine->runFrames(5);
  engine->setApplicationPaused(true);
  engine->runFrame();
  // the app is stopped: no frames at all, as a phone would keep it
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  engine->setApplicationPaused(false);
  ASSERT_TRUE(runWith(*peer, [&] { return engine->activeSceneName() == "LoginSplash"; }, 5))
      << "the returning app finds its connection closed";
  EXPECT_TRUE(runWith(*peer, [&] { return peerSawDrop; }, 3)) << "the other player saw it dropped";
  EXPECT_TRUE(runUntil([&] { return shown("ConnectionLostController/Dialog"); }, 1));
  ASSERT_TRUE(reachMenuLoggedIn(15)) << "and logs in again";
  EXPECT_EQ(profile().GoldHave(), gold);
}

TEST_F(ConnectionLoss, AShortPauseKeepsTheConnection) {
  meetInARoom();
  OnlineServices::Instance().room()->setBackgroundTimeout(3);
  engine->setApplicationPaused(true);
  engine->runFrame();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  engine->setApplicationPaused(false);
  runWith(*peer, [] { return false; }, 4);
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_TRUE(OnlineServices::Instance().room()->inRoom());
  EXPECT_FALSE(peerSawDrop);
}

TEST_F(ConnectionLoss, LeavingAMatchAgainstAPersonLeavesTheRoomAndReturnsNoStake) {
  meetInARoom();
  // an online match under way, its stake taken
  gm().offlineMode = false;
  gm().payoutCoins = 1000;
  profile().GoldHave(4000);
  OnlineServices::Instance().room()->setBackgroundTimeout(45);
  ASSERT_TRUE(PlayFabAddFriend::LeaveGame());
  EXPECT_TRUE(videoPlaying()) << "an interstitial on the way out";
  ASSERT_TRUE(runWith(*peer, [&] { return peerSawLeave; })) << "the other player is told and wins";
  EXPECT_FALSE(peerSawDrop);
  EXPECT_FALSE(OnlineServices::Instance().room()->inRoom());
  EXPECT_EQ(profile().GoldHave(), 4000u) << "the stake is not returned";
  EXPECT_FALSE(gm().roomOwner);
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Menu"; }, 2));

  // a match already decided is left to its own end
  gm().writeResult(true);
  EXPECT_FALSE(PlayFabAddFriend::LeaveGame());
  gm().clearOutcome();
}

TEST_F(ConnectionLoss, TheChatReplacedUnderTheGameComesBackAndWatchesTheFriendsAgain) {
  peer->befriend(session()->PlayFabId);
  tap("Canvas/Lobby/MainPanel/Friends");
  addById(peer->id());
  ASSERT_TRUE(runWith(*peer, [&] { return presenceOf(peer->id()) == "Online"; }));
  // four more chat connections as this player: the service drops the oldest, the game's
  std::vector<std::unique_ptr<net::ChatClient>> others;
  for (int i = 0; i < 4; ++i) {
    others.push_back(std::make_unique<net::ChatClient>(net::ChatListener{}));
    others.back()->connect("127.0.0.1", server.port(), session()->PlayFabId, session()->authToken);
  }
  net::ChatClient* before = OnlineServices::Instance().chat();
  ASSERT_TRUE(runWith(*peer, [&] {
    for (auto& o : others) o->poll();
    return OnlineServices::Instance().chat() != before;
  }));
  ASSERT_TRUE(runWith(*peer, [&] {
    for (auto& o : others) o->poll();
    return OnlineServices::Instance().chat()->connected();
  }, 5)) << "the game connected again";
  others.clear();
  engine->runFrames(30);
  // the new connection watches Rosa: her leaving reaches the row
  peer->goOffline();
  EXPECT_TRUE(runUntil([&] { return presenceOf(peer->id()) == "Offline"; }, 5));
}

TEST_F(ConnectionLoss, AnInvitationDuringAMatchIsAnsweredAtOnce) {
  tap("Canvas/Lobby/MainPanel/PracticeCard/Go");
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Game"; }, 5));
  std::string room = session()->PlayFabId + peer->id();
  peer->say(session()->PlayFabId, "INVITE_SEND;" + room + ";Rosa;200;0");
  ASSERT_TRUE(runWith(*peer, [&] { return !peer->lastStartingWith("INVITE_STOP").empty(); }))
      << "the friend is not left waiting";
  EXPECT_EQ(peer->lastStartingWith("INVITE_STOP"), "INVITE_STOP;" + room + ";" + profile().NameUsing());
  EXPECT_EQ(engine->activeSceneName(), "Game");
}

}  // namespace

namespace {

TEST_F(ConnectionLoss, TheServerGoneDuringAMatchAgainstAPersonTakesTheGameBackThroughTheLoginScene) {
  meetInARoom();
  // a match against Rosa, its stake in the pot
  gm().offlineMode = false;
  gm().setGameMode(GameMode::_8Ball);
  gm().payoutCoins = 200;
  profile().GoldHave(800);
  engine->loadScene("Game");
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Game" && gm().cueController; }, 5));
  engine->runFrames(30);
  std::uint64_t inMatch = profile().GoldHave();  // the table has taken its stake
  EXPECT_LE(inMatch, 800u);
  server.kill9();
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "LoginSplash"; }, 5)) << "the match is abandoned";
  EXPECT_TRUE(runUntil([&] { return shown("ConnectionLostController/Dialog"); }, 1));
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Menu"; }, 6)) << "offline, the menu";
  EXPECT_EQ(profile().GoldHave(), inMatch) << "nothing paid back, nothing paid out";
  server.restart();
  ASSERT_TRUE(runUntil([&] { return session() && session()->LoggedIn() && session()->LoadSceneMenuComplete; }, 20));
  EXPECT_EQ(profile().GoldHave(), inMatch);
}

}  // namespace
