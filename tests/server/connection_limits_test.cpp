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
#include "server_process.h"

namespace {

using namespace testing_support;
namespace path = proto::backend::path;
using proto::Json;

// Idle TCP connections opened from given loopback addresses, then each asked
// for /health, all at once.
class IdleConnections {
 public:
  IdleConnections(std::uint16_t port, const std::vector<std::string>& from, int each) {
    for (const auto& address : from)
      for (int i = 0; i < each; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
          ADD_FAILURE() << "cannot connect from " << address;
          if (fd >= 0) ::close(fd);
          continue;
        }
        fds_.push_back(fd);
      }
  }
  ~IdleConnections() { closeAll(); }
  void closeAll() {
    for (int fd : fds_) ::close(fd);
    fds_.clear();
  }
  std::size_t size() const { return fds_.size(); }

  struct Tally {
    int answered = 0;  // 200 from /health
    int refused = 0;   // closed or reset by the server
    int silent = 0;    // neither, within the wait
  };
  /// Sends GET /health on every connection and sorts the outcomes. A
  /// connection the server neither answers nor closes counts as silent.
  Tally askHealth(std::chrono::milliseconds wait = std::chrono::seconds(20)) {
    const std::string req = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::string> got(fds_.size());
    std::vector<int> state(fds_.size(), 0);  // 0 waiting, 1 answered, 2 refused
    Tally t;
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      if (::send(fds_[i], req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) state[i] = 2;
      fcntl(fds_[i], F_SETFL, fcntl(fds_[i], F_GETFL) | O_NONBLOCK);
    }
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      std::vector<pollfd> p;
      std::vector<std::size_t> which;
      for (std::size_t i = 0; i < fds_.size(); ++i)
        if (state[i] == 0) p.push_back({fds_[i], POLLIN, 0}), which.push_back(i);
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (p.empty() || left.count() <= 0) break;
      if (::poll(p.data(), p.size(), static_cast<int>(left.count())) <= 0) break;
      for (std::size_t k = 0; k < p.size(); ++k) {
        if (!p[k].revents) continue;
        std::size_t i = which[k];
        char buf[4096];
        ssize_t n = ::recv(fds_[i], buf, sizeof buf, 0);
        if (n <= 0) {
          state[i] = 2;
          continue;
        }
        got[i].append(buf, static_cast<std::size_t>(n));
        if (got[i].find("\r\n\r\n") != std::string::npos) state[i] = got[i].rfind("HTTP/1.1 200", 0) == 0 ? 1 : 2;
      }
    }
    for (int s : state) (s == 1 ? t.answered : s == 2 ? t.refused : t.silent)++;
    return t;
  }

 private:
  std::vector<int> fds_;
};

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

}  // namespace
