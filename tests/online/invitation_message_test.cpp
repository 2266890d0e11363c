#include "online/invitation_message.h"

#include <gtest/gtest.h>

// The challenge messages come from another player: only what a game of ours
// sends is read, and a name can never move the fields after it.

namespace {

TEST(InvitationMessage, KindsAreTestedInTheGamesOrder) {
  EXPECT_EQ(ClassifyInvitation("INVITE_STOP;r;n INVITE_SEND"), InviteKind::Send);
  EXPECT_EQ(ClassifyInvitation("INVITE_REJECT;r;n INVITE_ACCEPT"), InviteKind::Accept);
  EXPECT_EQ(ClassifyInvitation("INVITE_START;r;n INVITE_REJECT"), InviteKind::Reject);
  EXPECT_EQ(ClassifyInvitation("INVITE_STOP;INVITE_START"), InviteKind::Start);
  EXPECT_EQ(ClassifyInvitation("INVITE_STOP;r;n"), InviteKind::Stop);
  EXPECT_EQ(ClassifyInvitation("hello"), InviteKind::None);
}

TEST(InvitationMessage, WhatTheGameSendsReadsBack) {
  std::string send = InviteSendMessage("BOB", "ANN", "Ann", 5000, 2);
  EXPECT_EQ(send, "INVITE_SEND;BOBANN;Ann;5000;2");
  auto f = ReadInvitation(send);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->kind, InviteKind::Send);
  EXPECT_EQ(f->room, "BOBANN") << "the invitee's id, then the inviter's";
  EXPECT_EQ(f->name, "Ann");
  EXPECT_EQ(f->stake, 5000);
  EXPECT_EQ(f->table, 2);

  EXPECT_EQ(InviteReplyMessage(InviteKind::Accept, "BOBANN", "Bob"), "INVITE_ACCEPT;BOBANN;Bob");
  for (InviteKind k : {InviteKind::Accept, InviteKind::Start, InviteKind::Stop}) {
    auto r = ReadInvitation(InviteReplyMessage(k, "BOBANN", "Bob"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->kind, k);
    EXPECT_EQ(r->room, "BOBANN");
    EXPECT_EQ(r->name, "Bob");
  }
}

TEST(InvitationMessage, ANameWithTheSeparatorCannotMoveTheFields) {
  // sent by us: the separator never leaves the game inside a name
  auto mine = ReadInvitation(InviteSendMessage("B", "A", "Ann;20000;3", 200, 0));
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->stake, 200);
  EXPECT_EQ(mine->table, 0);
  EXPECT_EQ(mine->name, "Ann,20000,3");
  // sent by another program: the stake and the table are the last two fields
  auto theirs = ReadInvitation("INVITE_SEND;BA;Ann;1000;1;200;0");
  ASSERT_TRUE(theirs);
  EXPECT_EQ(theirs->stake, 200);
  EXPECT_EQ(theirs->name, "Ann;1000;1");
  auto reply = ReadInvitation("INVITE_ACCEPT;BA;Bob;by;the;sea");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->room, "BA");
  EXPECT_EQ(reply->name, "Bob;by;the;sea");
}

TEST(InvitationMessage, OnlyTheFourTablesAndTheirStakesAreRead) {
  const char* refused[] = {
      "INVITE_SEND;BA;Ann;-200;0",          // a negative stake
      "INVITE_SEND;BA;Ann;300;0",           // no table's stake
      "INVITE_SEND;BA;Ann;1000;0",          // another table's stake
      "INVITE_SEND;BA;Ann;200;4",           // no such table
      "INVITE_SEND;BA;Ann;200;-1",
      "INVITE_SEND;BA;Ann;20000;3x",        // not a number
      "INVITE_SEND;BA;Ann; 200;0",
      "INVITE_SEND;BA;Ann;99999999999;3",   // beyond any integer
      "INVITE_SEND;BA;Ann;200",             // a field short
      "INVITE_SEND;;Ann;200;0",             // no room
      "INVITE_ACCEPT",                      // nothing after the kind
  };
  for (const char* m : refused) EXPECT_FALSE(ReadInvitation(m)) << m;
  for (int t = 0; t < 4; ++t) {
    auto stake = StakeOfTable(t);
    ASSERT_TRUE(stake);
    EXPECT_TRUE(ReadInvitation(InviteSendMessage("B", "A", "Ann", *stake, t))) << t;
  }
  EXPECT_FALSE(ReadInvitation("hello;BA;Ann;200;0"));
}

}  // namespace
