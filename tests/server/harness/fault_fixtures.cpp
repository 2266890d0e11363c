/*
 * Drives two shell scripts and reads back what they leave in a scratch folder: the files netns and
 * addr for the link, cluster.env for the cluster. The link's script runs to its end for each
 * command, so the link outlives it and has to be taken down by another call. The cluster's script
 * stays alive as a child process for as long as the cluster does, and is interrupted and waited
 * for. Both constructors look for their tools first and give up early with a reason in why_.
 */
#include "fault_fixtures.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "server_process.h"

namespace testing_support {

namespace {

// Only makes up a name and creates nothing. The process id and a random number keep test programs
// that run side by side apart.
std::string scratchDir(const char* prefix) {
  return (std::filesystem::temp_directory_path() /
          (std::string(prefix) + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}())))
      .string();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stops at the first thing that is not a number: "71 72" gives {71, 72}, and blank text gives an
// empty vector.
std::vector<int> numbers(const std::string& s) {
  std::istringstream in(s);
  std::vector<int> out;
  int x;
  while (in >> x) out.push_back(x);
  return out;
}

// Blocks until the command ends. The result is the wait status of std::system, not the plain exit
// code, so compare it only with 0.
int run(const std::string& cmd) { return std::system(cmd.c_str()); }

}  // namespace

bool haveTool(const std::string& tool) { return run("command -v " + tool + " >/dev/null 2>&1") == 0; }

// ---------------------------------------------------------------- the link

TroubledLink::TroubledLink(int delayMs, int jitterMs, int lossPercent) : dir_(scratchDir("poolserver-net-")) {
  if (geteuid() != 0) {
    why_ = "needs root: it makes a network namespace and tap devices";
    return;
  }
  for (const char* tool : {"ip", "wirefilter", "vde_switch", "vde_plug2tap", "nft"})
    if (!haveTool(tool)) {
      why_ = std::string(tool) + " is missing (scripts/bootstrap installs vde2, nftables and iproute2)";
      return;
    }
  if (!std::filesystem::exists("/dev/net/tun")) {
    why_ = "no /dev/net/tun here: no tap devices";
    return;
  }
  // Set before the script runs, so that the destructor also takes down a link that was only half
  // made.
  up_ = true;
  // Beside the folder, not in it: the shell opens this file before the script starts, when the
  // folder does not exist yet.
  std::string err = dir_ + ".err";
  if (run(std::string(POOL_NET_LINK_SCRIPT) + " up " + dir_ + " " + std::to_string(delayMs) + " " +
          std::to_string(jitterMs) + " " + std::to_string(lossPercent) + " 2>" + err) != 0) {
    why_ = "cannot make the troubled link here: " + slurp(err);
  } else {
    std::ifstream(dir_ + "/netns") >> netns_;
    std::ifstream(dir_ + "/addr") >> addr_;
  }
  std::filesystem::remove(err);
}

TroubledLink::~TroubledLink() {
  if (up_) run(std::string(POOL_NET_LINK_SCRIPT) + " down " + dir_ + " >/dev/null 2>&1");
}

bool TroubledLink::cut() { return run(std::string(POOL_NET_LINK_SCRIPT) + " cut " + dir_) == 0; }
bool TroubledLink::mend() { return run(std::string(POOL_NET_LINK_SCRIPT) + " mend " + dir_) == 0; }

// ---------------------------------------------------------------- the cluster

ScriptCluster::ScriptCluster(int nodes, std::vector<std::string> nodeOptions) : dir_(scratchDir("poolcluster-test-")) {
  for (const char* tool : {"redis-server", "redis-cli", "haproxy", "curl"})
    if (!haveTool(tool)) {
      why_ = std::string(tool) + " is missing (scripts/bootstrap installs it)";
      return;
    }
  // Two levels above the binary: build/server/poolserver gives build.
  std::string build = std::filesystem::path(POOLSERVER_PATH).parent_path().parent_path().string();
  std::vector<std::string> args = {"bash", POOL_CLUSTER_SCRIPT, build, "--nodes", std::to_string(nodes), "--dir", dir_};
  if (!nodeOptions.empty()) {
    args.push_back("--");
    args.insert(args.end(), nodeOptions.begin(), nodeOptions.end());
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Only standard output is silenced; the script's errors still show among the test's own.
    int fd = ::open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv("/bin/bash", argv.data());
    // Reached only if execv fails. _exit ends the child without running the exit handlers and
    // stdio flushes it inherited from the test.
    _exit(127);
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The script is taken to be ready once cluster.env exists, so that file is what ends the wait.
  while (!std::filesystem::exists(dir_ + "/cluster.env")) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > until) {
      why_ = "scripts/cluster did not come up";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::ifstream in(dir_ + "/cluster.env");
  for (std::string line; std::getline(in, line);) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string v = line.substr(eq + 1);
    // Strips shell quotes, so NODE_PIDS="12 13" is kept as 12 13 and numbers() can read it.
    if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
    env_[line.substr(0, eq)] = v;
  }
}

bool ScriptCluster::interrupt() {
  if (pid_ <= 0) return true;
  ::kill(pid_, SIGINT);
  int status;
  bool ended = waitpid(pid_, &status, 0) == pid_;
  // Forgets the reaped child, so a second call, such as the destructor's after a test's own,
  // returns true at once and signals no one.
  pid_ = -1;
  return ended;
}

ScriptCluster::~ScriptCluster() {
  if (::testing::Test::HasFailure()) {
    // what the cluster saw, for the failure's story
    for (const auto& entry : std::filesystem::directory_iterator(dir_, std::filesystem::directory_options::skip_permission_denied)) {
      auto name = entry.path().filename().string();
      if (name.size() < 4 || name.substr(name.size() - 4) != ".log") continue;
      std::string log = slurp(entry.path().string());
      // At most the last 3000 bytes: a log of 5000 is printed from offset 2000, a shorter one
      // whole.
      std::printf("---- %s (tail)\n%s\n", name.c_str(), log.substr(log.size() > 3000 ? log.size() - 3000 : 0).c_str());
    }
  }
  // Comes before the folder is removed, while the script can still use its files there, and after
  // the logs above have been read.
  interrupt();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// 0 when cluster.env was not read or has no PORT line.
std::uint16_t ScriptCluster::port() const {
  auto it = env_.find("PORT");
  return it == env_.end() ? 0 : static_cast<std::uint16_t>(std::stoi(it->second));
}

std::vector<int> ScriptCluster::nodePids() const {
  auto it = env_.find("NODE_PIDS");
  return it == env_.end() ? std::vector<int>{} : numbers(it->second);
}

std::vector<int> ScriptCluster::metricsPorts() const {
  auto it = env_.find("METRICS_PORTS");
  return it == env_.end() ? std::vector<int>{} : numbers(it->second);
}

double metricOf(std::uint16_t metricsPort, const std::string& sample) {
  auto m = http(metricsPort, "GET", "/metrics", "");
  if (m.status != 200) return -1;
  // The newline before and the space after make the match exact: "poolserver_rooms" finds neither
  // a longer name that starts the same nor a "# HELP" line. The + 2 below steps over those two
  // characters to the value.
  auto at = m.raw.find("\n" + sample + " ");
  if (at == std::string::npos) return -1;
  return std::atof(m.raw.c_str() + at + sample.size() + 2);
}

}  // namespace testing_support
