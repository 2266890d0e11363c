#pragma once
// One client WebSocket on an IoThread: connect, handshake, send the "auth"
// message, keep it alive with pings, queue writes (one at a time).

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "protocol/json_fields.h"

namespace net {

class WsConnection : public std::enable_shared_from_this<WsConnection> {
 public:
  struct Callbacks {
    std::function<void(proto::Json)> onMessage;  // every message, parsed
    std::function<void(std::string)> onClosed;   // once, with a reason
  };

  WsConnection(boost::asio::io_context& io, Callbacks cb);
  /// Connects and, once open, sends `first` (the auth message).
  void open(std::string host, std::uint16_t port, std::string path, std::string first);
  /// Thread-safe.
  void send(std::string text);
  /// Thread-safe; ends the connection with a close handshake.
  void close();
  /// Messages given to send() and not yet written to the socket.
  int pending() const { return pending_.load(); }

 private:
  void doRead();
  void doWrite();
  void schedulePing();
  void fail(const std::string& why);

  boost::asio::io_context& io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::asio::ip::tcp::resolver resolver_;
  boost::asio::steady_timer ping_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::pair<std::string, bool>> queue_;  // text, counted in pending_
  std::atomic<int> pending_{0};
  Callbacks cb_;
  bool open_ = false, writing_ = false, closed_ = false, closing_ = false;
};

}  // namespace net
