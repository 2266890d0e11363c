#pragma once
// The cluster a load tool runs against: what scripts/cluster wrote to its
// cluster.env (haproxy's port, each node's ports and pid).

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

struct ClusterEnv {
  std::uint16_t port = 0;  // haproxy
  std::vector<std::uint16_t> nodePorts, metricsPorts;
  std::vector<long> nodePids;

  static bool read(const std::string& file, ClusterEnv& out) {
    std::ifstream in(file);
    std::string line;
    auto list = [](std::string v, auto& into) {
      if (!v.empty() && v.front() == '"') v = v.substr(1, v.size() - 2);
      std::istringstream s(v);
      long x;
      while (s >> x) into.push_back(static_cast<typename std::decay_t<decltype(into)>::value_type>(x));
    };
    while (std::getline(in, line)) {
      auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string k = line.substr(0, eq), v = line.substr(eq + 1);
      if (k == "PORT") out.port = static_cast<std::uint16_t>(std::stoi(v));
      else if (k == "NODE_PORTS") list(v, out.nodePorts);
      else if (k == "METRICS_PORTS") list(v, out.metricsPorts);
      else if (k == "NODE_PIDS") list(v, out.nodePids);
    }
    return out.port != 0 && !out.nodePorts.empty();
  }
};

/// Resident memory of a process, KiB.
inline long rssOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

}  // namespace bench
