// Cluster soak: many protocol-level players against a cluster that
// scripts/cluster started, for minutes, all through haproxy. Each player
// signs in, goes online on the chat service and watches a buddy, then plays
// quick matches over and over: a random join at a stake (or a room of its
// own, given up after 20 s as the game does for its bot), a match of events
// at five a second for 10-30 s, a private message to its buddy now and then.
//   bench_cluster_soak --env DIR/cluster.env [--clients 2000] [--minutes 10]
// Reports errors (goal 0), event latency, matches played, memory and
// connections per node at the start and the end (goal: flat).

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <regex>
#include <string>

#include "bench_common.h"
#include "cluster_env.h"
#include "protocol/json_fields.h"
#include "protocol/realtime.h"
#include "room_traffic.h"

using namespace bench;
namespace asio = boost::asio;
using proto::Json;

namespace {

constexpr int kStakes[] = {200, 1000, 5000, 20000};
// The soak's players search a lobby of their own, so that real game clients
// playing alongside (scripts/bench-cluster, GAME_PAIRS) meet only each other
// (and their list of rooms is not filled with the soak's).
constexpr const char* kLobby = "soak";

struct Totals {
  std::atomic<long> errors{0}, disconnects{0}, matches{0}, events{0}, privates{0}, presence{0};
  std::mutex m;
  std::vector<double> latency;  // microseconds, a sample
  std::vector<std::string> firstErrors;
  void error(const std::string& what) {
    ++errors;
    std::lock_guard lock(m);
    if (firstErrors.size() < 10) firstErrors.push_back(what);
  }
};

// One player: its chat and room connections and its quick-match loop, all on one client thread.
class Player : public std::enable_shared_from_this<Player> {
 public:
  Player(asio::io_context& io, std::uint16_t port, Guest me, std::string buddy, Totals& t, unsigned seed)
      : io_(io), port_(port), me_(std::move(me)), buddy_(std::move(buddy)), t_(t), timer_(io), chatTimer_(io),
        rng_(seed) {}

  void start() {
    chat_ = std::make_shared<Ws>(io_);
    room_ = std::make_shared<Ws>(io_);
    auto self = shared_from_this();
    chat_->onMessage = [self](std::string_view m) { self->onChat(m); };
    room_->onMessage = [self](std::string_view m) { self->onRoom(m); };
    chat_->start(port_, "/v1/chat", [self](bool ok) {
      if (!ok) return self->t_.error("chat connection failed");
      self->chat_->send(self->authText());
    });
    room_->start(port_, "/v1/room", [self](bool ok) {
      if (!ok) return self->t_.error("room connection failed");
      self->room_->send(self->authText());
    });
  }
  void stop() { stopping_ = true; }

 private:
  std::string authText() const {
    Json a = proto::rt::message(proto::rt::op::kAuth);
    a["username"] = me_.id;
    a["token"] = me_.token;
    return proto::dump(a);
  }
  void send(Ws& ws, const Json& j) { ws.send(proto::dump(j)); }

  void onChat(std::string_view text) {
    auto j = Json::parse(text, nullptr, false);
    std::string op = j.value("op", "");
    if (op == "authed") {
      send(*chat_, Json{{"v", 1}, {"op", "set_status"}, {"status", 2}});
      send(*chat_, Json{{"v", 1}, {"op", "add_friends"}, {"users", {buddy_}}});
      chatLoop();
    } else if (op == "private_message") {
      ++t_.privates;
    } else if (op == "presence") {
      ++t_.presence;
    } else if (op == "error") {
      t_.error("chat: " + std::string(text));
    } else if (op == "disconnected") {
      ++t_.disconnects;
      t_.error("chat: " + std::string(text));
    }
  }

  void chatLoop() {
    chatTimer_.expires_after(std::chrono::seconds(20 + rng_() % 20));
    chatTimer_.async_wait([self = shared_from_this()](boost::system::error_code ec) {
      if (ec || self->stopping_) return;
      self->send(*self->chat_, Json{{"v", 1}, {"op", "private"}, {"to", self->buddy_}, {"message", "INVITE_SEND"}});
      self->chatLoop();
    });
  }

  void onRoom(std::string_view text) {
    if (text.find("\"op\":\"event\"") != std::string_view::npos) {
      auto s = sentAt(text);
      ++t_.events;
      if (s > 0 && (t_.events % 16) == 0) {
        std::lock_guard lock(t_.m);
        t_.latency.push_back(static_cast<double>(nowMicros() - s));
      }
      return;
    }
    auto j = Json::parse(text, nullptr, false);
    std::string op = j.value("op", "");
    if (op == "authed") return seek();
    if (op == "error") {
      if (j.value("error", "") == "no_match") return makeRoom();
      t_.error("room: " + std::string(text));
      std::string request = j.value("request", "");
      if (request == "join_random" || request == "create_room") rest();  // try again
      return;
    }
    if (op == "joined") {
      inRoom_ = true;
      if (j["room"]["players"].size() >= 2) return play();
      // alone in a room of one's own: wait up to 20 s for an opponent
      return wait(std::chrono::seconds(20), [this] { leaveRoom(); });
    }
    if (op == "player_joined" && inRoom_ && !playing_) {
      ++t_.matches;  // counted once, by the room's maker
      send(*room_, Json{{"v", 1}, {"op", "set_properties"}, {"properties", {{"isAvailable", false}}}});
      return play();
    }
    if (op == "player_left" && playing_) return leaveRoom();
    if (op == "left") {
      inRoom_ = playing_ = false;
      return rest();
    }
    if (op == "disconnected") {
      ++t_.disconnects;
      t_.error("room: " + std::string(text));
    }
  }

  void seek() {
    if (stopping_) return;
    stake_ = kStakes[rng_() % 4];
    send(*room_, Json{{"v", 1},
                      {"op", "join_random"},
                      {"expected", {{"payout", stake_}, {"isAvailable", true}}},
                      {"lobby", kLobby},
                      {"max_players", 2}});
  }
  void makeRoom() {
    rt_options_ = Json{{"max_players", 2},
                       {"lobby", kLobby},
                       {"properties", {{"payout", stake_}, {"isAvailable", true}}},
                       {"lobby_properties", {"payout", "isAvailable"}}};
    send(*room_, Json{{"v", 1}, {"op", "create_room"}, {"options", rt_options_}});
  }
  void play() {
    playing_ = true;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10 + rng_() % 20);
    tick(end);
  }
  void tick(std::chrono::steady_clock::time_point end) {
    if (!playing_) return;
    if (std::chrono::steady_clock::now() >= end || stopping_) return leaveRoom();
    room_->send(raiseText(nowMicros()));
    wait(std::chrono::milliseconds(200), [this, end] { tick(end); });
  }
  void leaveRoom() {
    if (!inRoom_) return;
    playing_ = false;
    inRoom_ = false;
    timer_.cancel();
    send(*room_, Json{{"v", 1}, {"op", "leave"}});
  }
  void rest() {
    wait(std::chrono::milliseconds(rng_() % 2000), [this] { seek(); });
  }
  template <class F>
  void wait(std::chrono::steady_clock::duration d, F f) {
    timer_.expires_after(d);
    timer_.async_wait([self = shared_from_this(), f](boost::system::error_code ec) {
      if (!ec) f();
    });
  }

  asio::io_context& io_;
  std::uint16_t port_;
  Guest me_;
  std::string buddy_;
  Totals& t_;
  asio::steady_timer timer_, chatTimer_;
  std::mt19937 rng_;
  std::shared_ptr<Ws> chat_, room_;
  Json rt_options_;
  int stake_ = 200;
  bool inRoom_ = false, playing_ = false;
  std::atomic<bool> stopping_{false};
};

// poolserver_connections{kind="..."} of one node, summed over kinds.
long connectionsOf(std::uint16_t metricsPort) {
  Http h(metricsPort);
  if (h.get("/metrics") != 200) return -1;
  long n = 0;
  std::regex line(R"re(poolserver_connections\{kind="(room|chat|http)"\} (\d+))re");
  for (std::sregex_iterator it(h.lastBody.begin(), h.lastBody.end(), line), end; it != end; ++it) n += std::stol((*it)[2]);
  return n;
}

void nodeLine(const char* when, const ClusterEnv& env) {
  std::printf("  %s:", when);
  for (std::size_t i = 0; i < env.nodePorts.size(); ++i)
    std::printf("  node%zu %ld KiB, %ld connections", i + 1, i < env.nodePids.size() ? rssOf(env.nodePids[i]) : 0,
                i < env.metricsPorts.size() ? connectionsOf(env.metricsPorts[i]) : -1);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string envFile;
  int clients = 2000;
  double minutes = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--env") envFile = argv[i + 1];
    else if (a == "--clients") clients = std::atoi(argv[i + 1]) / 2 * 2;
    else if (a == "--minutes") minutes = std::atof(argv[i + 1]);
  }
  ClusterEnv env;
  if (!ClusterEnv::read(envFile, env)) {
    std::fprintf(stderr, "bench_cluster_soak: --env names no cluster.env of scripts/cluster\n");
    return 2;
  }
  raiseFdLimit();
  std::printf("cluster soak: %d players through haproxy on %zu nodes for %.1f minutes\n", clients, env.nodePorts.size(),
              minutes);
  nodeLine("before", env);
  auto guests = loginAll(env.port, "soak-" + std::to_string(nowMicros()) + "-", clients);
  Totals t;
  {
    Pool pool;
    std::vector<std::shared_ptr<Player>> players;
    for (int i = 0; i < clients; ++i) {
      auto& io = *pool.ios[i % gThreads];
      players.push_back(std::make_shared<Player>(io, env.port, guests[i], guests[i ^ 1].id, t, 7919u * i + 1));
      auto p = players.back();
      asio::post(io, [p] { p->start(); });
      if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    nodeLine("start", env);
    auto t0 = std::chrono::steady_clock::now();
    auto end = t0 + std::chrono::duration<double>(minutes * 60);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::seconds(60) < end - std::chrono::steady_clock::now()
                                      ? std::chrono::seconds(60)
                                      : std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now()) +
                                            std::chrono::seconds(1));
      double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::printf("  %5.0f s: %ld matches, %ld events, %ld errors\n", at, t.matches.load(), t.events.load(),
                  t.errors.load());
      std::fflush(stdout);
    }
    nodeLine("end", env);
    for (auto& p : players) p->stop();
  }
  std::vector<double> lat;
  {
    std::lock_guard lock(t.m);
    lat = t.latency;
  }
  std::printf("soak: %ld matches, %ld events (p50 %.2f ms, p99 %.2f ms), %ld private messages, %ld presence updates\n",
              t.matches.load(), t.events.load(), percentile(lat, 0.5) / 1000, percentile(lat, 0.99) / 1000,
              t.privates.load(), t.presence.load());
  std::printf("soak: %ld errors (goal 0), %ld disconnections\n", t.errors.load(), t.disconnects.load());
  for (auto& e : t.firstErrors) std::printf("  %s\n", e.substr(0, 200).c_str());
  return t.errors == 0 ? 0 : 1;
}
