#pragma once
// Two connections to Redis, each on a thread of its own, with answers handed
// back to the network thread:
// - commands: queued from the network thread, sent in pipelined batches;
//   while Redis is unreachable every command fails at once (ok = false);
// - subscription: the node's channels; every message received is handed to
//   `onMessage`.
// `onUp` runs each time the subscription is (re)made, and when commands flow
// again after some were lost, so the node can publish its share of the
// cluster's state again.
// Both connect again on their own after Redis goes away.

#include <hiredis/hiredis.h>

#include <boost/asio/io_context.hpp>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace srv::cluster {

/// One Redis answer, copied out of hiredis.
struct Reply {
  bool ok = false;  // false: no connection, or Redis answered an error
  bool nil = false;
  long long integer = 0;
  std::string str;  // strings, status and error texts
  std::vector<Reply> elements;
};

struct RedisAddress {
  std::string host = "127.0.0.1";
  int port = 6379;
  int db = 0;
  /// Parses redis://HOST:PORT[/DB] (also HOST:PORT); false when it is not that.
  static bool parse(const std::string& url, RedisAddress& out);
};

class RedisLink {
 public:
  using Done = std::function<void(Reply)>;
  RedisLink(boost::asio::io_context& io, RedisAddress address, std::vector<std::string> channels,
            std::function<void(std::string channel, std::string payload)> onMessage, std::function<void()> onUp,
            std::function<void()> onDown);
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  void start();
  void stop();

  /// Queues a command; `done` (if any) runs on the network thread.
  void command(std::vector<std::string> args, Done done = {});
  /// The subscription is connected.
  bool up() const { return up_; }
  /// Commands queued and not yet answered.
  std::size_t backlog() const;

 private:
  struct Pending {
    std::vector<std::string> args;
    Done done;
  };
  void commandLoop();
  void subscribeLoop();
  redisContext* connect() const;
  void answer(Done& done, Reply r);

  boost::asio::io_context& io_;
  RedisAddress address_;
  std::vector<std::string> channels_;
  std::function<void(std::string, std::string)> onMessage_;
  std::function<void()> onUp_, onDown_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<Pending> queue_;
  std::atomic<bool> running_{false};
  std::atomic<bool> up_{false};
  std::atomic<int> subscriberFd_{-1};
  std::thread commands_, subscriber_;
};

}  // namespace srv::cluster
