#pragma once
// Room traffic for the load tools: a pool of client threads, clients that
// sign in to the room service, and the two ways of loading rooms with
// events (a steady rate per client; a closed loop with a window per room).

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench_common.h"

namespace bench {

/// Client threads: clients are spread over them.
extern int gThreads;

/// A raise of code 8 carrying the send time; the time carried back in an event (-1 for others).
std::string raiseText(std::int64_t micros);
std::int64_t sentAt(std::string_view text);

struct Pool {
  std::vector<std::unique_ptr<boost::asio::io_context>> ios;
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>> guards;
  Pool();
  ~Pool();
};

struct Stats {
  std::atomic<long> delivered{0};
  std::vector<std::vector<double>> latency;  // per io thread, microseconds
  std::atomic<bool> measuring{false};
};

struct Client {
  std::shared_ptr<Ws> ws;
  int thread = 0;
};

/// Connects `n` clients to path, authenticating each as guests[i] when given.
std::vector<Client> connectAll(Pool& pool, std::uint16_t port, const std::string& path, int n,
                               const std::vector<Guest>* guests, Stats& st);
/// The same, client i connecting to ports[i].
std::vector<Client> connectAll(Pool& pool, const std::vector<std::uint16_t>& ports, const std::string& path,
                               const std::vector<Guest>* guests, Stats& st);
/// Signs in `n` guests named prefix + i, over 8 threads.
std::vector<Guest> loginAll(std::uint16_t port, const std::string& prefix, int n);
/// Pairs clients 2r and 2r+1 in the room prefix + r (join-or-create).
void pairUp(std::vector<Client>& cs, const std::string& prefix);

struct Result {
  double throughput, p50, p99;
};
Result runRate(Pool& pool, std::vector<Client>& cs, Stats& st, double rate, double seconds);
/// Closed loop: every delivered event makes its receiver raise the next one.
Result runMax(std::vector<Client>& cs, Stats& st, int window, double seconds, bool echo);

}  // namespace bench
