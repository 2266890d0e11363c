#pragma once
// The fault tests' scenery, shared by the server's tests and the real game
// clients' tests: a troubled network link (tests/server/net_link.sh: the
// server in a network namespace behind vde2's wirefilter and nftables) and a
// whole cluster as scripts/cluster starts it (PostgreSQL, Redis, nodes,
// haproxy). Each says why it cannot run here instead of failing, so the
// test can skip with that message.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

/// Whether a program is on the PATH.
bool haveTool(const std::string& tool);

class TroubledLink {
 public:
  /// Delay and jitter in milliseconds each way, loss in percent each way.
  TroubledLink(int delayMs, int jitterMs, int lossPercent);
  ~TroubledLink();
  TroubledLink(const TroubledLink&) = delete;
  TroubledLink& operator=(const TroubledLink&) = delete;
  /// Empty when the link is up; else why it cannot be made here.
  const std::string& unavailable() const { return why_; }
  /// The namespace to run the server in and the address it listens on.
  const std::string& netns() const { return netns_; }
  const std::string& address() const { return addr_; }
  const std::string& dir() const { return dir_; }
  /// The link drops every packet / carries them again.
  bool cut();
  bool mend();

 private:
  std::string dir_, why_, netns_, addr_;
  bool up_ = false;
};

class ScriptCluster {
 public:
  /// scripts/cluster with `nodes` nodes and these options for every node.
  explicit ScriptCluster(int nodes, std::vector<std::string> nodeOptions = {});
  /// Ctrl-C to the script (it stops everything by pid), the folder removed.
  ~ScriptCluster();
  ScriptCluster(const ScriptCluster&) = delete;
  ScriptCluster& operator=(const ScriptCluster&) = delete;
  const std::string& unavailable() const { return why_; }
  /// haproxy's port and the rest of DIR/cluster.env.
  std::uint16_t port() const;
  const std::map<std::string, std::string>& env() const { return env_; }
  std::vector<int> nodePids() const;
  std::vector<int> metricsPorts() const;
  const std::string& dir() const { return dir_; }
  /// Stops the script as Ctrl-C does and waits for it; true when it ended.
  bool interrupt();

 private:
  std::string dir_, why_;
  pid_t pid_ = -1;
  std::map<std::string, std::string> env_;
};

/// One sample of a node's /metrics ("poolserver_rooms" or with its labels,
/// "poolserver_connections{kind=\"room\"}"); -1 when it cannot be read.
double metricOf(std::uint16_t metricsPort, const std::string& sample);

}  // namespace testing_support
