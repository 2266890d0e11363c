// scripts/cluster as an operator uses it: PostgreSQL, Redis, two nodes and
// haproxy on loopback; players through haproxy; the per-address limits per
// client behind it; a node killed; its players back through haproxy on the
// live one; and Ctrl-C stopping every process.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>


#include "fault_fixtures.h"
#include "idle_connections.h"
#include "players.h"
#include "protocol/backend.h"
#include "server_process.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

bool alive(int pid) { return ::kill(pid, 0) == 0; }

TEST(ClusterScript, PlayersGoThroughHaproxyAndComeBackWhenANodeDiesAndCtrlCStopsAll) {
  if (usingPostgres()) GTEST_SKIP() << "runs once, in the sqlite.* half (it starts a PostgreSQL of its own)";
  ScriptCluster cluster(2, {"--max-connections-per-ip", "8"});
  if (!cluster.unavailable().empty()) GTEST_SKIP() << cluster.unavailable();
  auto port = cluster.port();
  auto nodes = cluster.nodePids();
  ASSERT_EQ(nodes.size(), 2u);
  std::vector<int> all = nodes;
  all.push_back(std::stoi(cluster.env().at("REDIS_PID")));
  all.push_back(std::stoi(cluster.env().at("HAPROXY_PID")));

  // Two players through haproxy (leastconn puts them on both nodes) meet and play.
  auto p1 = std::make_unique<RoomPlayer>(port), p2 = std::make_unique<RoomPlayer>(port);
  std::vector<RoomPlayer*> players{p1.get(), p2.get()};
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p1->client.connected() && p2->client.connected(); }, players));
  p1->client.createRoom("", stakeRoom(200));
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p1->client.inRoom(); }, players));
  p2->client.joinRandomRoom(stakeExpected(200), 2);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p2->client.inRoom() && p1->client.otherPlayers().size() == 1; }, players));
  ASSERT_TRUE(p1->client.raiseEvent(8, std::int32_t{1}));
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return !p2->events.empty(); }, players));

  // haproxy names each client in a PROXY header, so every node holds each
  // client behind it to its own share (eight here; haproxy's idle pooled
  // connections to a node count in the share of the client they were for):
  // one host's crowd is refused past it while another host behind the same
  // haproxy is served.
  {
    IdleConnections crowd(port, {"127.0.0.2"}, 24), other(port, {"127.0.0.3"}, 2);
    auto t = crowd.askHealth(10s);
    EXPECT_GE(t.answered, 8);
    EXPECT_GE(t.refused, 1) << "at most eight a node for one client";
    EXPECT_EQ(t.answered + t.refused, 24);
    EXPECT_EQ(other.askHealth(10s).answered, 2) << "another client is not held to the first one's share";
  }

  // One node dies; whoever was on it comes back through haproxy, on the other.
  ::kill(nodes[0], SIGKILL);
  ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return !p1->client.connected() || !p2->client.connected(); }, players, 10s));
  for (auto& p : {std::ref(p1), std::ref(p2)}) {
    if (p.get()->client.connected()) continue;
    Guest g = p.get()->guest;
    p.get() = std::make_unique<RoomPlayer>(port, g);
    players = {p1.get(), p2.get()};
    ASSERT_TRUE(waitForPlayers<RoomPlayer>([&] { return p.get()->client.connected(); }, players, 10s))
        << "no way back through haproxy";
  }
  auto health = http(port, "GET", proto::backend::path::kHealth, "");
  EXPECT_EQ(health.status, 200);
  Guest fresh = newGuest(port);
  EXPECT_FALSE(fresh.token.empty()) << "logins go on through haproxy";

  // Ctrl-C: every process the script started is gone.
  ASSERT_TRUE(cluster.interrupt());
  ASSERT_TRUE(waitUntil([&] {
    for (int pid : all)
      if (alive(pid)) return false;
    return true;
  }, nullptr, 15s)) << "something the script started is still running";
}

}  // namespace
