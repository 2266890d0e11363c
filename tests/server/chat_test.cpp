/*
 * Runs a real server process for each test and checks its chat service, along with the token
 * checks that the chat and room services share. Some tests drive the game's own client through
 * ChatPlayer, whose log of text entries is searched with saw(). Others speak the JSON protocol
 * directly through WsProbe, so that they can read exact replies and send requests the server must
 * refuse. Accounts come from newGuest, which supplies the id, token and session used to sign in.
 */
#include "players.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "netclient/chat_client.h"
#include "netclient/room_client.h"
#include "protocol/backend.h"
#include "protocol/realtime.h"

namespace {

using namespace testing_support;
using proto::Json;
namespace rt = proto::rt;

class Chat : public ::testing::Test {
 protected:
  ServerProcess server;
  // Polls the listed clients while waiting for pred, so a player left out of ps is not polled here
  // and its log may not change.
  bool waitFor(const std::function<bool()>& pred, std::vector<ChatPlayer*> ps) {
    return waitUntil(pred, [&] {
      for (auto* p : ps) p->client.poll();
    });
  }
};

TEST_F(Chat, PrivateMessagesAndPresenceIncludingADroppedConnection) {
  ChatPlayer a(server.port()), b(server.port());
  std::vector<ChatPlayer*> all{&a, &b};
  ASSERT_TRUE(waitFor([&] { return a.client.connected() && b.client.connected(); }, all));
  a.client.subscribe({"invitationsChannel"});
  ASSERT_TRUE(waitFor([&] { return a.saw("subscribed:invitationsChannel"); }, all));
  a.client.setOnlineStatus(rt::kStatusOnline);

  // b watches a (online) and a third user that is not connected at all.
  b.client.addFriends({a.guest.id, "0000000000000000"});
  // The suffix is the status number: 2 for a, who said it is online, and 0 for the id that never
  // connected.
  ASSERT_TRUE(waitFor([&] { return b.saw("status:" + a.guest.id + ":2") && b.saw("status:0000000000000000:0"); }, all));

  std::string invite = "INVITE_SEND;" + a.guest.id + b.guest.id + ";Bob;1000;1";
  b.client.sendPrivateMessage(a.guest.id, invite);
  ASSERT_TRUE(waitFor([&] { return a.saw("private:" + b.guest.id + ":" + invite); }, all));

  // A watched user whose connection drops (no close handshake) goes offline.
  Guest c = newGuest(server.port());
  {
    WsProbe raw(server.port(), proto::backend::path::kChatService);
    ASSERT_TRUE(raw.auth(c.id, c.token));
    a.client.addFriends({c.id});
    // c is connected by now but has set no status, so its watcher is told 0; signing in alone does
    // not make a user online.
    ASSERT_TRUE(waitFor([&] { return a.saw("status:" + c.id + ":0"); }, all));
    Json st = rt::message(rt::op::kSetStatus);
    st["status"] = rt::kStatusOnline;
    raw.send(st);
    ASSERT_TRUE(waitFor([&] { return a.saw("status:" + c.id + ":2"); }, all));
    // The log still holds the 0 from before c went online. Without this clear, the wait after the
    // block would match that old entry and pass even if the drop went unnoticed.
    a.log.clear();
  }
  ASSERT_TRUE(waitFor([&] { return a.saw("status:" + c.id + ":0"); }, all));

  // A graceful disconnect tells the watchers as well. (b may have heard a
  // "0" for a already: its watch can reach the server before a's status.)
  b.log.clear();
  a.client.disconnect();
  ASSERT_TRUE(waitFor([&] { return b.saw("status:" + a.guest.id + ":0"); }, all));

  // After remove_friends no more updates come.
  b.client.removeFriends({a.guest.id});
  b.log.clear();
  ChatPlayer a2(server.port());
  a2.client.poll();
  // Silence cannot be waited for with a predicate, so a stray update gets a fixed 200 ms to arrive
  // before b is polled and its log checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  waitFor([&] { return a2.client.connected(); }, {&a2, &b});
  b.client.poll();
  std::string heard;
  for (const auto& e : b.log) heard += e + "; ";
  EXPECT_TRUE(b.log.empty()) << heard;
}

TEST_F(Chat, ChannelMessagesReachTheSubscribersOnly) {
  Guest a = newGuest(server.port()), b = newGuest(server.port());
  WsProbe pa(server.port(), proto::backend::path::kChatService), pb(server.port(), proto::backend::path::kChatService);
  ASSERT_TRUE(pa.auth(a.id, a.token));
  ASSERT_TRUE(pb.auth(b.id, b.token));
  pb.sendText(R"({"v":1,"op":"publish","channel":"invitationsChannel","message":"hi"})");
  // value_or turns a missing reply into a null Json, so a timeout fails the comparison instead of
  // reading an empty optional.
  EXPECT_EQ(pb.receive().value_or(Json())["error"], "not_subscribed");
  for (auto* p : {&pa, &pb}) {
    p->sendText(R"({"v":1,"op":"subscribe","channels":["invitationsChannel"]})");
    ASSERT_TRUE(p->expect(rt::op::kSubscribed));
  }
  pb.sendText(R"({"v":1,"op":"publish","channel":"invitationsChannel","message":"hi"})");
  // The publisher is a subscriber too and must get its own message back, with its id in "from".
  for (auto* p : {&pa, &pb}) {
    auto m = p->expect(rt::op::kChannelMessage);
    ASSERT_TRUE(m);
    EXPECT_EQ((*m)["from"], b.id);
    EXPECT_EQ((*m)["message"], "hi");
  }
  pa.sendText(R"({"v":1,"op":"subscribe","channels":[""]})");
  EXPECT_EQ(pa.receive().value_or(Json())["error"], "invalid_message");
}

TEST_F(Chat, PrivateMessageToAnOfflineUserIsNotDelivered) {
  Guest a = newGuest(server.port());
  WsProbe raw(server.port(), proto::backend::path::kChatService);
  ASSERT_TRUE(raw.auth(a.id, a.token));
  Json m = rt::message(rt::op::kPrivate);
  m["to"] = "FFFFFFFFFFFFFFFF";
  m["message"] = "INVITE_STOP;room;Anna";
  // The client picks this id and the answer repeats it, which ties the delivery result to the
  // message it is about.
  m["id"] = 7;
  raw.send(m);
  auto sent = raw.expect(rt::op::kPrivateSent);
  ASSERT_TRUE(sent);
  EXPECT_FALSE((*sent)["delivered"].get<bool>());
  EXPECT_EQ((*sent)["id"], 7);
}

TEST_F(Chat, ConnectionsNeedAValidTokenForTheNameTheyClaim) {
  Guest a = newGuest(server.port()), b = newGuest(server.port());
  for (const char* path : {proto::backend::path::kChatService, proto::backend::path::kRoomService}) {
    struct Case {
      // In order: a made-up token, a genuine token belonging to another user, and the user's own
      // session in place of the token.
      std::string user, token;
    } cases[] = {{a.id, "forged-token"}, {b.id, a.token}, {a.id, a.session}};
    for (const auto& c : cases) {
      WsProbe raw(server.port(), path);
      Json auth = rt::message(rt::op::kAuth);
      auth["username"] = c.user;
      auth["token"] = c.token;
      raw.send(auth);
      auto e = raw.receive();
      ASSERT_TRUE(e) << path;
      EXPECT_EQ((*e)["op"], "error");
      EXPECT_EQ((*e)["error"], "invalid_token") << path << " " << c.user;
      EXPECT_TRUE(raw.closedByServer());
    }
  }
}

TEST_F(Chat, LogoutClosesLiveConnectionsAtOnce) {
  Guest a = newGuest(server.port());
  WsProbe room(server.port(), proto::backend::path::kRoomService);
  ASSERT_TRUE(room.auth(a.id, a.token));
  // Logout is authorised by the session, yet it must end a connection opened with the token and
  // make that token useless for the next sign-in.
  ASSERT_EQ(post(server.port(), proto::backend::path::kLogout, Json::object(), a.session).status, 200);
  auto d = room.expect(rt::op::kDisconnected);
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)["reason"], "logged_out");
  WsProbe again(server.port(), proto::backend::path::kRoomService);
  EXPECT_FALSE(again.auth(a.id, a.token));
}

TEST(ChatTokens, AnExpiredTokenEndsItsConnection) {
  // Uses plain TEST with its own server, because the fixture's server is started without options.
  ServerProcess server({"--token-ttl", "2"});
  Guest a = newGuest(server.port());
  WsProbe chat(server.port(), proto::backend::path::kChatService);
  ASSERT_TRUE(chat.auth(a.id, a.token));
  // This wait has to outlast the token lifetime set above, or it would give up before the server
  // ends the connection.
  auto d = chat.expect(rt::op::kDisconnected, std::chrono::milliseconds(5000));
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)["reason"], "token_expired");
  WsProbe again(server.port(), proto::backend::path::kChatService);
  EXPECT_FALSE(again.auth(a.id, a.token));
}

}  // namespace
