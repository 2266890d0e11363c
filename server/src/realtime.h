#pragma once
// What the room and chat services share: the registry of live WebSocket
// connections, token checks, and one sweep timer for the idle, background,
// authentication and token time-outs.

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "config.h"
#include "metrics.h"
#include "storage/store.h"
#include "ws_session.h"

namespace srv {

class Realtime {
 public:
  Realtime(boost::asio::io_context& io, boost::asio::thread_pool& workers, Store& store, const Config& config,
           Metrics& metrics);

  const Config& config() const { return config_; }
  boost::asio::io_context& io() { return io_; }

  void add(const std::shared_ptr<WsSession>& s);
  void remove(WsSession* s);
  std::size_t count() const { return sessions_.size(); }
  /// The live connection with this id (WsSession::id), or none.
  std::shared_ptr<WsSession> find(std::uint64_t id) const;
  /// Connections of one service.
  std::size_t count(const WsHandler& service) const;
  /// A connection has signed in. Beyond the player's limit on that service
  /// the player's oldest connections there are closed ("replaced").
  void authed(const std::shared_ptr<WsSession>& s);
  /// Connections that still have messages to send.
  std::size_t unflushed() const;

  /// Checks a service token on a worker thread; `done` runs on the network
  /// thread with the owner, or nullopt when the token is not valid now.
  void checkToken(std::string hash, std::function<void(std::optional<TokenOwner>)> done);

  /// Closes every connection that authenticated with one of these tokens.
  void revoke(const std::vector<std::string>& hashes, const char* reason);
  /// Closes every connection (server shutdown).
  void closeAll(const char* reason);
  /// Drops every connection at once, without a word (the end of a shutdown).
  void abortAll();

  void startSweep();
  void stopSweep();

 private:
  void sweep();
  std::vector<std::shared_ptr<WsSession>> live() const;
  static std::string playerKey(const WsSession& s);
  boost::asio::io_context& io_;
  boost::asio::thread_pool& workers_;
  Store& store_;
  const Config& config_;
  Metrics& metrics_;
  boost::asio::steady_timer timer_;
  bool sweeping_ = false;
  std::unordered_map<WsSession*, std::weak_ptr<WsSession>> sessions_;
  std::unordered_map<std::uint64_t, std::weak_ptr<WsSession>> byId_;
  // Signed-in connections by service and player, oldest first.
  std::unordered_map<std::string, std::vector<std::weak_ptr<WsSession>>> byPlayer_;
};

}  // namespace srv
