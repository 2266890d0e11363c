// Cluster load: room events relayed per second through haproxy by whatever
// cluster scripts/cluster started (one node or several), and the latency of
// an event between players of one node against players of two nodes.
//   bench_cluster_load --env DIR/cluster.env [--rooms 500] [--window 8]
//                      [--seconds 5] [--rate 10] [--tag NAME] [--threads 4]
// scripts/bench-cluster runs it against one node and three, and prints the ratio.

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench_common.h"
#include "cluster_env.h"
#include "room_traffic.h"

using namespace bench;

int main(int argc, char** argv) {
  std::string envFile, tag = "cluster";
  gThreads = 4;
  int rooms = 500, window = 8;
  double seconds = 5, rate = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--env") envFile = argv[i + 1];
    else if (a == "--rooms") rooms = std::atoi(argv[i + 1]);
    else if (a == "--window") window = std::atoi(argv[i + 1]);
    else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--rate") rate = std::atof(argv[i + 1]);
    else if (a == "--tag") tag = argv[i + 1];
    else if (a == "--threads") gThreads = std::max(1, std::atoi(argv[i + 1]));
  }
  ClusterEnv env;
  if (!ClusterEnv::read(envFile, env)) {
    std::fprintf(stderr, "bench_cluster_load: --env names no cluster.env of scripts/cluster\n");
    return 2;
  }
  raiseFdLimit();
  int clients = 2 * rooms;
  // Enough client threads that the load tool is not what limits three nodes.
  std::size_t nodes = env.nodePorts.size();
  std::printf("cluster load (%s): %zu node(s) behind haproxy, %d clients in %d rooms, window %d\n", tag.c_str(), nodes,
              clients, rooms, window);

  // Throughput: everyone through haproxy, pairs meeting by name wherever they landed.
  {
    auto guests = loginAll(env.port, tag + "-max-", clients);
    Pool pool;
    Stats st;
    st.latency.resize(gThreads);
    auto cs = connectAll(pool, env.port, "/v1/room", clients, &guests, st);
    pairUp(cs, tag + "-max-room-");
    Result r = runMax(cs, st, window, seconds, false);
    std::printf("  relayed through haproxy: %10.0f events/s   p50 %8.0f us   p99 %8.0f us\n", r.throughput, r.p50, r.p99);
    std::printf("throughput %s %.0f\n", tag.c_str(), r.throughput);
  }

  // Latency at a steady rate: both players on one node, then on two nodes.
  if (nodes >= 2) {
    int pairs = std::min(rooms, 200);
    for (bool cross : {false, true}) {
      auto guests = loginAll(env.port, tag + (cross ? "-cross-" : "-same-"), 2 * pairs);
      std::vector<std::uint16_t> ports;
      for (int i = 0; i < 2 * pairs; ++i) ports.push_back(env.nodePorts[cross ? i % 2 : 0]);
      Pool pool;
      Stats st;
      st.latency.resize(gThreads);
      auto cs = connectAll(pool, ports, "/v1/room", &guests, st);
      pairUp(cs, tag + (cross ? "-cross-room-" : "-same-room-"));
      Result r = runRate(pool, cs, st, rate, seconds);
      std::printf("  %-24s %10.0f events/s   p50 %8.0f us   p99 %8.0f us\n",
                  cross ? "players on two nodes:" : "players on one node:", r.throughput, r.p50, r.p99);
    }
  }
  for (std::size_t i = 0; i < nodes && i < env.nodePids.size(); ++i)
    std::printf("  node%zu RSS %ld KiB\n", i + 1, rssOf(env.nodePids[i]));
  return 0;
}
