#include "netclient/chat_client.h"

#include "io_impl.h"
#include "netclient/callback_queue.h"
#include "protocol/backend.h"
#include "protocol/realtime.h"
#include "ws_connection.h"

namespace net {

namespace rt = proto::rt;
using proto::Json;

struct ChatClient::Impl {
  ChatListener listener;
  std::shared_ptr<IoThread> io;
  std::shared_ptr<CallbackQueue> queue = std::make_shared<CallbackQueue>();
  std::shared_ptr<WsConnection> conn;
  bool connected = false;
  std::string lastReason;

  void send(Json j) {
    if (conn) conn->send(proto::dump(j));
  }

  void dispatch(const Json& m) {
    std::string op = m.value("op", "");
    if (op == rt::op::kAuthed) {
      connected = true;
      if (listener.onConnected) listener.onConnected();
    } else if (op == rt::op::kDisconnected) {
      lastReason = m.value("reason", "closed");
    } else if (op == rt::op::kSubscribed) {
      if (listener.onSubscribed) listener.onSubscribed(m.value("channels", std::vector<std::string>{}));
    } else if (op == rt::op::kChannelMessage) {
      if (listener.onChannelMessage)
        listener.onChannelMessage(m.value("channel", ""), m.value("from", ""), m.value("message", ""));
    } else if (op == rt::op::kPrivateMessage) {
      if (listener.onPrivateMessage) listener.onPrivateMessage(m.value("from", ""), m.value("message", ""));
    } else if (op == rt::op::kPresence) {
      if (listener.onStatusUpdate) listener.onStatusUpdate(m.value("user", ""), m.value("status", 0));
    } else if (op == rt::op::kError) {
      if (listener.onError)
        listener.onError(Error{0, m.value("error", std::string("unknown")), m.value("message", std::string())});
    }
  }
};

ChatClient::ChatClient(ChatListener listener, std::shared_ptr<IoThread> io) : impl_(std::make_shared<Impl>()) {
  impl_->listener = std::move(listener);
  impl_->io = io ? std::move(io) : std::make_shared<IoThread>();
}

ChatClient::~ChatClient() {
  if (impl_->conn) impl_->conn->close();
}

void ChatClient::connect(const std::string& host, std::uint16_t port, const std::string& username,
                         const std::string& token, const std::string& appVersion) {
  if (impl_->conn) impl_->conn->close();
  impl_->lastReason.clear();
  std::weak_ptr<Impl> weak = impl_;
  auto queue = impl_->queue;
  auto self = std::make_shared<std::weak_ptr<WsConnection>>();
  WsConnection::Callbacks cb;
  cb.onMessage = [queue, weak](Json j) {
    queue->post([weak, j = std::move(j)] {
      if (auto i = weak.lock()) i->dispatch(j);
    });
  };
  cb.onClosed = [queue, weak, self](std::string reason) {
    queue->post([weak, self, reason] {
      auto i = weak.lock();
      if (!i || !i->conn || i->conn != self->lock()) return;
      i->connected = false;
      i->conn.reset();
      if (i->lastReason.empty()) i->lastReason = reason;
      if (i->listener.onDisconnected) i->listener.onDisconnected(i->lastReason);
    });
  };
  auto conn = std::make_shared<WsConnection>(impl_->io->impl().io, std::move(cb));
  *self = conn;
  impl_->conn = conn;
  Json auth = rt::message(rt::op::kAuth);
  auth["username"] = username;
  auth["token"] = token;
  auth["app_version"] = appVersion;
  conn->open(host, port, proto::backend::path::kChatService, proto::dump(auth));
}

void ChatClient::disconnect() {
  if (impl_->conn) impl_->conn->close();
}

void ChatClient::subscribe(const std::vector<std::string>& channels) {
  Json j = rt::message(rt::op::kSubscribe);
  j["channels"] = channels;
  impl_->send(j);
}

void ChatClient::publish(const std::string& channel, const std::string& message) {
  Json j = rt::message(rt::op::kPublish);
  j["channel"] = channel;
  j["message"] = message;
  impl_->send(j);
}

void ChatClient::sendPrivateMessage(const std::string& userId, const std::string& message) {
  Json j = rt::message(rt::op::kPrivate);
  j["to"] = userId;
  j["message"] = message;
  impl_->send(j);
}

void ChatClient::setOnlineStatus(int status) {
  Json j = rt::message(rt::op::kSetStatus);
  j["status"] = status;
  impl_->send(j);
}

void ChatClient::addFriends(const std::vector<std::string>& users) {
  Json j = rt::message(rt::op::kAddFriends);
  j["users"] = users;
  impl_->send(j);
}

void ChatClient::removeFriends(const std::vector<std::string>& users) {
  Json j = rt::message(rt::op::kRemoveFriends);
  j["users"] = users;
  impl_->send(j);
}

bool ChatClient::connected() const { return impl_->connected; }
std::size_t ChatClient::poll() { return impl_->queue->poll(); }

}  // namespace net
