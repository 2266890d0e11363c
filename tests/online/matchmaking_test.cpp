#include "online/control_avatars.h"

#include <gtest/gtest.h>

#include "economy/data_manager.h"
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
