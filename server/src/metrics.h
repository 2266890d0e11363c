#pragma once
// The operators' figures, in the Prometheus text format. Counters and
// histograms are kept here (safe from any thread); gauges are read from the
// server when the figures are asked for.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace srv {

class Metrics {
 public:
  /// One HTTP answer: its route (a known path or "other"), status and time.
  void httpAnswer(std::string_view route, int status, double seconds);
  /// The time a password hash waited for a thread.
  void hashWait(double seconds);
  /// A login or registration answered busy because the hash queue was full.
  void hashRefused();
  /// A connection closed at accept: "server_full" or "address_full".
  void connectionRefused(const std::string& reason);
  /// A player's oldest realtime connection closed for a newer one.
  void connectionReplaced();
  /// A storage operation failed (the request was answered with an error).
  void storageError();

  /// What the server knows at the moment of asking.
  struct Gauges {
    std::size_t httpConnections = 0, roomConnections = 0, chatConnections = 0, connectionLimit = 0;
    std::size_t rooms = 0;
    // In a cluster: Redis is reachable, players of other nodes in this node's
    // rooms, Redis commands waiting to be sent.
    bool clustered = false, clusterUp = false;
    std::size_t remotePlayers = 0, redisBacklog = 0;
    int hashRunning = 0, hashWaiting = 0, hashCapacity = 0;
  };
  std::string render(const Gauges& g) const;

 private:
  struct Histogram {
    std::vector<std::uint64_t> counts;  // one per bucket bound, then +Inf
    double sum = 0;
    std::uint64_t count = 0;
    void observe(double v);
  };

  mutable std::mutex m_;
  std::map<std::pair<std::string, int>, std::uint64_t> requests_;
  std::map<std::string, Histogram> latency_;
  Histogram hashWait_;
  std::uint64_t hashRefused_ = 0, replaced_ = 0, storageErrors_ = 0;
  std::map<std::string, std::uint64_t> refused_{{"address_full", 0}, {"server_full", 0}};
};

}  // namespace srv
