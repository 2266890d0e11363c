// How many connections the server holds: per address, in all (below the
// process's descriptor limit), and per player on a realtime service.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "protocol/backend.h"
#include "protocol/realtime.h"
#include "idle_connections.h"
#include "server_process.h"

namespace {

using namespace testing_support;
namespace path = proto::backend::path;
using proto::Json;

TEST(ConnectionLimits, OneAddressGetsNoMoreThanItsShareAndOthersAreStillServed) {
  ServerProcess server({"--max-connections-per-ip", "20"});
  IdleConnections crowd(server.port(), {"127.0.0.2"}, 30);
  ASSERT_EQ(crowd.size(), 30u);
  auto t = crowd.askHealth();
  EXPECT_EQ(t.answered, 20);
  EXPECT_EQ(t.refused, 10) << "over-limit connections must be closed at once";
  EXPECT_EQ(t.silent, 0);
  // Another host is served while the crowd holds its twenty.
  EXPECT_EQ(http(server.port(), "GET", path::kHealth, "", {}, {}, "127.0.0.3").status, 200);
  // The crowd's share comes back as its connections go.
  crowd.closeAll();
  EXPECT_TRUE(waitUntil([&] { return http(server.port(), "GET", path::kHealth, "", {}, {}, "127.0.0.2").status == 200; },
                        nullptr));
}

TEST(ConnectionLimits, TheServerStaysBelowItsDescriptorLimitAndRefusesTheRestAtOnce) {
  // 256 descriptors, as a small container might give; no connection limit
  // is set, so the server must find its own below that.
  ProcessLimits few;
  few.openFiles = 256;
  ServerProcess server({}, few);
  std::vector<std::string> hosts = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
  IdleConnections crowd(server.port(), hosts, 60);
  ASSERT_EQ(crowd.size(), 300u);
  auto t = crowd.askHealth();
  EXPECT_EQ(t.silent, 0) << "a connection the server cannot hold must be closed, not left waiting";
  EXPECT_GE(t.answered, 100);
  EXPECT_GE(t.refused, 300 - 256);
  EXPECT_EQ(t.answered + t.refused, 300);
  // Still serving: once the crowd goes, a new client is answered.
  crowd.closeAll();
  EXPECT_TRUE(waitUntil([&] { return http(server.port(), "GET", path::kHealth, "").status == 200; }, nullptr));
  auto login = post(server.port(), path::kLoginCustom, Json{{"custom_id", "after-the-crowd"}});
  EXPECT_EQ(login.status, 200) << login.raw;
}

TEST(ConnectionLimits, APlayersNewestRealtimeConnectionsReplaceItsOldestBeyondTheLimit) {
  ServerProcess server;  // the default: four per player and service
  Guest g = newGuest(server.port()), other = newGuest(server.port());
  std::vector<std::unique_ptr<WsProbe>> rooms;
  for (int i = 0; i < 6; ++i) {
    rooms.push_back(std::make_unique<WsProbe>(server.port(), path::kRoomService));
    ASSERT_TRUE(rooms.back()->auth(g.id, g.token)) << "connection " << i;
  }
  for (int i = 0; i < 2; ++i) {
    auto bye = rooms[i]->expect(proto::rt::op::kDisconnected);
    ASSERT_TRUE(bye) << "connection " << i << " should have been replaced";
    EXPECT_EQ((*bye)["reason"], "replaced");
    EXPECT_TRUE(rooms[i]->closedByServer());
  }
  for (int i = 2; i < 6; ++i) {
    rooms[i]->send(Json{{"v", 1}, {"op", "ping"}, {"id", i}});
    auto pong = rooms[i]->expect(proto::rt::op::kPong);
    EXPECT_TRUE(pong && (*pong)["id"] == i) << "connection " << i;
  }
  // The limit is the player's on each service: its chat and another player are untouched.
  WsProbe chat(server.port(), path::kChatService), stranger(server.port(), path::kRoomService);
  EXPECT_TRUE(chat.auth(g.id, g.token));
  EXPECT_TRUE(stranger.auth(other.id, other.token));
  rooms[5]->send(Json{{"v", 1}, {"op", "ping"}, {"id", 7}});
  EXPECT_TRUE(rooms[5]->expect(proto::rt::op::kPong));
}

// PROXY protocol headers as haproxy writes them: version 1 (send-proxy) and
// version 2 (send-proxy-v2), naming `client` as the connection's source.
std::string proxyV1(const std::string& client) { return "PROXY TCP4 " + client + " 127.0.0.1 40000 7480\r\n"; }
std::string proxyV2(const std::string& client) {
  std::string h("\r\n\r\n\0\r\nQUIT\n", 12);
  h += '\x21';  // version 2, PROXY
  h += '\x11';  // TCP over IPv4
  h += std::string("\0\x0c", 2);
  in_addr src{}, dst{};
  inet_pton(AF_INET, client.c_str(), &src);
  inet_pton(AF_INET, "127.0.0.1", &dst);
  h.append(reinterpret_cast<const char*>(&src), 4);
  h.append(reinterpret_cast<const char*>(&dst), 4);
  h += std::string("\x9c\x40\x1d\x24", 4);  // ports 40000 and 7480
  return h;
}

// Behind a trusted load balancer the limits count the client the PROXY
// header names, not the balancer: one client is held to its share while
// another behind the same balancer is served, for connections and for the
// login rate alike. A trusted balancer's connection without a header is
// refused.
TEST(ConnectionLimits, BehindATrustedProxyTheLimitsCountEachClientTheHeaderNames) {
  ServerProcess server({"--trusted-proxy", "127.0.0.2", "--max-connections-per-ip", "3", "--login-rate-ip", "2"});
  for (auto header : {proxyV1, proxyV2}) {
    IdleConnections one(server.port(), {"127.0.0.2"}, 5, header("198.51.100.7"));
    IdleConnections other(server.port(), {"127.0.0.2"}, 3, header("198.51.100.8"));
    auto t = one.askHealth();
    EXPECT_EQ(t.answered, 3);
    EXPECT_EQ(t.refused, 2) << "one client behind the proxy is held to its own share";
    EXPECT_EQ(other.askHealth().answered, 3) << "another client behind the same proxy is not";
  }
  // The proxy's own connections (its health checks: a header naming no one)
  // are held to no address's share.
  std::string local = proxyV2("0.0.0.0").substr(0, 16);
  local[12] = '\x20';  // version 2, LOCAL
  local[13] = '\0';
  local[15] = '\0';  // no addresses follow
  IdleConnections checks(server.port(), {"127.0.0.2"}, 5, local);
  EXPECT_EQ(checks.askHealth().answered, 5);
  // The trusted proxy always names the client, in a header that parses.
  for (std::string bad : {std::string(), std::string("PROXY TCP4 198.51.100.7 127.0.0.1 40000\r\n"),
                          std::string("PROXY TCP6 198.51.100.7 127.0.0.1 1 2\r\n"),
                          std::string("PROXY TCP4 198.51.100.7 127.0.0.1 1 99999\r\n"),
                          "PROXY TCP4 " + std::string(120, '1') + "\r\n", proxyV2("198.51.100.7").substr(0, 20)}) {
    IdleConnections refused(server.port(), {"127.0.0.2"}, 1, bad);
    EXPECT_EQ(refused.askHealth().refused, 1) << bad;
  }

  std::string login = proto::Json{{"custom_id", "behind-the-proxy"}}.dump();
  std::string req = "POST " + std::string(path::kLoginCustom) +
                    " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(login.size()) + "\r\n\r\n" + login;
  IdleConnections tooMany(server.port(), {"127.0.0.2"}, 3, proxyV1("198.51.100.9"));
  EXPECT_EQ(tooMany.ask(req).answered, 2) << "the login rate is the client's";
  IdleConnections someoneElse(server.port(), {"127.0.0.2"}, 1, proxyV1("198.51.100.10"));
  EXPECT_EQ(someoneElse.ask(req).answered, 1);
}

// A PROXY header from anyone but a trusted proxy is refused: a client cannot
// claim another address to slip past its limits, with no proxy trusted (the
// default) or with another one trusted.
TEST(ConnectionLimits, APROXYHeaderFromAnAddressNotTrustedIsRefused) {
  for (std::vector<std::string> args : {std::vector<std::string>{}, {"--trusted-proxy", "127.0.0.2"}}) {
    args.insert(args.end(), {"--max-connections-per-ip", "2"});
    ServerProcess server(args);
    for (auto header : {proxyV1, proxyV2}) {
      IdleConnections forged(server.port(), {"127.0.0.3"}, 1, header("198.51.100.7"));
      EXPECT_EQ(forged.askHealth().refused, 1) << args.size();
    }
    // and the sender is counted as itself: over its share, the forged header is not even read
    IdleConnections held(server.port(), {"127.0.0.3"}, 2);
    IdleConnections forged(server.port(), {"127.0.0.3"}, 1, proxyV1("198.51.100.8"));
    EXPECT_EQ(forged.askHealth().refused, 1);
    EXPECT_EQ(held.askHealth().answered, 2);
  }
}

}  // namespace
