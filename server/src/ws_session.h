#pragma once
// One WebSocket client of the room or chat service. All of it runs on the
// network thread. Beast allows one outstanding write, so outgoing messages
// wait in a bounded queue; a client that lets it fill up is dropped.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config.h"
#include "connection_limits.h"
#include "protocol/json_fields.h"
#include "protocol/realtime.h"
#include "security.h"

namespace srv {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;
using Message = std::shared_ptr<const std::string>;

class WsSession;
class Realtime;
struct Room;

/// A player in a room: a connection of this node, or, in a cluster, one held
/// by another node, whose messages travel there through Redis.
class RoomPeer {
 public:
  virtual ~RoomPeer() = default;
  virtual void send(Message m) = 0;
  void send(const proto::Json& j);
  /// Answers an error for the message `op` (with its id when it had one).
  void sendError(const char* code, const std::string& message, const std::string& op = {},
                 const proto::Json* id = nullptr);
  virtual const std::string& user() const = 0;

  Room* room = nullptr;
  int actor = 0;
};

/// What a service does with its connections.
class WsHandler {
 public:
  virtual ~WsHandler() = default;
  virtual const char* name() const = 0;
  /// A message of an authenticated client, envelope already checked.
  virtual void onMessage(WsSession& s, const std::string& op, const proto::Json& msg) = 0;
  virtual void onAuthed(WsSession& s) = 0;
  /// Called once when the connection is gone (closed, dropped or failed).
  virtual void onClose(WsSession& s) = 0;
};

class WsSession final : public RoomPeer, public std::enable_shared_from_this<WsSession> {
 public:
  /// `slot` is the connection's place under the server's connection limits.
  WsSession(beast::tcp_stream&& stream, WsHandler& handler, Realtime& rt, ConnectionLimits::Slot slot);
  ~WsSession();

  void start(http::request<http::string_body> req);

  void send(Message m) override;
  using RoomPeer::send;
  /// Says why, then closes the connection after what is queued.
  void close(const char* reason);
  /// Drops the connection at once, without a word.
  void abort();

  bool authed() const { return authed_; }
  const WsHandler& service() const { return handler_; }
  const std::string& user() const override { return user_; }
  /// Unique on this node for the process's life (names it to other nodes).
  std::uint64_t id() const { return id_; }
  const std::string& tokenHash() const { return tokenHash_; }
  bool closed() const { return closing_ || finished_; }
  /// Closing, and everything including the close frame has been sent.
  bool flushed() const { return finished_ || (closeSent_ && !writing_); }

  // Room service state (the room and actor number are RoomPeer's).
  std::string lobby;
  // In a cluster: the room is held by another node (its id), and who is in it.
  std::string remoteOwner;
  std::string remoteRoom;
  std::vector<proto::rt::Player> remoteRoster;
  bool joinPending = false;  // a join waits for Redis or another node
  std::deque<proto::Json> parked;  // messages that came during the join, handled after it
  bool inLobby = false;
  double backgroundTimeout = 0;  // seconds; 0 = never
  bool background = false;
  Clock::time_point backgroundSince;
  // Chat service state.
  std::set<std::string> channels;
  std::set<std::string> watching;

  // Checked by the sweep.
  Clock::time_point lastActivity;
  Clock::time_point openedAt;
  std::int64_t tokenExpiresAt = 0;

 private:
  void doRead();
  void onRead(beast::error_code ec, std::size_t n);
  void handleText(std::string_view text);
  void authenticate(const proto::Json& msg, const proto::Json* id);
  void doWrite();
  void finish();
  void detach();

  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  WsHandler& handler_;
  Realtime& rt_;
  std::deque<Message> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool closing_ = false;      // no more messages accepted; close after the queue
  bool closeSent_ = false;
  bool finished_ = false;
  bool detached_ = false;     // the service has forgotten this connection
  bool authed_ = false;
  bool authPending_ = false;
  std::string user_;
  std::string tokenHash_;
  std::uint64_t id_;
  TokenBucket rate_;
  ConnectionLimits::Slot slot_;
};

}  // namespace srv
