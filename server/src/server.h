#pragma once
// The listening side: one port for HTTP and WebSocket alike, and on request a
// second, private one for monitors (/metrics, /health). One network thread
// runs every connection and the room and chat state; storage runs on worker
// threads, password hashing on threads of its own.

#include <utility>
#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <optional>
#include <memory>
#include <set>

#include "backend_service.h"
#include "chat_service.h"
#include "cluster/node.h"
#include "config.h"
#include "connection_limits.h"
#include "maker/maker_service.h"
#include "metrics.h"
#include "realtime.h"
#include "room_service.h"
#include "storage/store.h"

namespace srv {

class Server {
 public:
  Server(const Config& config, Store& store);
  /// Serves until SIGTERM or SIGINT, then drains and returns.
  void run();

 private:
  /// The next accepted connection; nullopt once the server stops.
  boost::asio::awaitable<std::optional<boost::asio::ip::tcp::socket>> acceptNext(boost::asio::ip::tcp::acceptor& a);
  boost::asio::awaitable<void> acceptLoop();
  /// A trusted proxy's connection: its PROXY header first, then the
  /// client's HTTP as httpSession serves it, counted by the client's address.
  boost::asio::awaitable<void> proxiedSession(boost::asio::ip::tcp::socket socket);
  bool trustedProxy(const boost::asio::ip::address& a) const;
  /// A place for a connection from `key`, or the socket reset and counted.
  std::optional<ConnectionLimits::Slot> takeSlot(boost::asio::ip::tcp::socket& socket, const std::string& key);
  boost::asio::awaitable<void> httpSession(boost::asio::ip::tcp::socket socket, std::string remote,
                                           ConnectionLimits::Slot slot);
  boost::asio::awaitable<void> monitorLoop();
  boost::asio::awaitable<void> monitorSession(boost::asio::ip::tcp::socket socket);
  Metrics::Gauges gauges();
  void shutdown();
  void drain(int ticks);
  void schedulePurge();

  const Config& config_;
  Store& store_;
  // Before the network context: connections it still holds give their
  // places back while it is destroyed.
  Metrics metrics_;
  ConnectionLimits limits_;
  std::chrono::steady_clock::time_point lastRefusalWarning_{}, lastProxyWarning_{};
  boost::asio::io_context io_{1};
  boost::asio::thread_pool workers_;
  boost::asio::ip::tcp::acceptor acceptor_, monitor_;
  boost::asio::signal_set signals_;
  boost::asio::steady_timer drainTimer_, purgeTimer_;
  Realtime realtime_;
  RoomService rooms_;
  ChatService chat_;
  std::unique_ptr<cluster::Node> node_;  // in a cluster only
  BackendService backend_;
  maker::Service maker_;
  std::set<boost::beast::tcp_stream*> httpStreams_;
  int inflight_ = 0;
  int monitorConnections_ = 0;
  bool stopping_ = false;
};

}  // namespace srv
