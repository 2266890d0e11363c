// scripts/cluster as an operator uses it: PostgreSQL, Redis, two nodes and
// haproxy on loopback; players through haproxy; a node killed; its players
// back through haproxy on the live one; and Ctrl-C stopping every process.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "players.h"
#include "protocol/backend.h"
#include "server_process.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::map<std::string, std::string> readEnv(const std::string& file) {
  std::map<std::string, std::string> env;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string v = line.substr(eq + 1);
    if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
    env[line.substr(0, eq)] = v;
  }
  return env;
}

std::vector<int> numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<int> out;
  int x;
  while (in >> x) out.push_back(x);
  return out;
}

bool alive(int pid) { return ::kill(pid, 0) == 0; }

TEST(ClusterScript, PlayersGoThroughHaproxyAndComeBackWhenANodeDiesAndCtrlCStopsAll) {
  if (usingPostgres()) GTEST_SKIP() << "runs once, in the sqlite.* half (it starts a PostgreSQL of its own)";
  for (const char* tool : {"redis-server", "redis-cli", "haproxy", "curl"})
    if (!have(tool)) GTEST_SKIP() << tool << " is missing (scripts/bootstrap installs it)";
  std::string dir = (std::filesystem::temp_directory_path() /
                     ("poolcluster-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}())))
                        .string();
  std::string build = std::filesystem::path(POOLSERVER_PATH).parent_path().parent_path().string();
  pid_t script = fork();
  if (script == 0) {
    int fd = ::open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    execl("/bin/bash", "bash", POOL_CLUSTER_SCRIPT, build.c_str(), "--nodes", "2", "--dir", dir.c_str(), nullptr);
    _exit(127);
  }
  struct Stop {
    pid_t pid;
    std::string dir;
    ~Stop() {
      if (pid > 0) {
        ::kill(pid, SIGINT);
        int status;
        waitpid(pid, &status, 0);
      }
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } stop{script, dir};
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(dir + "/cluster.env"); }, nullptr, 60s))
      << "scripts/cluster did not come up";
  auto env = readEnv(dir + "/cluster.env");
  auto port = static_cast<std::uint16_t>(std::stoi(env["PORT"]));
  auto nodes = numbers(env["NODE_PIDS"]);
  ASSERT_EQ(nodes.size(), 2u);
  std::vector<int> all = nodes;
  all.push_back(std::stoi(env["REDIS_PID"]));
  all.push_back(std::stoi(env["HAPROXY_PID"]));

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
  ::kill(script, SIGINT);
  int status;
  waitpid(script, &status, 0);
  stop.pid = -1;
  ASSERT_TRUE(waitUntil([&] {
    for (int pid : all)
      if (alive(pid)) return false;
    return true;
  }, nullptr, 15s)) << "something the script started is still running";
}

}  // namespace
