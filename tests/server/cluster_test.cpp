// poolserver nodes in a cluster: real nodes sharing a real Redis and a real
// PostgreSQL database, each player talking to its own node with the game's
// own clients. Nodes share PostgreSQL, so these run in the postgres.* half.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "players.h"
#include "protocol/backend.h"
#include "protocol/realtime.h"
#include "server_process.h"

namespace {

using namespace testing_support;
using proto::Json;
namespace rt = proto::rt;
namespace be = proto::backend;
using namespace std::chrono_literals;

bool haveRedis() { return std::system("command -v redis-server >/dev/null 2>&1") == 0; }

class Cluster : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!usingPostgres()) GTEST_SKIP() << "cluster nodes share PostgreSQL: these tests run in the postgres.* half";
    if (!haveRedis()) GTEST_SKIP() << "redis-server is not installed (scripts/bootstrap installs it)";
    redis = std::make_unique<RedisProcess>();
    db = freshPostgresDatabase();
    a = node();
    b = node();
  }

  std::unique_ptr<ServerProcess> node() {
    return std::make_unique<ServerProcess>(
        std::vector<std::string>{"--redis", redis->url(), "--metrics-listen", "127.0.0.1:0"}, ProcessLimits{}, db);
  }

  std::unique_ptr<RoomPlayer> roomPlayer(const ServerProcess& at) {
    auto p = std::make_unique<RoomPlayer>(at.port());
    EXPECT_TRUE(waitForPlayers<RoomPlayer>([&] { return p->client.connected(); }, {p.get()}));
    return p;
  }

  static rt::RoomOptions stakeRoom(int payout) { return testing_support::stakeRoom(payout); }
  static Json expect(int payout) { return stakeExpected(payout); }

  // The game's quick match: a random join at the stake, else a room of one's own.
  void quickMatch(RoomPlayer& p, int payout, const std::vector<RoomPlayer*>& all) {
    p.log.clear();
    p.client.joinRandomRoom(expect(payout), 2);
    ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p.client.inRoom() || p.saw("random_failed:no_match"); }, all));
    if (p.client.inRoom()) return;
    p.client.createRoom("", stakeRoom(payout));
    ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p.client.inRoom(); }, all));
  }

  // Each raises a numbered burst; each must hear the other's, whole and in order.
  static void exchange(RoomPlayer& x, RoomPlayer& y, const std::vector<RoomPlayer*>& all, int n = 100) {
    std::size_t xs = x.events.size(), ys = y.events.size();
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(x.client.raiseEvent(8, std::int32_t{i}));
      ASSERT_TRUE(y.client.raiseEvent(6, proto::Rotation{0, 0, 0.1f * static_cast<float>(i), 1}));
    }
    ASSERT_TRUE(waitForPlayers<RoomPlayer>(
        [&] { return x.events.size() >= xs + n && y.events.size() >= ys + n; }, all, 10s));
    ASSERT_EQ(y.events.size(), ys + n);
    ASSERT_EQ(x.events.size(), xs + n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(y.events[ys + i].code, 8);
      EXPECT_EQ(y.events[ys + i].content, proto::Content(std::int32_t{i})) << i;
      EXPECT_EQ(y.events[ys + i].sender, x.client.room().actor);
      EXPECT_EQ(x.events[xs + i].code, 6);
      EXPECT_EQ(x.events[xs + i].sender, y.client.room().actor);
    }
  }

  std::unique_ptr<RedisProcess> redis;
  std::string db;
  std::unique_ptr<ServerProcess> a, b;
};

TEST_F(Cluster, PlayersOfTwoNodesMeetByStakePlayAndSeeEachOtherGo) {
  auto p1 = roomPlayer(*a), p2 = roomPlayer(*b), other = roomPlayer(*b), third = roomPlayer(*a);
  std::vector<RoomPlayer*> all{p1.get(), p2.get(), other.get(), third.get()};

  quickMatch(*p1, 200, all);
  ASSERT_TRUE(p1->saw("created"));
  std::string room = p1->client.room().name;
  quickMatch(*other, 1000, all);  // another stake: a room of its own
  ASSERT_NE(other->client.room().name, room);

  // p2, on the other node, is seated in p1's room.
  quickMatch(*p2, 200, all);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p1->saw("player_joined:" + p2->guest.id); }, all));
  EXPECT_FALSE(p2->saw("created"));
  EXPECT_EQ(p2->client.room().name, room);
  ASSERT_EQ(p2->client.otherPlayers().size(), 1u);
  EXPECT_EQ(p2->client.otherPlayers()[0].name, p1->guest.id);
  EXPECT_EQ(p2->client.room().properties["payout"], 200);
  EXPECT_NE(p2->client.room().actor, p1->client.room().actor);

  // The room's rules hold for the remote player too; properties reach both nodes.
  p2->client.setRoomProperties(Json{{"payout", 20000}});
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p2->saw("error:forbidden"); }, all));
  p1->client.setRoomProperties(Json{{"isAvailable", false}});
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p2->saw(R"(properties:{"isAvailable":false})"); }, all));

  // A full room is full from every node.
  third->client.joinRoom(room);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return third->saw("join_failed:room_full"); }, all));
  other->client.leaveRoom();
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return other->saw("left"); }, all));
  other->client.joinRandomRoom(expect(200), 2);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return other->saw("random_failed:no_match"); }, all));

  exchange(*p1, *p2, all);

  // The remote player leaves, then comes back by name, then its connection goes.
  p2->client.leaveRoom();
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p2->saw("left") && p1->saw("player_left:" + p2->guest.id + ":left"); }, all));
  EXPECT_FALSE(p2->client.inRoom());
  p2->client.joinRoom(room);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p2->client.inRoom(); }, all));
  exchange(*p2, *p1, all, 10);
  p2->client.disconnect();
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p1->saw("player_left:" + p2->guest.id + ":disconnected"); }, all));
}

TEST_F(Cluster, ARandomJoinFindsTheFreeSeatBehindManyFullRoomsAndOpenRoomsOfOtherStakes) {
  // More full rooms than a random join reads at once (200), all older than
  // the one free seat; then as many rooms waiting at another stake (these
  // stay in the open set, and hid the seat from the first version).
  std::vector<std::unique_ptr<WsProbe>> seated;
  int n = 0;
  auto signIn = [&](const ServerProcess& at) {
    Guest g = newGuest(at.port());
    // from several loopback addresses: more connections than one address may hold
    auto p = std::make_unique<WsProbe>(at.port(), proto::backend::path::kRoomService,
                                       "127.0.0." + std::to_string(2 + n++ % 4));
    EXPECT_TRUE(p->auth(g.id, g.token));
    return p;
  };
  for (int r = 0; r < 210; ++r) {
    auto maker = signIn(*a), other = signIn(*a);
    Json create = rt::message(rt::op::kCreateRoom);
    create["name"] = "full-" + std::to_string(r);
    create["options"] = stakeRoom(200).toJson();
    maker->send(create);
    ASSERT_TRUE(maker->expect(rt::op::kJoined)) << r;
    Json join = rt::message(rt::op::kJoinRoom);
    join["name"] = "full-" + std::to_string(r);
    other->send(join);
    ASSERT_TRUE(other->expect(rt::op::kJoined)) << r;
    seated.push_back(std::move(maker));
    seated.push_back(std::move(other));
  }
  for (int r = 0; r < 210; ++r) {
    auto maker = signIn(*a);
    Json create = rt::message(rt::op::kCreateRoom);
    create["options"] = stakeRoom(1000).toJson();
    maker->send(create);
    ASSERT_TRUE(maker->expect(rt::op::kJoined)) << r;
    seated.push_back(std::move(maker));
  }
  auto waiting = roomPlayer(*a), seeker = roomPlayer(*b);
  std::vector<RoomPlayer*> all{waiting.get(), seeker.get()};
  waiting->client.createRoom("", stakeRoom(200));
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return waiting->client.inRoom(); }, all));
  seeker->client.joinRandomRoom(expect(200), 2);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return seeker->client.inRoom() || seeker->saw("random_failed:no_match"); }, all));
  EXPECT_EQ(seeker->client.room().name, waiting->client.room().name) << "the free seat was not found";
}

TEST_F(Cluster, AnInvitationRoomIsOneRoomWhicheverNodesItsPlayersUse) {
  auto inviter = roomPlayer(*a), invitee = roomPlayer(*b), stranger = roomPlayer(*b);
  std::vector<RoomPlayer*> all{inviter.get(), invitee.get(), stranger.get()};
  std::string name = inviter->guest.id + invitee->guest.id;
  rt::RoomOptions hidden = stakeRoom(1000);
  hidden.visible = false;
  // Both ask at once, on different nodes: one makes it, the other joins it.
  inviter->client.joinOrCreateRoom(name, hidden);
  invitee->client.joinOrCreateRoom(name, hidden);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] {
    return inviter->client.inRoom() && invitee->client.inRoom() && inviter->client.otherPlayers().size() == 1 &&
           invitee->client.otherPlayers().size() == 1;
  }, all));
  EXPECT_EQ(inviter->client.room().name, name);
  EXPECT_EQ(invitee->client.room().name, name);
  EXPECT_NE(inviter->saw("created"), invitee->saw("created"));
  // A hidden room is found by name only; its name is taken on every node.
  stranger->client.joinRandomRoom(expect(1000), 2);
  stranger->client.createRoom(name, stakeRoom(1000));
  ASSERT_TRUE(waitForPlayers<RoomPlayer>(
      [&] { return stranger->saw("random_failed:no_match") && stranger->saw("join_failed:room_exists"); }, all));
  exchange(*inviter, *invitee, all, 20);
}

TEST_F(Cluster, ChatPresenceAndPrivateMessagesCrossNodes) {
  ChatPlayer x(a->port()), y(b->port());
  std::vector<ChatPlayer*> all{&x, &y};
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return x.client.connected() && y.client.connected(); }, all));
  // y watches x, who has not said it is online yet.
  y.client.addFriends({x.guest.id});
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return y.saw("status:" + x.guest.id + ":0"); }, all));
  x.client.setOnlineStatus(rt::kStatusOnline);
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return y.saw("status:" + x.guest.id + ":2"); }, all));
  // A watcher added later, on the other node, hears the status set there.
  ChatPlayer z(a->port());
  all.push_back(&z);
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return z.client.connected(); }, all));
  y.client.setOnlineStatus(rt::kStatusOnline);
  z.client.addFriends({y.guest.id});
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return z.saw("status:" + y.guest.id + ":2"); }, all));

  // Invitations both ways, and a channel both nodes hear.
  x.client.sendPrivateMessage(y.guest.id, "INVITE_SEND|room|x");
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return y.saw("private:" + x.guest.id + ":INVITE_SEND|room|x"); }, all));
  y.client.sendPrivateMessage(x.guest.id, "INVITE_ACCEPT|room|y");
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return x.saw("private:" + y.guest.id + ":INVITE_ACCEPT|room|y"); }, all));
  x.client.subscribe({"invitationsChannel"});
  y.client.subscribe({"invitationsChannel"});
  ASSERT_TRUE(waitForPlayers<ChatPlayer>(
      [&] { return x.saw("subscribed:invitationsChannel") && y.saw("subscribed:invitationsChannel"); }, all));
  y.client.publish("invitationsChannel", "hello");
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] {
    return x.saw("channel:invitationsChannel:" + y.guest.id + ":hello") &&
           y.saw("channel:invitationsChannel:" + y.guest.id + ":hello");
  }, all));

  // x on both nodes: offline only when its last connection, wherever, goes.
  ChatPlayer x2(b->port(), x.guest);
  all.push_back(&x2);
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return x2.client.connected(); }, all));
  y.log.clear();
  x.client.disconnect();
  waitForPlayers<ChatPlayer>([] { return false; }, all, 500ms);
  EXPECT_FALSE(y.saw("status:" + x.guest.id + ":0")) << "x is still on the other node";
  x2.client.disconnect();
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return y.saw("status:" + x.guest.id + ":0"); }, all));
}

TEST_F(Cluster, ANodeKilledMidMatchLosesItsPlayersAndNoAcknowledgedWrite) {
  // Two matches across the nodes: one in a room of a, one in a room of b.
  auto p1 = roomPlayer(*a), p2 = roomPlayer(*b), p3 = roomPlayer(*b), p4 = roomPlayer(*a);
  std::vector<RoomPlayer*> all{p1.get(), p2.get(), p3.get(), p4.get()};
  quickMatch(*p1, 200, all);
  quickMatch(*p2, 200, all);
  quickMatch(*p3, 5000, all);
  quickMatch(*p4, 5000, all);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] {
    return p1->client.otherPlayers().size() == 1 && p3->client.otherPlayers().size() == 1;
  }, all));
  exchange(*p1, *p2, all, 10);
  exchange(*p3, *p4, all, 10);

  // Records written through b and acknowledged.
  std::vector<std::string> written;
  for (int i = 0; i < 20; ++i) {
    auto r = post(b->port(), be::path::kDataUpdate, Json{{"data", {{"Coins", std::to_string(1000 + i)}}}},
                  p2->guest.session);
    ASSERT_EQ(r.status, 200) << r.raw;
  }

  b->kill9();
  // Their opponents on a see them leave as a lost connection: the room
  // service's answer to a player whose connection went.
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] {
    return p1->saw("player_left:" + p2->guest.id + ":disconnected") &&
           p4->saw("player_left:" + p3->guest.id + ":disconnected");
  }, all, 20s));
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return !p2->client.connected() && !p3->client.connected(); }, all));

  // a serves on: the last acknowledged write is there, and b's players come back through a.
  auto got = post(a->port(), be::path::kDataGet, Json{{"keys", {"Coins"}}}, p2->guest.session);
  ASSERT_EQ(got.status, 200) << got.raw;
  EXPECT_EQ(got.body["data"]["Coins"]["value"], "1019");
  RoomPlayer back(a->port(), p2->guest);
  all.push_back(&back);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return back.client.connected(); }, all));
  p1->client.leaveRoom();
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p1->saw("left"); }, all));
  quickMatch(*p1, 200, all);
  quickMatch(back, 200, all);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return back.client.otherPlayers().size() == 1; }, all));
  exchange(*p1, back, all, 10);
}

TEST_F(Cluster, RedisRestartedNodesCarryOnAndMatchmakingResumes) {
  auto p1 = roomPlayer(*a), p2 = roomPlayer(*b), p3 = roomPlayer(*a);
  std::vector<RoomPlayer*> all{p1.get(), p2.get(), p3.get()};
  quickMatch(*p1, 200, all);
  quickMatch(*p2, 200, all);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p1->client.otherPlayers().size() == 1; }, all));
  quickMatch(*p3, 1000, all);  // waits for an opponent

  auto clusterUp = [&](const ServerProcess& n) {
    auto m = http(n.metricsPort(), "GET", "/metrics", "");
    return m.raw.find("\npoolserver_cluster_up 1\n") != std::string::npos;
  };
  EXPECT_TRUE(clusterUp(*a));
  redis->kill9();
  EXPECT_TRUE(waitUntil([&] { return !clusterUp(*a) && !clusterUp(*b); }, nullptr, 10s)) << "the monitors see Redis gone";
  // While Redis is away a node still matches its own players.
  auto p5 = roomPlayer(*a), p6 = roomPlayer(*a);
  all.push_back(p5.get());
  all.push_back(p6.get());
  quickMatch(*p5, 20000, all);
  quickMatch(*p6, 20000, all);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p5->client.otherPlayers().size() == 1; }, all));
  EXPECT_EQ(p6->client.room().name, p5->client.room().name);
  exchange(*p5, *p6, all, 10);

  redis->restart();  // empty: nothing was saved
  EXPECT_TRUE(waitUntil([&] { return clusterUp(*a) && clusterUp(*b); }, nullptr, 10s));
  // The nodes come back and publish their rooms again: b's player finds p3's room.
  auto p4 = roomPlayer(*b);
  all.push_back(p4.get());
  ASSERT_TRUE(waitUntil(
      [&] {
        p4->log.clear();
        p4->client.joinRandomRoom(expect(1000), 2);
        waitForPlayers<RoomPlayer>([&] { return p4->client.inRoom() || p4->saw("random_failed:no_match"); }, all);
        return p4->client.inRoom();
      },
      nullptr, 20s))
      << "matchmaking did not see a's room again";
  EXPECT_EQ(p4->client.room().name, p3->client.room().name);
  exchange(*p3, *p4, all, 10);
  // The match across the nodes goes on.
  exchange(*p1, *p2, all, 10);
  // Nobody got a second seat or a second opponent on the way.
  for (auto* p : all) EXPECT_EQ(p->client.otherPlayers().size(), 1u) << p->guest.id;
  for (auto* p : {p1.get(), p3.get(), p5.get()})
    EXPECT_EQ(std::count_if(p->log.begin(), p->log.end(), [](auto& e) { return e.rfind("player_joined:", 0) == 0; }), 1);
}

TEST_F(Cluster, WhatHappenedWhileRedisWasAwayIsSettledOnceItIsBack) {
  auto p1 = roomPlayer(*a), p2 = roomPlayer(*b);
  std::vector<RoomPlayer*> rooms{p1.get(), p2.get()};
  quickMatch(*p1, 200, rooms);
  quickMatch(*p2, 200, rooms);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p1->client.otherPlayers().size() == 1; }, rooms));
  ChatPlayer x(a->port()), y(b->port());
  std::vector<ChatPlayer*> chat{&x, &y};
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return x.client.connected() && y.client.connected(); }, chat));
  x.client.setOnlineStatus(rt::kStatusOnline);
  y.client.addFriends({x.guest.id});
  ASSERT_TRUE(waitForPlayers<ChatPlayer>([&] { return y.saw("status:" + x.guest.id + ":2"); }, chat));

  // Both go while Redis is away: the messages saying so cannot travel.
  redis->kill9();
  p2->client.disconnect();
  x.client.disconnect();
  waitForPlayers<RoomPlayer>([] { return false; }, rooms, 500ms);
  EXPECT_FALSE(p1->saw("player_left:" + p2->guest.id + ":disconnected"));
  redis->restart();
  // Once it is back the nodes compare notes: p1's opponent has gone, x is offline.
  EXPECT_TRUE(waitForPlayers<RoomPlayer>([&] { return p1->saw("player_left:" + p2->guest.id + ":disconnected"); },
                                         {p1.get()}, 15s));
  EXPECT_TRUE(waitForPlayers<ChatPlayer>([&] { return y.saw("status:" + x.guest.id + ":0"); }, {&y}, 15s));
}

// PostgreSQL stopped as by a crash and started again: requests fail with
// "internal" meanwhile, nothing is half-written, and service resumes.
TEST(ClusterStorage, PostgresRestartedRequestsFailCleanlyAndServiceResumes) {
  if (!usingPostgres()) GTEST_SKIP() << "runs in the postgres.* half";
  std::string dir = (std::filesystem::temp_directory_path() /
                     ("poolserver-pg-restart-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}())))
                        .string();
  std::string script = POOL_PG_CLUSTER_SCRIPT;
  ASSERT_EQ(std::system((script + " start " + dir + " >/dev/null").c_str()), 0);
  struct Stop {
    std::string cmd;
    ~Stop() { [[maybe_unused]] int r = std::system(cmd.c_str()); }
  } stop{script + " stop " + dir + " >/dev/null 2>&1"};
  std::string url;
  std::ifstream(dir + "/url") >> url;
  ServerProcess server({}, {}, url);
  Guest g = newGuest(server.port());
  auto write = [&](const Json& data) {
    return post(server.port(), be::path::kDataUpdate, Json{{"data", data}}, g.session);
  };
  ASSERT_EQ(write(Json{{"Coins", "500"}, {"Gems", "5"}}).status, 200);

  ASSERT_EQ(std::system((script + " halt " + dir).c_str()), 0);
  auto during = write(Json{{"Coins", "900"}, {"Gems", "9"}});
  EXPECT_EQ(during.status, 500) << during.raw;
  EXPECT_EQ(during.body.value("error", ""), "internal");
  auto health = http(server.port(), "GET", be::path::kHealth, "");
  EXPECT_EQ(health.status, 200) << "the server itself lives on";

  ASSERT_EQ(std::system((script + " resume " + dir).c_str()), 0);
  HttpResult after;
  ASSERT_TRUE(waitUntil([&] {
    after = post(server.port(), be::path::kDataGet, Json::object(), g.session);
    return after.status == 200;
  }, nullptr, 20s)) << after.raw;
  EXPECT_EQ(after.body["data"]["Coins"]["value"], "500") << "the refused write left nothing";
  EXPECT_EQ(after.body["data"]["Gems"]["value"], "5");
  EXPECT_EQ(write(Json{{"Coins", "700"}}).status, 200);
}

}  // namespace
