#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/computer_opponent.h"
#include "economy/data_manager.h"
#include "match/cue_controller.h"
#include "match/lock_z_position.h"
#include "runtime/physics/collider.h"
#include "runtime/ui/scroll_rect.h"
#include "match/static_strings.h"
#include "room_peer.h"
#include "session_fixture.h"
#include "ui/notice_popups.h"

// The game in a whole online match against a second player of the test's
// own (a bare room client): the game breaks (the computer plays its seat),
// then the peer shoots by sending what a table sends, and sends what no
// table sends. Afterwards the winner scene between the two: quick chat,
// rematch accepted and refused.

namespace {

using namespace testing_support;
using N = NameEventRaise;
using Snapshot = std::vector<proto::Vec3>;

class MatchWithPeer : public SessionFixture {
 protected:
  void SetUp() override {
    SessionFixture::SetUp();
    ASSERT_TRUE(reachMenuLoggedIn());
    ASSERT_TRUE(runUntil([&] { return OnlineServices::Instance().room()->connected(); }, 3));
    goldAtStart = DataManager::Instance().GoldHave();
  }
  void TearDown() override {
    ComputerOpponent::setPlaysOnlineSeat(false);
    peer.reset();
    SessionFixture::TearDown();
  }
  bool until(const std::function<bool()>& done, float seconds) {
    return runUntil([&] {
      if (peer) {
        peer->room->poll();
        answerTheGamesShots();
      }
      return done();
    }, seconds);
  }
  // the peer's table reports its replay at rest once for every shot of the game
  void answerTheGamesShots() {
    std::size_t shots = peer->count(N::SyncCueShot);
    if (shots > answered_ && reportRest) {
      answered_ = shots;
      peer->raise(N::ShowCueLine, std::monostate{});
    }
  }
  CueController& cue() { return *gm().cueController; }

  /// The game makes the room at table 0, the peer joins; both run their
  /// coins, the game breaks (the computer plays its seat) and plays until
  /// the turn is the peer's. Leaves the peer holding the table as the
  /// game's last snapshot has it.
  void playUntilThePeersTurn() {
    tap("Canvas/Lobby/MainPanel/PlayCard/Go");
    engine->runFrames(90);
    tap("Canvas/Lobby/TablesPanel/Tables/Table0");
    ASSERT_TRUE(until([&] { return OnlineServices::Instance().room()->inRoom(); }, 4));
    peer = std::make_unique<Peer>(server.port(), "Rival");
    ASSERT_TRUE(until([&] { return peer->room->connected(); }, 3));
    peer->joinRandom(200);
    ASSERT_TRUE(until([&] { return peer->got(N::SyncOpponentInfo); }, 5));
    ASSERT_TRUE(peer->raise(N::SyncOpponentInfo, std::vector<std::int32_t>{4, 7000, 2, 3, 3, 2, 2}));
    ASSERT_TRUE(until([&] { return peer->got(N::CueInfoSync); }, 15));
    ASSERT_TRUE(peer->raise(N::CueInfoSync, std::string("2-2")));
    ComputerOpponent::setPlaysOnlineSeat(true);
    ASSERT_TRUE(until([&] { return peer->got(N::SpawnBallPosition) && peer->count(N::SyncOpponentInfo) >= 2; }, 8));
    // the peer's table is up: its stake taken, it says who it is again
    ASSERT_TRUE(peer->raise(N::SyncOpponentInfo, std::vector<std::int32_t>{4, 6800, 2, 3, 3, 2, 2}));
    ASSERT_TRUE(until([&] { return peer->got(N::SendCuePosition) || peer->got(N::FaultEvent) || cue().matchDecided(); },
                      120))
        << "the game's turn never ended";
    ASSERT_FALSE(cue().matchDecided()) << "the break decided the match";
    ComputerOpponent::setPlaysOnlineSeat(false);
    ASSERT_TRUE(until([&] { return !cue().isServer; }, 3));
    table = std::get<Snapshot>(peer->last(N::SyncBallPositionWhenStop));
    // a ball the game's table lost is back on the cloth where the peer places it
    table[0] = {0, -0.69f, -0.24f};
    for (int i = 0; i < 16; ++i) table[3 * i + 1] = table[3 * i + 2] = {};
  }
  /// The peer's shot as a table sends it: the strike, 20 snapshots of the
  /// table, the final snapshot; then what follows it.
  void peerShoots(const Snapshot& final) { peerShoots(final, final); }
  void peerShoots(const Snapshot& final, const Snapshot& running) {
    ASSERT_TRUE(peer->raise(N::SyncCueShot, Snapshot{{0.1f, 0, 0}, {0, -0.69f, -0.24f}}));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(peer->raise(N::SyncBallRunning, running));
    std::size_t reports = peer->count(N::ShowCueLine);
    ASSERT_TRUE(until([&] { return peer->count(N::ShowCueLine) > reports; }, 10)) << "the game reports its replay at rest";
    ASSERT_TRUE(peer->raise(N::SyncBallPositionWhenStop, final));
  }
  /// The winner scene, past the advertisement that comes after a match.
  bool reachWinnerScene() {
    if (!until([&] { return engine->activeSceneName() == "Winner"; }, 30)) return false;
    until([&] { return videoPlaying(); }, 1);
    if (videoPlaying()) closeVideo();
    until([] { return false; }, 2);
    return true;
  }
  rt::Vec3 ballAt(int i) { return gm().balls[static_cast<std::size_t>(i)]->transform().position(); }
  std::size_t logged(const std::string& text) {
    std::size_t n = 0;
    for (const auto& l : log.lines()) n += l.text.find(text) != std::string::npos;
    return n;
  }

  std::unique_ptr<Peer> peer;
  Snapshot table;
  std::uint64_t goldAtStart = 0;
  std::size_t answered_ = 0;
  bool reportRest = true;  // false: the peer's table never reports the game's shots at rest
};

}  // namespace

// What no table sends is refused, each with its reason, and the match goes
// on: the peer's real shot afterwards is replayed, the game's balls lie
// where the peer's final snapshot put them, and the turn comes back.
TEST_F(MatchWithPeer, ForgedOrMalformedEventsAreRefusedAndTheMatchGoesOn) {
  ASSERT_NO_FATAL_FAILURE(playUntilThePeersTurn());
  EXPECT_EQ(DataManager::Instance().GoldHave(), goldAtStart - 200) << "the stake was taken at the start";
  float nan = std::numeric_limits<float>::quiet_NaN();
  Snapshot withNaN = table, offTheTable = table, wrongSize(47);
  withNaN[9] = {nan, 0, -0.24f};
  offTheTable[9] = {5.9f, 2.9f, -0.24f};  // ball 3 beyond the cushions
  std::size_t refusedBefore = logged("refused") + logged("dropped");
  // out of turn, malformed, out of range, unknown texts
  peer->raise(N::SyncBallRunning, table);              // no shot runs
  peer->raise(N::OpponentWon, std::int32_t{1});        // the wrong kind of content
  peer->raise(N::FaultEvent, std::string("You lose, I say so"));
  peer->raise(N::OpponentCallPocket, std::int32_t{9});
  peer->raise(N::SyncOpponentInfo, std::vector<std::int32_t>{99, -5, 40, 3, 3, 2, 2});
  peer->raise(N::SyncCueShot, Snapshot{{0.1f, 0, 0}});
  ASSERT_TRUE(peer->raise(N::SyncCueShot, Snapshot{{0.1f, 0, 0}, {0, -0.69f, -0.24f}}));
  peer->raise(N::SyncBallRunning, withNaN);
  peer->raise(N::SyncBallRunning, offTheTable);
  peer->raise(N::SyncBallRunning, wrongSize);
  ASSERT_TRUE(until([&] { return OnlineServices::Instance().room() && cue().watchingShot; }, 3));
  until([] { return false; }, 1);
  // a NaN cannot even be written on the wire: that snapshot never arrives
  EXPECT_GE(logged("refused") + logged("dropped") - refusedBefore, 8u);
  EXPECT_FALSE(cue().matchDecided());
  EXPECT_EQ(cue().multiplayerDataArray.size(), 0u) << "no forged snapshot was kept";

  // the real shot goes on as if nothing had come
  // The peer's shot: while it rolls, one object ball lies between the cue
  // ball and where the cue ball ends (the others out of the way, in a row);
  // the final snapshot puts the cue ball past that ball at one jump.
  Snapshot running = table;
  int between = 0, row = 0;
  for (int i = 1; i < 16; ++i) {
    if (!gm().balls[static_cast<std::size_t>(i)]->getComponent<LockZPosition>()->ballActive) continue;
    if (between == 0) {
      between = i;
      running[3 * i] = {-1.5f, -0.69f, -0.24f};
    } else {
      running[3 * i] = {-3.0f + 0.45f * static_cast<float>(row++), 1.2f, -0.24f};
    }
  }
  ASSERT_NE(between, 0);
  running[3 * 0] = {-2.5f, -0.69f, -0.24f};
  Snapshot final = running;
  final[3 * 0] = {-0.5f, -0.69f, -0.24f};
  ASSERT_NO_FATAL_FAILURE(peerShoots(final, running));
  ASSERT_TRUE(peer->raise(N::SendCuePosition, proto::Vec3{-0.5f, -0.69f, -0.24f}));
  ASSERT_TRUE(until([&] { return cue().isServer; }, 5)) << "the turn came back";
  EXPECT_EQ(engine->activeSceneName(), "Game");
  EXPECT_FALSE(cue().matchDecided());
  // every ball lies where the peer's table has it: the cue ball too, which
  // jumped past a ball (a jump, not a move through that ball)
  for (int i = 0; i < 16; ++i) {
    auto* lock = gm().balls[static_cast<std::size_t>(i)]->getComponent<LockZPosition>();
    if (!lock->ballActive) continue;
    EXPECT_NEAR(ballAt(i).x, final[3 * i].x, 1e-4) << "ball " << i;
    EXPECT_NEAR(ballAt(i).y, final[3 * i].y, 1e-4) << "ball " << i;
  }
}

// The peer wins with its shot; its leave that comes afterwards changes
// nothing: no second result, no win for the game, the stake stays lost.
TEST_F(MatchWithPeer, AnOpponentWhoLeavesAfterTheResultChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(playUntilThePeersTurn());
  ASSERT_NO_FATAL_FAILURE(peerShoots(table));
  ASSERT_TRUE(peer->raise(N::OpponentWon, std::monostate{}));
  ASSERT_TRUE(until([&] { return cue().matchDecided(); }, 5));
  EXPECT_TRUE(gm().rawLost());
  peer->room->leaveRoom();
  ASSERT_TRUE(runUntilScene("Winner", 30));
  until([] { return false; }, 2);
  EXPECT_EQ(logged("Player disconnected. You won"), 0u);
  EXPECT_TRUE(gm().rawLost() && !gm().rawWon());
  EXPECT_EQ(DataManager::Instance().GoldHave(), goldAtStart - 200);
  EXPECT_FALSE(shown("Canvas/Rematch")) << "the opponent is gone";
}

// The peer leaves while the game's own shot rolls, after a ball of that
// shot (the eight, down early) has set the outcome flags but before the
// shot is judged: the leave wins the match for the game, once, and the
// game does not wait for a report of the shot at rest that never comes.
TEST_F(MatchWithPeer, AnOpponentWhoLeavesWhileTheOwnLosingShotRollsGivesTheWinOnce) {
  ASSERT_NO_FATAL_FAILURE(playUntilThePeersTurn());
  ASSERT_NO_FATAL_FAILURE(peerShoots(table));
  ASSERT_TRUE(peer->raise(N::SendCuePosition, proto::Vec3{0, -0.69f, -0.24f}));
  ASSERT_TRUE(until([&] { return cue().isServer; }, 5)) << "the turn came to the game";
  reportRest = false;
  std::size_t strikes = peer->count(N::SyncCueShot);
  ComputerOpponent::setPlaysOnlineSeat(true);
  ASSERT_TRUE(until([&] { return peer->count(N::SyncCueShot) > strikes; }, 60)) << "the game never struck";
  ComputerOpponent::setPlaysOnlineSeat(false);
  // the eight drops while the shot rolls: a loss by the flags, no result yet
  rt::GameObject& eight = *gm().balls[8];
  ASSERT_TRUE(eight.getComponent<LockZPosition>()->ballActive);
  eight.getComponent<LockZPosition>()->enterPocket(*rt::GameObject::findWithTag("Pot1")->getComponent<rt::Collider>());
  ASSERT_TRUE(gm().rawLost());
  peer->room->leaveRoom();
  ASSERT_TRUE(reachWinnerScene()) << "the game waited for a shot report from a table that is gone";
  until([] { return false; }, 2);
  EXPECT_EQ(logged("Player disconnected. You won"), 1u);
  EXPECT_TRUE(gm().rawWon() && !gm().rawLost());
  EXPECT_EQ(DataManager::Instance().GoldHave(), goldAtStart + 200) << "the pot of both stakes, paid once";
}

// Quick chat in the match: the chat button opens the phrases (the ten
// basic ones and those of a pack the player bought), a phrase goes to the
// other player and shows in the own bubble; the other's phrase shows over
// its avatar for 6 s.
TEST_F(MatchWithPeer, QuickChatInTheMatchWithTheBoughtPacksPhrases) {
  gm().ownedChats = ";'2'";  // the emoticons
  ASSERT_NO_FATAL_FAILURE(playUntilThePeersTurn());
  ASSERT_TRUE(shown("Canvas/Chat"));
  ASSERT_TRUE(peer->raise(N::ChatEventSync, std::string("Good luck!")));
  ASSERT_TRUE(until([&] { return shown("Canvas/OppoChatBubble"); }, 2));
  EXPECT_EQ(shownText("Canvas/OppoChatBubble/Text"), "Good luck!");
  until([] { return false; }, 6.5f);
  EXPECT_FALSE(shown("Canvas/OppoChatBubble")) << "the bubble goes after 6 s";

  tap("Canvas/Chat");
  ASSERT_TRUE(until([&] { return shown("Canvas/ChatDialog"); }, 1));
  const std::string list = "Canvas/ChatDialog/View/List/";
  EXPECT_EQ(shownText(list + "Phrase0/Label"), "Hi!");
  EXPECT_EQ(shownText(list + "Phrase10/Label"), ":)") << "the pack's phrases follow the basic ones";
  EXPECT_EQ(object("Canvas/ChatDialog/View/List").transform().childCount(), 16u);
  // the list scrolls to the pack's phrases, as a player's wheel or drag takes it
  component<rt::ScrollRect>("Canvas/ChatDialog/View").setVerticalNormalizedPosition(0);
  engine->runFrames(2);
  tap(list + "Phrase10");
  ASSERT_TRUE(until([&] { return peer->got(N::ChatEventSync); }, 3));
  EXPECT_EQ(std::get<std::string>(peer->last(N::ChatEventSync)), ":)");
  EXPECT_EQ(shownText("Canvas/MyChatBubble/Text"), ":)");
  EXPECT_FALSE(shown("Canvas/ChatDialog"));
  EXPECT_FALSE(cue().matchDecided()) << "the match goes on";
}

// In the winner scene the players chat with the phrases, and a rematch the
// peer asked for, accepted with the button, starts the table again at the
// same stake (taken again); a peer that leaves the scene refuses it.
TEST_F(MatchWithPeer, QuickChatAndTheRematchAcceptedAndRefused) {
  ASSERT_NO_FATAL_FAILURE(playUntilThePeersTurn());
  ASSERT_NO_FATAL_FAILURE(peerShoots(table));
  ASSERT_TRUE(peer->raise(N::OpponentPoted8BallFault, std::monostate{}));  // the peer lost
  ASSERT_TRUE(reachWinnerScene());
  EXPECT_EQ(DataManager::Instance().GoldHave(), goldAtStart + 200) << "the pot of both stakes, less the own";
  ASSERT_TRUE(shown("Canvas/Rematch"));

  ASSERT_TRUE(peer->raise(N::ChatEventSync, std::string("Nice shot")));
  ASSERT_TRUE(until([&] { return shown("Canvas/OppoBubble"); }, 2));
  EXPECT_EQ(shownText("Canvas/OppoBubble/Text"), "Nice shot");
  tap("Canvas/Chat");
  ASSERT_TRUE(until([&] { return shown("Popups/ChatDialog"); }, 1));
  tap("Popups/ChatDialog/View/List/Phrase2");
  ASSERT_TRUE(until([&] { return peer->got(N::ChatEventSync); }, 3));
  EXPECT_EQ(std::get<std::string>(peer->last(N::ChatEventSync)), "Nice shot");
  EXPECT_EQ(shownText("Canvas/MyBubble/Text"), "Nice shot");
  EXPECT_FALSE(shown("Popups/ChatDialog"));

  // accepted: the peer asks, the button accepts, the table comes up again
  ASSERT_TRUE(peer->raise(N::RematchEvent, std::int32_t{1}));
  ASSERT_TRUE(until([&] { return shownText("Canvas/OppoBubble/Text") == StaticStrings::IWantPlayAgain; }, 2));
  std::size_t racks = peer->count(N::SpawnBallPosition);
  tap("Canvas/Rematch");
  ASSERT_TRUE(until([&] { return peer->got(N::RematchEvent); }, 3));
  ASSERT_TRUE(runUntilScene("Game", 10));
  ASSERT_TRUE(until([&] { return peer->count(N::SpawnBallPosition) > racks; }, 5)) << "the breaker racks again";
  EXPECT_EQ(DataManager::Instance().GoldHave(), goldAtStart) << "the second stake is taken";
  EXPECT_FALSE(cue().matchDecided());

  // refused: after this match the peer leaves the winner scene
  ASSERT_TRUE(peer->raise(N::SyncOpponentInfo, std::vector<std::int32_t>{4, 6800, 2, 3, 3, 2, 2}));
  std::size_t turnsGiven = peer->count(N::SendCuePosition) + peer->count(N::FaultEvent);
  ComputerOpponent::setPlaysOnlineSeat(true);
  ASSERT_TRUE(until([&] {
    return peer->count(N::SendCuePosition) + peer->count(N::FaultEvent) > turnsGiven || cue().matchDecided();
  }, 120));
  ComputerOpponent::setPlaysOnlineSeat(false);
  if (!cue().matchDecided()) {
    until([&] { return !cue().isServer; }, 3);
    peer->raise(N::OpponentPoted8BallFault, std::monostate{});
  }
  ASSERT_TRUE(reachWinnerScene());
  ASSERT_TRUE(peer->raise(N::ExitRoom, std::int32_t{1}));
  ASSERT_TRUE(until([&] { return !shown("Canvas/Rematch"); }, 2));
  EXPECT_EQ(shownText("Canvas/OppoBubble/Text"), StaticStrings::cantPlayRightNow);
  tap("Canvas/Buttons/Continue");
  ASSERT_TRUE(runUntilScene("Menu", 10));
  EXPECT_FALSE(OnlineServices::Instance().room()->inRoom());
}

// The player leaves a running match (the leave popup's LEAVE): the room is
// left, so the other device hears it and wins; the stake stays taken.
TEST_F(MatchWithPeer, LeavingARunningMatchLeavesTheRoomAndTheStakeStaysTaken) {
  ASSERT_NO_FATAL_FAILURE(playUntilThePeersTurn());
  auto* popup = engine->findObjectOfType<NoticeExitGamePlayPopup>();
  ASSERT_NE(popup, nullptr);
  popup->LeaveMatch();
  ASSERT_TRUE(until([&] { return peer->othersLeft == 1; }, 5)) << "the other device hears the leave";
  ASSERT_TRUE(runUntilScene("Menu", 10));
  EXPECT_FALSE(OnlineServices::Instance().room()->inRoom());
  EXPECT_EQ(DataManager::Instance().GoldHave(), goldAtStart - 200);
}
