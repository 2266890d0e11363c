#include "online/photon_chat_listener.h"

#include <gtest/gtest.h>

#include "friends_fixture.h"
#include "online/invitation_message.h"
#include "raw_records.h"

// Challenges between friends through a real server: the game invites a
// friend and the friend invites the game; accepted, both are in the hidden
// room the two ids name at the invited stake; refused, or without the gold,
// the other side is told; and messages that belong to no challenge of ours
// (another table's stake, a room of other ids, an answer from a third
// player) change nothing.

namespace {

using namespace testing_support;

constexpr const char* kDialog = "InvitationCanvas/InvitationDialog/Panel";
constexpr const char* kMessage = "InvitationCanvas/InvitationDialog/Panel/Frame/Message";
constexpr const char* kStake = "InvitationCanvas/InvitationDialog/Panel/Frame/Stake/Amount";
constexpr const char* kAccept = "InvitationCanvas/InvitationDialog/Panel/Frame/Accept";
constexpr const char* kReject = "InvitationCanvas/InvitationDialog/Panel/Frame/Reject";
constexpr const char* kOk = "InvitationCanvas/InvitationDialog/Panel/Frame/Ok";

class Challenges : public FriendsWithPeer {
 protected:
  void SetUp() override {
    FriendsWithPeer::SetUp();
    if (HasFatalFailure()) return;
    me = session()->PlayFabId;
  }
  net::RoomClient& room() { return *OnlineServices::Instance().room(); }
  bool inRoomNamed(const std::string& name) { return room().inRoom() && room().room().name == name; }
  /// Rosa accepts our invitation as her game does: she waits in its room and says so.
  void rosaAcceptsIn(const std::string& name) {
    peer->connectRoom();
    ASSERT_TRUE(run([&] { return peer->room->connected(); }));
    proto::rt::RoomOptions hidden;
    hidden.visible = false;
    peer->room->joinOrCreateRoom(name, hidden);
    peer->say(me, InviteReplyMessage(InviteKind::Accept, name, "Rosa"));
  }
  std::string me;
};

TEST_F(Challenges, TheGameChallengesAFriendWhoAcceptsAndBothMeetInTheHiddenRoom) {
  // the friends view, the friend's CHALLENGE, then a table of the table lobby
  tap("Canvas/Lobby/MainPanel/Friends");
  addById(peer->id());
  ASSERT_TRUE(runUntil([&] { return rowShown(peer->id()); }, 3));
  tapObject(row(peer->id())->gameObject().transform().find("InviteFriendButton")->gameObject());
  EXPECT_FALSE(shown("FriendsCanvas/FriendsMenu/Panel"));
  EXPECT_TRUE(gm().inviteFriendActivated);
  engine->runFrames(90);  // the table lobby slides in
  tap("Canvas/Lobby/TablesPanel/Tables/Table1");
  std::string name = peer->id() + me;
  ASSERT_TRUE(run([&] { return !peer->lastStartingWith("INVITE_SEND").empty(); }));
  EXPECT_EQ(peer->lastStartingWith("INVITE_SEND"), "INVITE_SEND;" + name + ";" + profile().NameUsing() + ";1000;1");
  EXPECT_EQ(engine->activeSceneName(), "Menu") << "the invitation starts no search";
  EXPECT_FALSE(room().inRoom());

  // Rosa accepts and waits in the room: our dialog asks to start
  ASSERT_NO_FATAL_FAILURE(rosaAcceptsIn(name));
  ASSERT_TRUE(run([&] { return shown(kDialog); }));
  EXPECT_EQ(shownText(kMessage), "Rosa accepted your invitation");
  EXPECT_EQ(shownText(kStake), "1000");
  EXPECT_TRUE(shown(kAccept));
  EXPECT_FALSE(shown(kOk));
  engine->runFrames(20);
  tap(kAccept);
  ASSERT_TRUE(run([&] { return !peer->lastStartingWith("INVITE_START").empty(); }));
  EXPECT_EQ(peer->lastStartingWith("INVITE_START"), "INVITE_START;" + name + ";" + profile().NameUsing());
  ASSERT_TRUE(run([&] { return inRoomNamed(name) && room().room().players.size() == 2; }));
  EXPECT_FALSE(room().room().visible) << "a challenge's room is not in the lobby";
  EXPECT_EQ(gm().payoutCoins, 1000);
  EXPECT_EQ(gm().tableNumber, 1);
  EXPECT_EQ(gm().RoomName(), RoomName::Paris);
  EXPECT_TRUE(run([&] { return !shown(kDialog); }, 1));
}

TEST_F(Challenges, AChallengeBackedOutOfLeavesTheTablesToOrdinaryMatches) {
  tap("Canvas/Lobby/MainPanel/Friends");
  addById(peer->id());
  ASSERT_TRUE(runUntil([&] { return rowShown(peer->id()); }, 3));
  tapObject(row(peer->id())->gameObject().transform().find("InviteFriendButton")->gameObject());
  engine->runFrames(90);
  tap("Canvas/Lobby/TablesPanel/Back");
  engine->runFrames(90);
  tap("Canvas/Lobby/MainPanel/PlayCard/Go");
  engine->runFrames(90);
  tap("Canvas/Lobby/TablesPanel/Tables/Table0");
  run([] { return false; }, 1);
  EXPECT_TRUE(peer->lastStartingWith("INVITE_SEND").empty()) << "no invitation went";
  EXPECT_FALSE(gm().inviteFriendActivated);
}

TEST_F(Challenges, AFriendsChallengeAcceptedJoinsTheRoomTheTwoIdsNameAtItsStake) {
  profile().GoldHave(6000);
  std::string name = me + peer->id();
  // a name with the separator cannot move the stake and the table
  peer->say(me, "INVITE_SEND;" + name + ";Rosa;the;Great;5000;2");
  ASSERT_TRUE(run([&] { return shown(kDialog); }));
  EXPECT_EQ(shownText(kMessage), "Rosa;the;Great invited you to game");
  EXPECT_EQ(shownText(kStake), "5000");
  EXPECT_EQ(shownText("InvitationCanvas/InvitationDialog/Panel/Frame/Table"), "NEW YORK table");
  engine->runFrames(20);
  tap(kAccept);
  ASSERT_TRUE(run([&] { return !peer->lastStartingWith("INVITE_ACCEPT").empty(); }));
  EXPECT_EQ(peer->lastStartingWith("INVITE_ACCEPT"), "INVITE_ACCEPT;" + name + ";" + profile().NameUsing());
  ASSERT_TRUE(run([&] { return inRoomNamed(name); })) << "the room is made for the friend to join";
  EXPECT_EQ(gm().payoutCoins, 5000);
  EXPECT_EQ(gm().tableNumber, 2);
  EXPECT_EQ(profile().GoldHave(), 6000u) << "the stake is taken by the match, not by the invitation";

  // the friend joins; then it calls the challenge off: we leave and are told
  peer->connectRoom();
  ASSERT_TRUE(run([&] { return peer->room->connected(); }));
  peer->room->joinRoom(name);
  ASSERT_TRUE(run([&] { return room().room().players.size() == 2; }));
  ASSERT_TRUE(shown("MatchingCanvas/Matching/Screen")) << "the matching screen is up for the challenge";
  EXPECT_FALSE(shown("MatchingCanvas/Matching/Screen/Cancel")) << "with no way back";
  peer->say(me, InviteReplyMessage(InviteKind::Stop, name, "Rosa"));
  ASSERT_TRUE(run([&] { return !room().inRoom(); }));
  EXPECT_TRUE(run([&] { return shown("MatchingCanvas/Matching/Screen/CantPlayNow"); }, 2)) << "the screen says so";
  ASSERT_TRUE(run([&] { return !shown("MatchingCanvas/Matching/Screen"); }, 6))
      << "and the challenge ends there: no search for somebody else";
  EXPECT_FALSE(room().inRoom());
}

TEST_F(Challenges, RejectedOrWithoutTheGoldTheFriendIsToldAndNothingIsTaken) {
  std::string name = me + peer->id();
  peer->say(me, "INVITE_SEND;" + name + ";Rosa;200;0");
  ASSERT_TRUE(run([&] { return shown(kDialog); }));
  engine->runFrames(20);
  tap(kReject);
  ASSERT_TRUE(run([&] { return !peer->lastStartingWith("INVITE_STOP").empty(); }));
  EXPECT_EQ(peer->lastStartingWith("INVITE_STOP"), "INVITE_STOP;" + name + ";" + profile().NameUsing());
  EXPECT_FALSE(room().inRoom());
  EXPECT_TRUE(run([&] { return !shown(kDialog); }, 1)) << "the dialog goes";
  peer->messages.clear();

  // the dearest table with 1000 gold: refused, and the player hears why
  ASSERT_EQ(profile().GoldHave(), 1000u);
  peer->say(me, "INVITE_SEND;" + name + ";Rosa;20000;3");
  ASSERT_TRUE(run([&] { return shown(kDialog) && shown(kAccept); }));
  EXPECT_EQ(shownText(kStake), "20000");
  engine->runFrames(20);
  tap(kAccept);
  ASSERT_TRUE(run([&] { return !peer->lastStartingWith("INVITE_STOP").empty(); }));
  EXPECT_TRUE(peer->lastStartingWith("INVITE_ACCEPT").empty());
  ASSERT_TRUE(run([&] { return shown(kDialog) && shown(kOk); }));
  EXPECT_EQ(shownText(kMessage), "You don't have enough GOLD");
  EXPECT_FALSE(room().inRoom());
  EXPECT_EQ(profile().GoldHave(), 1000u);
}

TEST_F(Challenges, MessagesThatBelongToNoChallengeOfOursChangeNothing) {
  FriendPeer third(server.port(), "Mallory");
  third.goOnline();
  ASSERT_TRUE(runWith(third, [&] { return third.chat->connected(); }));
  std::string name = me + peer->id();
  std::uint64_t gold = profile().GoldHave();
  int payout = gm().payoutCoins;
  // invitations the game never sends, and one for a room of other ids
  for (const std::string& m : {"INVITE_SEND;" + name + ";Rosa;-20000;0", "INVITE_SEND;" + name + ";Rosa;300;0",
                               "INVITE_SEND;" + name + ";Rosa;1000;0", "INVITE_SEND;" + name + ";Rosa;200;9",
                               "INVITE_SEND;" + third.id() + peer->id() + ";Rosa;200;0",
                               "INVITE_ACCEPT;" + name + ";Rosa", "INVITE_START;" + name + ";Rosa"})
    peer->say(me, m);
  run([] { return false; }, 1);
  EXPECT_FALSE(shown(kDialog));
  EXPECT_EQ(gm().payoutCoins, payout);

  // a real invitation: a third player's answers for it are not Rosa's
  peer->say(me, "INVITE_SEND;" + name + ";Rosa;1000;1");
  ASSERT_TRUE(run([&] { return shown(kDialog) && shown(kAccept); }));
  third.say(me, InviteReplyMessage(InviteKind::Stop, name, "Rosa"));
  third.say(me, "INVITE_REJECT;" + name + ";Rosa");
  for (int i = 0; i < 60; ++i) {
    third.poll();
    peer->poll();
    engine->runFrame();
  }
  EXPECT_TRUE(shown(kAccept)) << "the invitation still stands";
  EXPECT_EQ(shownText(kMessage), "Rosa invited you to game");
  // and a stop from Rosa for another room does not end it either
  peer->say(me, InviteReplyMessage(InviteKind::Stop, third.id() + peer->id(), "Rosa"));
  run([] { return false; }, 1);
  EXPECT_TRUE(shown(kAccept));
  EXPECT_EQ(profile().GoldHave(), gold);
  EXPECT_FALSE(room().inRoom());
}

}  // namespace

namespace {

// Two friends who challenge each other at the same moment meet in one room:
// both devices keep the invitation of the player whose id sorts first, and
// the other device asks its player about that one.
class CrossedChallenges : public Challenges {
 protected:
  /// Rosa, a new player until her id sorts before (or after) ours.
  void rosaWhoseIdSorts(bool first) {
    if ((peer->id() < me) == first) return;
    // ids are random: an id near either end of the range takes a few more
    for (int i = 0; i < 400 && (peer->id() < me) != first; ++i)
      peer = std::make_unique<FriendPeer>(server.port(), "Rosa");
    ASSERT_EQ(peer->id() < me, first) << "our id " << me;
    peer->goOnline();
    ASSERT_TRUE(run([&] { return peer->chat->connected(); }));
  }
  /// The game challenges Rosa to the first table from her row.
  void challengeRosa() {
    tap(kFriendsButton);
    addById(peer->id());
    ASSERT_TRUE(runUntil([&] { return rowShown(peer->id()); }, 3));
    tapObject(row(peer->id())->gameObject().transform().find("InviteFriendButton")->gameObject());
    engine->runFrames(90);
    tap("Canvas/Lobby/TablesPanel/Tables/Table0");
  }
  int heard(const std::string& text) const {
    int n = 0;
    for (const auto& m : peer->messages) n += m.second == text;
    return n;
  }
};

TEST_F(CrossedChallenges, TheInvitationOfTheFriendWhoseIdSortsFirstStandsAndTheyMeetInItsRoom) {
  rosaWhoseIdSorts(true);
  if (HasFatalFailure()) return;
  challengeRosa();
  if (HasFatalFailure()) return;
  // hers left before ours reached her
  std::string hers = me + peer->id();
  peer->say(me, "INVITE_SEND;" + hers + ";Rosa;1000;1");
  ASSERT_TRUE(run([&] { return shown(kDialog) && shown(kAccept); }));
  EXPECT_EQ(shownText(kMessage), "Rosa invited you to game");
  EXPECT_EQ(shownText(kStake), "1000");
  std::string ours = "INVITE_SEND;" + peer->id() + me + ";" + profile().NameUsing() + ";200;0";
  ASSERT_TRUE(run([&] { return heard(ours) >= 1; }));
  engine->runFrames(20);
  tap(kAccept);
  ASSERT_TRUE(run([&] { return !peer->lastStartingWith("INVITE_ACCEPT").empty(); }));
  EXPECT_EQ(peer->lastStartingWith("INVITE_ACCEPT"), "INVITE_ACCEPT;" + hers + ";" + profile().NameUsing());
  ASSERT_TRUE(run([&] { return inRoomNamed(hers); })) << "her room, which she joins on our acceptance";
  // her game, keeping its own, sent it once more: that changes nothing now
  peer->say(me, "INVITE_SEND;" + hers + ";Rosa;1000;1");
  run([] { return false; }, 1);
  EXPECT_TRUE(peer->lastStartingWith("INVITE_STOP").empty()) << "she is not told we cannot play";
  EXPECT_TRUE(inRoomNamed(hers));
  EXPECT_EQ(heard(ours), 1) << "ours went once: hers stands";
  EXPECT_EQ(gm().payoutCoins, 1000);
  EXPECT_EQ(gm().tableNumber, 1);
}

TEST_F(CrossedChallenges, OurInvitationStandsWhenOurIdSortsFirstAndGoesAgainForTheFriendToMeet) {
  rosaWhoseIdSorts(false);
  if (HasFatalFailure()) return;
  challengeRosa();
  if (HasFatalFailure()) return;
  std::string ours = peer->id() + me;
  std::string sent = "INVITE_SEND;" + ours + ";" + profile().NameUsing() + ";200;0";
  peer->say(me, "INVITE_SEND;" + me + peer->id() + ";Rosa;1000;1");
  ASSERT_TRUE(run([&] { return heard(sent) == 2; })) << "ours went again";
  EXPECT_FALSE(shown(kDialog)) << "hers is not asked about";
  // her game takes ours as any invitation: she accepts and waits in its room
  ASSERT_NO_FATAL_FAILURE(rosaAcceptsIn(ours));
  ASSERT_TRUE(run([&] { return shown(kDialog) && shown(kAccept); }));
  EXPECT_EQ(shownText(kMessage), "Rosa accepted your invitation");
  engine->runFrames(20);
  tap(kAccept);
  ASSERT_TRUE(run([&] { return inRoomNamed(ours) && room().room().players.size() == 2; })) << "one room for both";
  EXPECT_EQ(gm().payoutCoins, 200);
}

}  // namespace

namespace {

// A friend's challenge accepted, and the friend never comes to the room: the
// computer takes the seat after 20 s at the invited stake, as in any search.
// The game runs four times faster here (its own timers only).
class ChallengeNobodyComes : public Challenges {
 protected:
  std::unique_ptr<rt::Clock> makeClock() override { return std::make_unique<rt::PacedClock>(1.0 / 60.0, 4.0); }
};

TEST_F(ChallengeNobodyComes, TheComputerTakesTheFriendsSeatAtTheInvitedStake) {
  profile().GoldHave(3000);
  std::string name = me + peer->id();
  peer->say(me, "INVITE_SEND;" + name + ";Rosa;1000;1");
  ASSERT_TRUE(run([&] { return shown(kDialog) && shown(kAccept); }));
  engine->runFrames(20);
  tap(kAccept);
  ASSERT_TRUE(run([&] { return inRoomNamed(name); }));
  double accepted = engine->time().time;
  ASSERT_TRUE(run([&] { return engine->activeSceneName() == "Game" && gm().cueController; }, 40));
  EXPECT_GE(engine->time().time - accepted, 20.0);
  EXPECT_TRUE(gm().offlineMode) << "against the computer";
  EXPECT_EQ(gm().payoutCoins, 2000) << "the pot of the invited stake";
  EXPECT_EQ(profile().GoldHave(), 2000u);
  EXPECT_FALSE(room().inRoom()) << "the room was left before the computer came";
  EXPECT_TRUE(run([&] { return rawRecord(server.dbUrl(), me, "Coins") == "2000"; }, 5)) << "the server holds it too";
}

}  // namespace
