#include "online/control_avatars.h"

#include <gtest/gtest.h>

#include <thread>

#include "economy/data_manager.h"
#include "online/connection_lost_controller.h"
#include "raw_records.h"
#include "room_peer.h"
#include "session_fixture.h"

// Quick matches against a real server: the game searches from its table
// button, and a second player of the test's own (a bare room client with a
// real account) joins, makes rooms, searches at other stakes or leaves.

namespace {

using namespace testing_support;
using N = NameEventRaise;

class Matchmaking : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_TRUE(reachMenuLoggedIn());
    ASSERT_TRUE(runUntil([&] { return OnlineServices::Instance().room()->connected(); }, 3));
  }
  void TearDown() override {
    peers.clear();
    SessionFixture::TearDown();
  }
  Peer& peer(const std::string& name) {
    peers.push_back(std::make_unique<Peer>(server.port(), name));
    Peer& p = *peers.back();
    EXPECT_TRUE(until([&] { return p.room->connected(); }, 3));
    return p;
  }
  /// Frames (every peer serviced) until the condition holds.
  bool until(const std::function<bool()>& done, float seconds) {
    return runUntil([&] {
      for (auto& p : peers) p->room->poll();
      return done();
    }, seconds);
  }
  void searchAtTable(int table) {
    tap("Canvas/Lobby/MainPanel/PlayCard/Go");
    engine->runFrames(90);
    tap("Canvas/Lobby/TablesPanel/Tables/Table" + std::to_string(table));
  }
  ControlAvatars& screen() { return *gm().controlAvatars; }
  net::RoomClient& gameRoom() { return *OnlineServices::Instance().room(); }

  std::vector<std::unique_ptr<Peer>> peers;
};

}  // namespace

// The game finds no open room at its stake and makes one; a player searching
// at another stake does not find it, one at the same stake does. Both learn
// who the other is, run the coins, and the game starts the match in step once
// the other's cue is here: the table takes the stake and sends the rack.
TEST_F(Matchmaking, PlayersAtOneStakeMeetAndStartInStepAndOtherStakesNeverMeet) {
  std::uint64_t gold = DataManager::Instance().GoldHave();
  searchAtTable(0);
  ASSERT_TRUE(until([&] { return gameRoom().inRoom(); }, 4)) << "the game made a room";
  EXPECT_TRUE(session()->roomOwner);

  Peer& elsewhere = peer("Elsewhere");
  elsewhere.joinRandom(1000);
  ASSERT_TRUE(until([&] { return elsewhere.randomFailed == 1; }, 3)) << "a stake of 1000 finds no room at 200";
  EXPECT_EQ(elsewhere.joined, 0);

  Peer& ravi = peer("Ravi");
  ravi.joinRandom(200);
  ASSERT_TRUE(until([&] { return ravi.joined == 1; }, 3));
  ASSERT_TRUE(until([&] { return ravi.got(N::SyncOpponentInfo); }, 5)) << "the game found the player and said who it is";
  EXPECT_EQ(gameRoom().room().properties.value("isAvailable", true), false) << "the full room is closed to searches";
  ASSERT_TRUE(ravi.room->raiseEvent(static_cast<int>(N::SyncOpponentInfo), std::vector<std::int32_t>{4, 7000, 2, 3, 3, 2, 2}));
  ASSERT_TRUE(until([&] { return ravi.got(N::CueInfoSync); }, 15)) << "the game's coins ran";
  EXPECT_EQ(shownText("MatchingCanvas/Matching/Screen/OpponentFrame/Name"), "Ravi");
  EXPECT_EQ(engine->activeSceneName(), "Menu") << "the game waits for the other's cue";
  EXPECT_EQ(DataManager::Instance().GoldHave(), gold);

  ASSERT_TRUE(ravi.room->raiseEvent(static_cast<int>(N::CueInfoSync), std::string("2-2")));
  ASSERT_TRUE(until([&] { return engine->activeSceneName() == "Game"; }, 5));
  EXPECT_FALSE(gm().offlineMode);
  EXPECT_TRUE(gm().roomOwner);
  EXPECT_EQ(gm().nameOpponent(), "Ravi");
  EXPECT_EQ(gm().opponentCueIndex, 2);
  ASSERT_TRUE(until([&] { return ravi.got(N::SpawnBallPosition); }, 3)) << "the breaker sends its rack";
  EXPECT_EQ(DataManager::Instance().GoldHave(), gold - 200) << "the stake is taken as the table comes up";
  EXPECT_EQ(elsewhere.othersJoined, 0);
}

// Two players who searched at the same moment each made a room: the one
// whose room is younger moves into the older one, so they meet.
TEST_F(Matchmaking, TwoPlayersSearchingAtOnceMeetInsteadOfWaitingApart) {
  Peer& early = peer("Early");
  searchAtTable(0);
  // the game's search found nothing; before it makes its own room another
  // player makes one at the same stake
  engine->runFrames(20);
  proto::rt::RoomOptions options;
  options.maxPlayers = 2;
  options.properties = proto::Json{{"payout", 200}, {"isAvailable", true}};
  options.lobbyProperties = {"payout", "isAvailable"};
  early.room->joinLobby();
  early.room->createRoom("", options);
  ASSERT_TRUE(until([&] { return early.joined == 1; }, 3));
  ASSERT_TRUE(until([&] { return early.othersJoined == 1; }, 8)) << "the game moved to the older room";
  EXPECT_EQ(gameRoom().room().name, early.room->room().name);
  EXPECT_FALSE(session()->roomOwner);
  EXPECT_TRUE(until([&] { return early.got(N::SyncOpponentInfo); }, 5));
  EXPECT_FALSE(screen().foundPlayer() && gm().nameOpponent() != "Early");
}

// The opponent leaves after it was found: the game says so and goes on
// searching (it does not go back to the menu), and the next player meets it.
TEST_F(Matchmaking, AnOpponentWhoLeavesWhileMatchingLeavesTheSearchGoingOn) {
  searchAtTable(0);
  ASSERT_TRUE(until([&] { return gameRoom().inRoom(); }, 4));
  Peer& quitter = peer("Quitter");
  quitter.joinRandom(200);
  ASSERT_TRUE(until([&] { return quitter.got(N::SyncOpponentInfo); }, 5));
  quitter.room->leaveRoom();
  ASSERT_TRUE(until([&] { return shown("MatchingCanvas/Matching/Screen/CantPlayNow"); }, 12));
  ASSERT_TRUE(until([&] { return gameRoom().inRoom() && !shown("MatchingCanvas/Matching/Screen/CantPlayNow"); }, 8))
      << "searching again in a room of its own";
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_TRUE(shown("MatchingCanvas/Matching/Screen"));
  Peer& next = peer("Next");
  next.joinRandom(200);
  ASSERT_TRUE(until([&] { return next.got(N::SyncOpponentInfo); }, 5)) << "the next player meets the game";
}

// Connections that go while two players are matching.
namespace {

constexpr const char* kScreen = "MatchingCanvas/Matching/Screen";
constexpr const char* kBubble = "MatchingCanvas/Matching/Screen/Bubble";
constexpr const char* kBubbleText = "MatchingCanvas/Matching/Screen/Bubble/Text";

class MatchingConnections : public Matchmaking {
 protected:
  /// The game searching at the first table and Ravi come into its room.
  Peer& matchedWithRavi() {
    searchAtTable(0);
    EXPECT_TRUE(until([&] { return gameRoom().inRoom(); }, 4));
    Peer& ravi = peer("Ravi");
    ravi.joinRandom(200);
    EXPECT_TRUE(until([&] { return ravi.got(N::SyncOpponentInfo); }, 5)) << "the game found Ravi";
    return ravi;
  }
  long long coinsOnServer(const std::string& id) {
    std::string v = rawRecord(server.dbUrl(), id, "Coins");
    return v.empty() ? -1 : std::stoll(v);
  }
  bool bubbleSays(int seconds) {
    return shown(kBubble) && shownText(kBubbleText) == StaticStrings::waitingForOpponent + " " + std::to_string(seconds);
  }
};

// Ravi's app goes to the background: the bubble says so and counts down one
// every 2 s from 45; back, it hides. Away past the time-out, the room
// service drops him, and the match does not start: the game says he cannot
// play and searches on, with no gold moved.
TEST_F(MatchingConnections, AnOpponentAwayShowsTheCountdownAndOneDroppedForItIsNoMatch) {
  std::uint64_t gold = DataManager::Instance().GoldHave();
  Peer& ravi = matchedWithRavi();
  ASSERT_TRUE(ravi.raise(N::DisconnectAndWaitFindPlayer, std::int32_t{1}));
  ASSERT_TRUE(until([&] { return bubbleSays(45); }, 2));
  double from = engine->time().time;
  ASSERT_TRUE(until([&] { return bubbleSays(44); }, 3));
  EXPECT_GE(engine->time().time - from, 1.8) << "one down every 2 s, not every second";
  ASSERT_TRUE(until([&] { return bubbleSays(43); }, 3));
  EXPECT_GE(engine->time().time - from, 3.8);
  ASSERT_TRUE(ravi.raise(N::ReconnectFindPlayer, std::int32_t{1}));
  ASSERT_TRUE(until([&] { return object(kBubble).transform().localScale().x < 0.01f; }, 2)) << "back: the bubble goes";
  // the step under way when he came back is the countdown's last
  until([] { return false; }, 2.5);
  std::string last = shownText(kBubbleText);
  until([] { return false; }, 4.5);
  EXPECT_EQ(shownText(kBubbleText), last) << "the countdown stopped";

  // away again, and this time past the room service's time-out
  ASSERT_TRUE(ravi.raise(N::DisconnectAndWaitFindPlayer, std::int32_t{1}));
  ravi.room->setBackgroundTimeout(1);
  ravi.room->setBackground(true);
  ravi.room->flush();
  ASSERT_TRUE(until([&] { return bubbleSays(45); }, 2));
  ASSERT_TRUE(until([&] { return shown(std::string(kScreen) + "/CantPlayNow"); }, 8)) << "his drop ends this match";
  EXPECT_TRUE(until([&] { return object(kBubble).transform().localScale().x < 0.01f; }, 1)) << "and the bubble with it";
  EXPECT_TRUE(until([&] { return gameRoom().inRoom() && !shown(std::string(kScreen) + "/CantPlayNow"); }, 8))
      << "searching on";
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_EQ(DataManager::Instance().GoldHave(), gold);
}

// The game itself goes to the background while matching and stays away past
// the time-out the matching screen set: the room service drops it, Ravi sees
// it go, and the game, running again, finds its connection closed and comes
// back through the login scene, its gold as it was.
TEST_F(MatchingConnections, AnAppPausedPastTheTimeOutWhileMatchingIsDroppedAndComesBackThroughTheLoginScene) {
  std::string me = session()->PlayFabId;
  std::uint64_t gold = DataManager::Instance().GoldHave();
  // the screen's setting (45 s in the game) shortened to keep the test short
  // (the screen's object starts with its first search)
  for (const auto& o : engine->objects())
    if (auto* matching = o->getComponent<ControlAvatars>()) matching->backgroundTimeout = 2;
  Peer& ravi = matchedWithRavi();
  engine->setApplicationPaused(true);
  engine->runFrame();
  // the app is stopped: no frames at all, as a phone would keep it
  auto until2 = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
  while (std::chrono::steady_clock::now() < until2) {
    ravi.room->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(ravi.got(N::DisconnectAndWaitFindPlayer)) << "Ravi was told the game went away";
  EXPECT_EQ(ravi.othersLeft, 1) << "and saw it dropped";
  engine->setApplicationPaused(false);
  ASSERT_TRUE(until([&] { return engine->activeSceneName() == "LoginSplash"; }, 5));
  EXPECT_TRUE(until([&] { return shown("ConnectionLostController/Dialog"); }, 1));
  ASSERT_TRUE(reachMenuLoggedIn(15)) << "and logs in again";
  EXPECT_EQ(session()->PlayFabId, me);
  EXPECT_FALSE(shown(kScreen));
  EXPECT_EQ(DataManager::Instance().GoldHave(), gold);
  EXPECT_EQ(coinsOnServer(me), static_cast<long long>(gold));
}

// The server goes down while the game and Ravi are matching and comes back:
// the game goes back through the login scene to an offline menu, logs in
// again once the server is there, and neither player's gold moved.
// (the game four times faster here: it waits past the computer's 20 s)
class MatchingWhenTheServerGoes : public MatchingConnections {
 protected:
  std::unique_ptr<rt::Clock> makeClock() override { return std::make_unique<rt::PacedClock>(1.0 / 60.0, 4.0); }
};

TEST_F(MatchingWhenTheServerGoes, TheServerStoppedAndStartedAgainWhileMatchingMovesNoGold) {
  std::string me = session()->PlayFabId;
  std::uint64_t gold = DataManager::Instance().GoldHave();
  Peer& ravi = matchedWithRavi();
  long long raviCoins = coinsOnServer(ravi.guest.id);
  ASSERT_EQ(coinsOnServer(me), static_cast<long long>(gold));
  server.kill9();
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "LoginSplash"; }, 5)) << "the search is abandoned";
  EXPECT_TRUE(runUntil([&] { return shown("ConnectionLostController/Dialog"); }, 1));
  ASSERT_TRUE(runUntil([&] { return engine->activeSceneName() == "Menu"; }, 6)) << "offline, the menu";
  // no computer takes the seat of the search the server took with it
  runUntil([] { return false; }, 22);
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_FALSE(shown(kScreen));
  EXPECT_EQ(DataManager::Instance().GoldHave(), gold);
  server.restart();
  ASSERT_TRUE(runUntil([&] { return session() && session()->LoggedIn() && session()->LoadSceneMenuComplete; }, 20))
      << "logged in again once the server is back";
  EXPECT_EQ(session()->PlayFabId, me);
  engine->runFrames(60);
  EXPECT_EQ(DataManager::Instance().GoldHave(), gold);
  EXPECT_EQ(coinsOnServer(me), static_cast<long long>(gold));
  EXPECT_EQ(coinsOnServer(ravi.guest.id), raviCoins);
}

}  // namespace
