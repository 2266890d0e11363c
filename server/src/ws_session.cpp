#include "ws_session.h"

#include "log.h"
#include "protocol/limits.h"
#include "protocol/realtime.h"
#include "realtime.h"

namespace srv {

namespace rt = proto::rt;
using proto::Json;

namespace {
std::uint64_t nextSessionId = 0;  // the network thread's only
}  // namespace

WsSession::WsSession(beast::tcp_stream&& stream, WsHandler& handler, Realtime& realtime, ConnectionLimits::Slot slot)
    : ws_(std::move(stream)),
      handler_(handler),
      rt_(realtime),
      id_(++nextSessionId),
      rate_(realtime.config().wsRate, realtime.config().wsBurst),
      slot_(std::move(slot)) {}

WsSession::~WsSession() { rt_.remove(this); }

void WsSession::start(http::request<http::string_body> req) {
  beast::get_lowest_layer(ws_).expires_never();
  websocket::stream_base::timeout t{};
  t.handshake_timeout = std::chrono::seconds(10);
  // Idle clients are found by our own sweep, which knows about the background.
  t.idle_timeout = websocket::stream_base::none();
  t.keep_alive_pings = false;
  ws_.set_option(t);
  ws_.read_message_max(proto::limits::kWsMessage);
  ws_.auto_fragment(false);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& res) { res.set(http::field::server, "poolserver"); }));
  ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    self->openedAt = self->lastActivity = Clock::now();
    self->rt_.add(self);
    self->doRead();
  });
}

void WsSession::doRead() {
  if (finished_) return;
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t n) { self->onRead(ec, n); });
}

void WsSession::onRead(beast::error_code ec, std::size_t n) {
  if (ec) {
    if (ec == websocket::error::message_too_big) log::info("{}: a client sent a message over the size limit; closed", handler_.name());
    finish();
    return;
  }
  lastActivity = Clock::now();
  if (!ws_.got_text()) {
    sendError(rt::err::kInvalidMessage, "messages are JSON text frames");
  } else {
    auto data = buffer_.data();
    handleText(std::string_view(static_cast<const char*>(data.data()), data.size()));
  }
  buffer_.consume(n);
  if (buffer_.capacity() > 4096) buffer_.shrink_to_fit();
  if (!authPending_) doRead();
}

void WsSession::handleText(std::string_view text) {
  if (closing_) return;
  if (!rate_.take(lastActivity)) {
    sendError(rt::err::kRateLimited, "too many messages; slow down");
    return;
  }
  std::string why;
  auto j = proto::parseObject(text, &why);
  if (!j) {
    sendError(rt::err::kInvalidMessage, why);
    return;
  }
  std::string op, code;
  if (!rt::checkEnvelope(*j, op, code, why)) {
    sendError(code.c_str(), why);
    if (code == rt::err::kUnsupportedVersion && !authed_) close(rt::err::kUnsupportedVersion);
    return;
  }
  const Json* id = nullptr;
  if (auto it = j->find("id"); it != j->end()) {
    if (!it->is_number_integer()) {
      sendError(rt::err::kInvalidMessage, "field \"id\" must be an integer", op);
      return;
    }
    id = &*it;
  }
  if (op == rt::op::kPing) {
    Json pong = rt::message(rt::op::kPong);
    if (id) pong["id"] = *id;
    send(pong);
    return;
  }
  if (!authed_) {
    if (op == rt::op::kAuth) authenticate(*j, id);
    else sendError(rt::err::kNotAuthenticated, "send \"auth\" first", op, id);
    return;
  }
  if (op == rt::op::kAuth) {
    sendError(rt::err::kAlreadyAuthenticated, "this connection is signed in", op, id);
    return;
  }
  handler_.onMessage(*this, op, *j);
}

void WsSession::authenticate(const Json& msg, const Json* id) {
  proto::Fields f(msg);
  std::string username, token, version;
  f.str("username", username, 1, proto::limits::kPlayerId);
  f.str("token", token, 1, proto::limits::kToken);
  f.str("app_version", version, 0, 32, false);
  if (!f.ok()) {
    sendError(rt::err::kInvalidMessage, f.error(), rt::op::kAuth, id);
    return;
  }
  Json idCopy = id ? *id : Json();
  authPending_ = true;
  std::string hash = srv::tokenHash(token);
  rt_.checkToken(hash, [self = shared_from_this(), username, hash, idCopy](std::optional<TokenOwner> owner) {
    self->authPending_ = false;
    if (self->finished_) return;
    if (!owner || owner->accountId != username) {
      self->sendError(rt::err::kInvalidToken, "the token is not valid for this user", rt::op::kAuth,
                      idCopy.is_null() ? nullptr : &idCopy);
      self->close(rt::err::kInvalidToken);
    } else {
      self->authed_ = true;
      self->user_ = username;
      self->tokenHash_ = hash;
      self->tokenExpiresAt = owner->expiresAt;
      Json ok = rt::message(rt::op::kAuthed);
      ok["username"] = username;
      if (!idCopy.is_null()) ok["id"] = idCopy;
      self->send(ok);
      self->rt_.authed(self);
      self->handler_.onAuthed(*self);
    }
    self->doRead();
  });
}

void WsSession::send(Message m) {
  if (closing_ || finished_) return;
  queuedBytes_ += m->size();
  if (queuedBytes_ > rt_.config().wsQueueBytes) {
    log::warn("{}: client {} does not read its messages; dropped", handler_.name(), user_.empty() ? "-" : user_);
    abort();
    return;
  }
  queue_.push_back(std::move(m));
  if (!writing_) doWrite();
}

void RoomPeer::send(const Json& j) { send(std::make_shared<const std::string>(proto::dump(j))); }

void RoomPeer::sendError(const char* code, const std::string& message, const std::string& op, const Json* id) {
  Json e = rt::message(rt::op::kError);
  e["error"] = code;
  e["message"] = message;
  if (!op.empty()) e["request"] = op;
  if (id) e["id"] = *id;
  send(e);
}

void WsSession::close(const char* reason) {
  if (closing_ || finished_) return;
  Json d = rt::message(rt::op::kDisconnected);
  d["reason"] = reason;
  send(d);
  closing_ = true;
  // The services forget the client now: its seat and presence go at once,
  // not when the close handshake ends.
  detach();
  if (!writing_) doWrite();
}

void WsSession::detach() {
  if (detached_) return;
  detached_ = true;
  if (authed_) handler_.onClose(*this);
}

void WsSession::abort() {
  if (finished_) return;
  closing_ = true;
  beast::get_lowest_layer(ws_).close();
  // With a read outstanding its failure finishes the session; during the
  // token check nothing reads, so finish here.
  if (authPending_) finish();
}

void WsSession::doWrite() {
  if (finished_) return;
  if (queue_.empty()) {
    writing_ = false;
    if (closing_ && !closeSent_) {
      closeSent_ = true;
      ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }
    return;
  }
  writing_ = true;
  ws_.text(true);
  ws_.async_write(boost::asio::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->queuedBytes_ -= self->queue_.front()->size();
    self->queue_.pop_front();
    if (ec) {
      self->writing_ = false;
      self->abort();
      return;
    }
    self->doWrite();
  });
}

void WsSession::finish() {
  if (finished_) return;
  finished_ = true;
  closing_ = true;
  detach();
  rt_.remove(this);
  beast::error_code ec;
  beast::get_lowest_layer(ws_).socket().close(ec);
  slot_ = ConnectionLimits::Slot();
}

}  // namespace srv
