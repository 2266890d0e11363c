// Whole online matches between real game processes when the network or a
// server node fails under them:
// - every packet between both devices and the server crosses a troubled
//   link (150 ms +- 50 ms of delay each way, 2 % loss each way): the match
//   still ends with both devices printing the same shots, ball places and
//   winner, and the gold moved by exactly the stake;
// - a node of a cluster behind haproxy is killed mid-match: the players on
//   it go through the game's own connection-loss handling (back to the login
//   scene, the dialog, logged in again through haproxy to a live node) and
//   no record write the server acknowledged is lost.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "fault_fixtures.h"
#include "pool_client.h"
#include "raw_records.h"
#include "server_process.h"

namespace {

using namespace testing_support;
using Json = nlohmann::json;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kStake = 200;  // table 0

fs::path scratch() {
  return fs::temp_directory_path() / ("pool-troubled-match-" + std::to_string(::getpid()) + "-" +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

long long coins(const std::string& db, const std::string& id) {
  std::string v = rawRecord(db, id, "Coins");
  return v.empty() ? -1 : std::stoll(v);
}

std::string tail(const std::string& log) { return log.substr(log.size() > 4000 ? log.size() - 4000 : 0); }

}  // namespace

TEST(TroubledMatch, TwoDevicesBehindADelayedLossyLinkFinishTheMatchAgreeing) {
  if (usingPostgres()) GTEST_SKIP() << "runs once, in the sqlite.* half";
  TroubledLink link(150, 50, 2);
  if (!link.unavailable().empty()) GTEST_SKIP() << link.unavailable();
  ProcessLimits where;
  where.netns = link.netns();
  where.host = link.address();
  ServerProcess server({}, where, "sqlite:" + link.dir() + "/pool.db");
  std::string url = "http://" + link.address() + ":" + std::to_string(server.port());
  fs::path dir = scratch();
  struct Clean {
    fs::path d;
    ~Clean() { fs::remove_all(d); }
  } clean{dir};

  // Twice real speed: the matchmaking's 20 s are 10 s of real time, room
  // enough for the round trips of a slow link.
  auto started = std::chrono::steady_clock::now();
  auto twiceSpeed = [&](int seed) {
    return std::vector<std::string>{"--headless", "--autoplay", "--online", "--server", url, "--table", "0",
                                    "--matches", "1", "--seed", std::to_string(seed), "--time-scale", "2"};
  };
  PoolClient a(dir / "a", twiceSpeed(9)), b(dir / "b", twiceSpeed(10));
  ASSERT_EQ(a.wait(8min), 0) << tail(a.log());
  ASSERT_EQ(b.wait(1min), 0) << tail(b.log());
  Json sa = a.summary(), sb = b.summary();
  ASSERT_TRUE(sa["online"].get<bool>()) << "the two did not meet: " << sa.dump();
  ASSERT_TRUE(sb["online"].get<bool>()) << sb.dump();
  EXPECT_EQ(sa["opponent"], sb["me"]);
  ASSERT_FALSE(sa["winner"].is_null());
  EXPECT_EQ(sa["winner"], sb["winner"]);
  EXPECT_FALSE(sa["playerLeft"].get<bool>() || sb["playerLeft"].get<bool>()) << "nobody dropped out";
  auto shotsA = a.shots(), shotsB = b.shots();
  ASSERT_GE(shotsA.size(), 2u);
  ASSERT_EQ(shotsA.size(), shotsB.size());
  for (std::size_t i = 0; i < shotsA.size(); ++i) EXPECT_EQ(shotsA[i], shotsB[i]) << "shot " << i + 1;
  for (const Json* s : {&sa, &sb}) {
    long long before = (*s)["goldBefore"], after = (*s)["goldAfter"];
    EXPECT_EQ(after - before, (*s)["winner"] == (*s)["me"] ? kStake : -kStake) << s->dump();
    EXPECT_EQ(coins(server.dbUrl(), (*s)["me"]), after) << "the server holds what the device holds";
  }
  std::printf("troubled link: %zu shots in %.0f s\n", shotsA.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

TEST(TroubledMatch, ANodeKilledMidMatchSendsItsPlayersBackThroughTheLoginToALiveNode) {
  if (usingPostgres()) GTEST_SKIP() << "runs once, in the sqlite.* half (it starts a PostgreSQL of its own)";
  ScriptCluster cluster(2);
  if (!cluster.unavailable().empty()) GTEST_SKIP() << cluster.unavailable();
  std::string url = "http://127.0.0.1:" + std::to_string(cluster.port());
  std::string db = cluster.env().at("DB");
  fs::path dir = scratch();
  struct Clean {
    fs::path d;
    ~Clean() { fs::remove_all(d); }
  } clean{dir};

  PoolClient a(dir, "a", url, 4), b(dir, "b", url, 5);
  auto until = std::chrono::steady_clock::now() + 4min;
  while (b.shots().size() < 2 && std::chrono::steady_clock::now() < until && b.wait(200ms) < 0 && a.wait(1ms) < 0) {
  }
  ASSERT_GE(b.shots().size(), 2u) << tail(b.log());
  ASSERT_TRUE(b.shots().back()["next"].is_string()) << "the match is still on";
  ASSERT_TRUE(b.summary().is_null() && a.summary().is_null());

  // The node the match's room lives on dies. Its players' connections go with it.
  auto pids = cluster.nodePids();
  auto monitors = cluster.metricsPorts();
  int victim = -1;
  for (std::size_t i = 0; i < pids.size(); ++i)
    if (metricOf(static_cast<std::uint16_t>(monitors[i]), "poolserver_rooms") >= 1) victim = static_cast<int>(i);
  ASSERT_GE(victim, 0) << "no node holds the match's room";
  ::kill(pids[static_cast<std::size_t>(victim)], SIGKILL);

  int lost = 0;
  for (PoolClient* c : {&a, &b}) {
    int code = c->wait(3min);
    Json s = c->summary();
    ASSERT_FALSE(s.is_null()) << tail(c->log());
    // a match cut short ends the process with 3, a match won with 0
    EXPECT_EQ(code, s.value("connectionLost", false) ? 3 : 0) << s.dump();
    std::printf("node killed: %s\n", s.dump().c_str());
    long long before = s["goldBefore"];
    if (s.value("connectionLost", false)) {
      ++lost;
      // the game's own handling: back to the login scene with the dialog,
      // then logged in again (through haproxy, on the node that lives)
      EXPECT_TRUE(s["connectionLostDialog"].get<bool>()) << s.dump();
      ASSERT_TRUE(s["loggedInAgain"].get<bool>()) << s.dump() << tail(c->log());
      EXPECT_NE(c->log().find("Disconnected from photon"), std::string::npos);
      // the stake taken at the start was acknowledged: it stays taken
      EXPECT_EQ(s["goldAfterLogin"].get<long long>(), before - kStake) << s.dump();
      EXPECT_EQ(coins(db, s["me"]), before - kStake);
    } else {
      // a player of the live node: its opponent's connection went with the room
      EXPECT_TRUE(s["playerLeft"].get<bool>()) << s.dump();
      EXPECT_EQ(s["winner"], s["me"]);
      long long after = s["goldAfter"];
      EXPECT_EQ(after - before, kStake) << "paid once, the pot of both stakes";
      EXPECT_EQ(coins(db, s["me"]), after) << "the server holds what the device holds";
    }
  }
  EXPECT_GE(lost, 1) << "the killed node held the room: someone's connection went with it";
}
