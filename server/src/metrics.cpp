#include "metrics.h"

#include <fmt/format.h>

#include <array>

namespace srv {
namespace {

// Upper bounds of the time histograms, in seconds.
constexpr std::array<double, 14> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                            0.1,    0.25,  0.5,    1,     2.5,  5,     10};

void header(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  fmt::format_to(std::back_inserter(out), "# HELP {} {}\n# TYPE {} {}\n", name, help, name, type);
}

template <class V>
void sample(std::string& out, std::string_view name, std::string_view labels, V value) {
  if (labels.empty()) fmt::format_to(std::back_inserter(out), "{} {}\n", name, value);
  else fmt::format_to(std::back_inserter(out), "{}{{{}}} {}\n", name, labels, value);
}

}  // namespace

void Metrics::Histogram::observe(double v) {
  if (counts.empty()) counts.assign(kBounds.size() + 1, 0);
  std::size_t i = 0;
  while (i < kBounds.size() && v > kBounds[i]) ++i;
  ++counts[i];
  sum += v;
  ++count;
}

void Metrics::httpAnswer(std::string_view route, int status, double seconds) {
  std::lock_guard lock(m_);
  ++requests_[{std::string(route), status}];
  latency_[std::string(route)].observe(seconds);
}

void Metrics::hashWait(double seconds) {
  std::lock_guard lock(m_);
  hashWait_.observe(seconds);
}

void Metrics::hashRefused() {
  std::lock_guard lock(m_);
  ++hashRefused_;
}

void Metrics::connectionRefused(const std::string& reason) {
  std::lock_guard lock(m_);
  ++refused_[reason];
}

void Metrics::connectionReplaced() {
  std::lock_guard lock(m_);
  ++replaced_;
}

void Metrics::storageError() {
  std::lock_guard lock(m_);
  ++storageErrors_;
}

std::string Metrics::render(const Gauges& g) const {
  std::lock_guard lock(m_);
  std::string out;
  auto histogram = [&](std::string_view name, std::string_view labels, const Histogram& h) {
    std::string prefix = labels.empty() ? "" : std::string(labels) + ",";
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i <= kBounds.size(); ++i) {
      cumulative += h.counts.empty() ? 0 : h.counts[i];
      std::string le = i < kBounds.size() ? fmt::format("{}", kBounds[i]) : "+Inf";
      sample(out, std::string(name) + "_bucket", prefix + "le=\"" + le + "\"", cumulative);
    }
    sample(out, std::string(name) + "_sum", labels, h.sum);
    sample(out, std::string(name) + "_count", labels, h.count);
  };

  header(out, "poolserver_connections", "gauge", "Open client connections by kind.");
  sample(out, "poolserver_connections", "kind=\"http\"", g.httpConnections);
  sample(out, "poolserver_connections", "kind=\"room\"", g.roomConnections);
  sample(out, "poolserver_connections", "kind=\"chat\"", g.chatConnections);
  header(out, "poolserver_connection_limit", "gauge", "Client connections the server holds at most.");
  sample(out, "poolserver_connection_limit", "", g.connectionLimit);
  header(out, "poolserver_connections_refused_total", "counter",
         "Connections closed at accept: the server or the address was at its limit.");
  for (const auto& [reason, n] : refused_)
    sample(out, "poolserver_connections_refused_total", "reason=\"" + reason + "\"", n);
  header(out, "poolserver_connections_replaced_total", "counter",
         "Realtime connections closed because their player opened more than its limit.");
  sample(out, "poolserver_connections_replaced_total", "", replaced_);
  header(out, "poolserver_rooms", "gauge", "Rooms of the room service.");
  sample(out, "poolserver_rooms", "", g.rooms);
  if (g.clustered) {
    header(out, "poolserver_cluster_up", "gauge", "1 while the node hears the cluster (Redis), 0 while it serves alone.");
    sample(out, "poolserver_cluster_up", "", g.clusterUp ? 1 : 0);
    header(out, "poolserver_cluster_remote_players", "gauge", "Players of other nodes seated in this node's rooms.");
    sample(out, "poolserver_cluster_remote_players", "", g.remotePlayers);
    header(out, "poolserver_cluster_redis_backlog", "gauge", "Redis commands queued and not yet sent.");
    sample(out, "poolserver_cluster_redis_backlog", "", g.redisBacklog);
  }

  header(out, "poolserver_http_requests_total", "counter", "HTTP answers by route and status.");
  for (const auto& [key, n] : requests_)
    sample(out, "poolserver_http_requests_total", fmt::format("route=\"{}\",status=\"{}\"", key.first, key.second), n);
  header(out, "poolserver_http_request_duration_seconds", "histogram",
         "Time from a request's arrival to its answer, by route.");
  for (const auto& [route, h] : latency_)
    histogram("poolserver_http_request_duration_seconds", "route=\"" + route + "\"", h);

  header(out, "poolserver_hash_running", "gauge", "Password hashes running now.");
  sample(out, "poolserver_hash_running", "", g.hashRunning);
  header(out, "poolserver_hash_queue_depth", "gauge", "Password hashes waiting for a thread.");
  sample(out, "poolserver_hash_queue_depth", "", g.hashWaiting);
  header(out, "poolserver_hash_queue_capacity", "gauge", "Password hashes running and waiting at most.");
  sample(out, "poolserver_hash_queue_capacity", "", g.hashCapacity);
  header(out, "poolserver_hash_refused_total", "counter", "Requests answered busy because the hash queue was full.");
  sample(out, "poolserver_hash_refused_total", "", hashRefused_);
  header(out, "poolserver_hash_wait_seconds", "histogram", "Time a password hash waited for a thread.");
  histogram("poolserver_hash_wait_seconds", "", hashWait_);

  header(out, "poolserver_storage_errors_total", "counter", "Storage operations that failed.");
  sample(out, "poolserver_storage_errors_total", "", storageErrors_);
  return out;
}

}  // namespace srv
