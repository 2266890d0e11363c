#include "players.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "netclient/room_client.h"
#include "protocol/backend.h"
#include "protocol/realtime.h"

namespace {

using namespace testing_support;
using proto::Json;
namespace rt = proto::rt;

class Rooms : public ::testing::Test {
 protected:
  ServerProcess server;

  std::unique_ptr<RoomPlayer> player() {
    auto p = std::make_unique<RoomPlayer>(server.port());
    EXPECT_TRUE(waitFor([&] { return p->client.connected(); }, {p.get()}));
    return p;
  }

  bool waitFor(const std::function<bool()>& pred, std::vector<RoomPlayer*> ps,
               std::chrono::milliseconds t = std::chrono::milliseconds(5000)) {
    return waitUntil(pred, [&] {
      for (auto* p : ps) p->client.poll();
    }, t);
  }

  static rt::RoomOptions stakeRoom(int payout) { return testing_support::stakeRoom(payout); }
  static Json expect(int payout) { return stakeExpected(payout); }
};

TEST_F(Rooms, TwoPlayersMeetByStakeExchangeEventsAndSeeEachOtherGo) {
  auto a = player(), b = player(), other = player(), third = player();
  auto all = std::vector<RoomPlayer*>{a.get(), b.get(), other.get(), third.get()};

  a->client.joinRandomRoom(expect(200), 2);
  ASSERT_TRUE(waitFor([&] { return a->saw("random_failed:no_match"); }, all));
  a->client.createRoom("", stakeRoom(200));
  ASSERT_TRUE(waitFor([&] { return a->client.inRoom(); }, all));
  std::string room = a->client.room().name;

  other->client.joinRandomRoom(expect(1000), 2);
  ASSERT_TRUE(waitFor([&] { return other->saw("random_failed:no_match"); }, all));

  b->client.joinRandomRoom(expect(200), 2);
  ASSERT_TRUE(waitFor([&] { return b->client.inRoom() && a->saw("player_joined:" + b->guest.id); }, all));
  EXPECT_EQ(b->client.room().name, room);
  ASSERT_EQ(b->client.otherPlayers().size(), 1u);
  EXPECT_EQ(b->client.otherPlayers()[0].name, a->guest.id);
  EXPECT_EQ(a->client.otherPlayers().at(0).name, b->guest.id);
  EXPECT_EQ(b->client.room().properties["payout"], 200);

  a->client.setRoomProperties(Json{{"isAvailable", false}});
  ASSERT_TRUE(waitFor([&] { return b->saw(R"(properties:{"isAvailable":false})"); }, all));
  EXPECT_EQ(b->client.room().properties["isAvailable"], false);

  third->client.joinRandomRoom(expect(200), 2);
  third->client.joinRoom(room);
  ASSERT_TRUE(waitFor([&] { return third->saw("random_failed:no_match") && third->saw("join_failed:room_full"); }, all));

  // Every content kind, then a burst that must arrive in order.
  std::vector<std::pair<int, proto::Content>> sent = {
      {22, std::vector<std::int32_t>{3, 1000, 4, 5, 3, 2, 10}},
      {31, std::vector<proto::Vec3>(15, proto::Vec3{1.5f, -0.69f, -0.24f})},
      {32, std::string("3-2")},
      {6, proto::Rotation{0, 0, 0.7071f, 0.7071f}},
      {23, std::int32_t{1}},
      {9, std::monostate{}},
      {20, true},
      {14, proto::Vec3{-2.9f, -0.69f, -0.24f}},
  };
  for (int i = 0; i < 200; ++i) sent.emplace_back(8, std::int32_t{i});
  for (auto& [code, content] : sent) ASSERT_TRUE(a->client.raiseEvent(code, content));
  ASSERT_TRUE(waitFor([&] { return b->events.size() >= sent.size(); }, all));
  ASSERT_EQ(b->events.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(b->events[i].code, sent[i].first) << i;
    EXPECT_EQ(b->events[i].content, sent[i].second) << i;
    EXPECT_EQ(b->events[i].sender, a->client.room().actor);
  }
  EXPECT_TRUE(a->events.empty()) << "the sender does not get its own events";

  b->client.leaveRoom();
  ASSERT_TRUE(waitFor([&] { return b->saw("left") && a->saw("player_left:" + b->guest.id + ":left"); }, all));
  EXPECT_FALSE(b->client.inRoom());

  third->client.joinRoom(room);
  ASSERT_TRUE(waitFor([&] { return third->client.inRoom(); }, all));
  third->client.disconnect();
  ASSERT_TRUE(waitFor([&] { return a->saw("player_left:" + third->guest.id + ":disconnected"); }, all));
  // The dropped player's seat is free again.
  b->client.joinRoom(room);
  ASSERT_TRUE(waitFor([&] { return b->client.inRoom(); }, all));
}

TEST_F(Rooms, JoinOrCreateByNameMakesAPrivateRoomThatRandomJoinNeverFinds) {
  auto a = player(), b = player(), c = player();
  auto all = std::vector<RoomPlayer*>{a.get(), b.get(), c.get()};
  rt::RoomOptions priv;
  priv.maxPlayers = 2;
  priv.visible = false;
  std::string name = b->guest.id + a->guest.id;
  a->client.joinOrCreateRoom(name, priv);
  ASSERT_TRUE(waitFor([&] { return a->client.inRoom(); }, all));
  EXPECT_TRUE(a->saw("created"));

  c->client.joinRandomRoom(Json::object(), 0);
  ASSERT_TRUE(waitFor([&] { return c->saw("random_failed:no_match"); }, all));

  b->client.joinOrCreateRoom(name, priv);
  ASSERT_TRUE(waitFor([&] { return b->client.inRoom() && a->saw("player_joined:" + b->guest.id); }, all));
  EXPECT_FALSE(b->saw("created"));
  EXPECT_EQ(b->client.room().name, name);
  EXPECT_EQ(b->client.room().players.size(), 2u);
}

TEST_F(Rooms, BackgroundTimeoutDropsAPausedClientAndTellsTheOther) {
  auto a = player(), b = player(), c = player(), d = player();
  auto all = std::vector<RoomPlayer*>{a.get(), b.get(), c.get(), d.get()};
  a->client.createRoom("ab", stakeRoom(5000));
  ASSERT_TRUE(waitFor([&] { return a->client.inRoom(); }, all));
  b->client.joinRoom("ab");
  c->client.createRoom("cd", stakeRoom(5000));
  ASSERT_TRUE(waitFor([&] { return b->client.inRoom() && c->client.inRoom(); }, all));
  d->client.joinRoom("cd");
  ASSERT_TRUE(waitFor([&] { return d->client.inRoom(); }, all));

  b->client.setBackgroundTimeout(1);
  ASSERT_TRUE(b->client.raiseEvent(23, std::int32_t{1}));
  b->client.setBackground(true);
  EXPECT_TRUE(b->client.flush());
  // 0 means never: c may stay away as long as it likes.
  c->client.setBackgroundTimeout(0);
  c->client.setBackground(true);
  ASSERT_TRUE(waitFor([&] { return a->saw("player_left:" + b->guest.id + ":disconnected"); }, all));
  ASSERT_EQ(a->events.size(), 1u);
  EXPECT_EQ(a->events[0].code, 23);
  ASSERT_TRUE(waitFor([&] { return !b->client.connected(); }, all));
  EXPECT_EQ(b->client.lastDisconnectReason(), "background_timeout");

  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  for (auto* p : all) p->client.poll();
  EXPECT_TRUE(c->client.inRoom());
  EXPECT_FALSE(d->saw("player_left:" + c->guest.id + ":disconnected"));
}

TEST_F(Rooms, OnlyTheCreatorSetsTheStakeAndAvailabilityAndTheStakeOnlyBeforeTheSecondPlayer) {
  auto a = player(), b = player();
  auto all = std::vector<RoomPlayer*>{a.get(), b.get()};
  a->client.createRoom("", stakeRoom(200));
  ASSERT_TRUE(waitFor([&] { return a->client.inRoom(); }, all));
  // While the creator waits alone, it may change its stake.
  a->client.setRoomProperties(Json{{"payout", 1000}});
  ASSERT_TRUE(waitFor([&] { return a->saw(R"(properties:{"payout":1000})"); }, all));
  b->client.joinRoom(a->client.room().name);
  ASSERT_TRUE(waitFor([&] { return b->client.inRoom() && a->saw("player_joined:" + b->guest.id); }, all));

  struct Case {
    RoomPlayer* who;
    Json change;
  } refused[] = {
      {b.get(), Json{{"payout", 2147483647}}},
      {b.get(), Json{{"isAvailable", true}}},
      {b.get(), Json{{"payout", nullptr}}},
      {b.get(), Json{{"note", "x"}, {"isAvailable", false}}},
      {a.get(), Json{{"payout", 5}}},
  };
  for (auto& c : refused) {
    c.who->log.clear();
    c.who->client.setRoomProperties(c.change);
    ASSERT_TRUE(waitFor([&] { return c.who->saw("error:forbidden"); }, all)) << c.change.dump();
  }
  // The creator still closes its room to random joins; anyone sets other properties.
  a->client.setRoomProperties(Json{{"isAvailable", false}});
  b->client.setRoomProperties(Json{{"note", "ready"}});
  ASSERT_TRUE(waitFor([&] {
    return b->client.room().properties.value("isAvailable", true) == false &&
           a->client.room().properties.value("note", "") == "ready";
  }, all));
  EXPECT_EQ(a->client.room().properties["payout"], 1000);
  EXPECT_EQ(b->client.room().properties["payout"], 1000);
}

TEST_F(Rooms, RaisingOutsideARoomSendsNothing) {
  auto a = player();
  EXPECT_FALSE(a->client.raiseEvent(22, std::int32_t{1}));
}

TEST_F(Rooms, LobbyListsVisibleRoomsWithTheirLobbyProperties) {
  auto a = player(), b = player();
  std::optional<Json> rooms;
  net::RoomListener l;
  a->client.createRoom("", stakeRoom(20000));
  ASSERT_TRUE(waitFor([&] { return a->client.inRoom(); }, {a.get()}));
  b->client.joinLobby();
  b->client.listRooms();
  // The list arrives through a listener of its own.
  net::RoomListener watch;
  watch.onConnected = [&] {};
  watch.onRoomList = [&](const Json& r) { rooms = r; };
  net::RoomClient lister(watch);
  lister.connect("127.0.0.1", server.port(), b->guest.id, b->guest.token);
  ASSERT_TRUE(waitUntil([&] { return lister.connected(); }, [&] { lister.poll(); }));
  lister.listRooms();
  ASSERT_TRUE(waitUntil([&] { return rooms.has_value(); }, [&] { lister.poll(); }));
  ASSERT_EQ(rooms->size(), 1u);
  EXPECT_EQ((*rooms)[0]["properties"]["payout"], 20000);
  EXPECT_EQ((*rooms)[0]["players"], 1);
}

}  // namespace

namespace {

using namespace testing_support;

TEST(RoomTimeouts, SilentClientsAreDroppedButNotWhileInTheBackground) {
  ServerProcess server({"--idle-timeout", "1"});
  Guest a = newGuest(server.port()), b = newGuest(server.port());
  WsProbe silent(server.port(), proto::backend::path::kRoomService);
  WsProbe away(server.port(), proto::backend::path::kRoomService);
  ASSERT_TRUE(silent.auth(a.id, a.token));
  ASSERT_TRUE(away.auth(b.id, b.token));
  away.sendText(R"({"v":1,"op":"background","on":true})");
  auto d = silent.expect(proto::rt::op::kDisconnected, std::chrono::milliseconds(4000));
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)["reason"], "idle_timeout");
  // The client in the background (time-out 0, never) is still there.
  away.sendText(R"({"v":1,"op":"ping","id":3})");
  auto pong = away.expect(proto::rt::op::kPong);
  ASSERT_TRUE(pong);
  EXPECT_EQ((*pong)["id"], 3);
}

}  // namespace
