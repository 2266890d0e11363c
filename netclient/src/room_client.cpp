#include "netclient/room_client.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "io_impl.h"
#include "netclient/callback_queue.h"
#include "protocol/backend.h"
#include "ws_connection.h"

namespace net {

namespace rt = proto::rt;
using proto::Json;

namespace {

Error errorOf(const Json& j) {
  return Error{0, j.value("error", std::string("unknown")), j.value("message", std::string())};
}

}  // namespace

struct RoomClient::Impl {
  RoomListener listener;
  std::shared_ptr<IoThread> io;
  std::shared_ptr<CallbackQueue> queue = std::make_shared<CallbackQueue>();
  std::shared_ptr<WsConnection> conn;
  bool connected = false, inRoom = false;
  rt::RoomInfo room;
  std::string lastReason;

  void send(Json j) {
    if (conn) conn->send(proto::dump(j));
  }

  void dispatch(const Json& m) {
    std::string op = m.value("op", "");
    std::string why;
    if (op == rt::op::kAuthed) {
      connected = true;
      if (listener.onConnected) listener.onConnected();
    } else if (op == rt::op::kDisconnected) {
      lastReason = m.value("reason", "closed");
    } else if (op == rt::op::kJoinedLobby) {
      if (listener.onJoinedLobby) listener.onJoinedLobby(m.value("lobby", ""));
    } else if (op == rt::op::kCreated) {
      if (listener.onCreatedRoom) listener.onCreatedRoom(m.value("name", ""));
    } else if (op == rt::op::kJoined) {
      auto info = rt::RoomInfo::parse(m.value("room", Json::object()), why);
      if (!info) return;
      room = std::move(*info);
      inRoom = true;
      if (listener.onJoinedRoom) listener.onJoinedRoom(room);
    } else if (op == rt::op::kLeft) {
      inRoom = false;
      room = {};
      if (listener.onLeftRoom) listener.onLeftRoom();
    } else if (op == rt::op::kPlayerJoined) {
      auto p = rt::Player::parse(m.value("player", Json::object()), why);
      if (!p) return;
      room.players.push_back(*p);
      if (listener.onPlayerJoined) listener.onPlayerJoined(*p);
    } else if (op == rt::op::kPlayerLeft) {
      auto p = rt::Player::parse(m.value("player", Json::object()), why);
      if (!p) return;
      auto& ps = room.players;
      ps.erase(std::remove_if(ps.begin(), ps.end(), [&](const rt::Player& q) { return q.actor == p->actor; }), ps.end());
      room.master = 0;
      for (const auto& q : ps)
        if (room.master == 0 || q.actor < room.master) room.master = q.actor;
      if (listener.onPlayerLeft) listener.onPlayerLeft(*p, m.value("disconnected", false));
    } else if (op == rt::op::kProperties) {
      Json changed = m.value("properties", Json::object());
      for (const auto& [k, v] : changed.items()) {
        if (v.is_null()) room.properties.erase(k);
        else room.properties[k] = v;
      }
      if (listener.onPropertiesChanged) listener.onPropertiesChanged(changed, m.value("sender", 0));
    } else if (op == rt::op::kEvent) {
      auto content = rt::contentFromWire(m.value("content", ""), &why);
      if (!content) {
        if (listener.onError) listener.onError(Error{0, rt::err::kInvalidContent, why});
        return;
      }
      if (listener.onEvent) listener.onEvent(m.value("code", -1), *content, m.value("sender", 0));
    } else if (op == rt::op::kRoomList) {
      if (listener.onRoomList) listener.onRoomList(m.value("rooms", Json::array()));
    } else if (op == rt::op::kPlayers) {
      std::vector<rt::Player> ps;
      for (const auto& pj : m.value("players", Json::array()))
        if (auto p = rt::Player::parse(pj, why)) ps.push_back(*p);
      room.players = std::move(ps);
    } else if (op == rt::op::kError) {
      Error e = errorOf(m);
      std::string failed = m.value("request", "");
      if (failed == rt::op::kJoinRandom && listener.onJoinRandomFailed) listener.onJoinRandomFailed(e);
      else if ((failed == rt::op::kCreateRoom || failed == rt::op::kJoinRoom || failed == rt::op::kJoinOrCreate) &&
               listener.onJoinRoomFailed)
        listener.onJoinRoomFailed(e);
      else if (listener.onError) listener.onError(e);
    }
  }

  void closed(const std::string& reason) {
    connected = false;
    inRoom = false;
    room = {};
    conn.reset();
    if (lastReason.empty()) lastReason = reason;
    if (listener.onDisconnected) listener.onDisconnected(lastReason);
  }
};

RoomClient::RoomClient(RoomListener listener, std::shared_ptr<IoThread> io) : impl_(std::make_shared<Impl>()) {
  impl_->listener = std::move(listener);
  impl_->io = io ? std::move(io) : std::make_shared<IoThread>();
}

RoomClient::~RoomClient() {
  if (impl_->conn) impl_->conn->close();
}

void RoomClient::connect(const std::string& host, std::uint16_t port, const std::string& username,
                         const std::string& token, const std::string& appVersion) {
  if (impl_->conn) impl_->conn->close();
  impl_->lastReason.clear();
  std::weak_ptr<Impl> weak = impl_;
  auto queue = impl_->queue;
  std::shared_ptr<WsConnection> conn;
  WsConnection::Callbacks cb;
  cb.onMessage = [queue, weak](Json j) {
    queue->post([weak, j = std::move(j)] {
      if (auto i = weak.lock()) i->dispatch(j);
    });
  };
  auto self = std::make_shared<std::weak_ptr<WsConnection>>();
  cb.onClosed = [queue, weak, self](std::string reason) {
    queue->post([weak, self, reason] {
      auto i = weak.lock();
      // A connection replaced by a newer one reports nothing.
      if (i && i->conn && i->conn == self->lock()) i->closed(reason);
    });
  };
  conn = std::make_shared<WsConnection>(impl_->io->impl().io, std::move(cb));
  *self = conn;
  impl_->conn = conn;
  Json auth = rt::message(rt::op::kAuth);
  auth["username"] = username;
  auth["token"] = token;
  auth["app_version"] = appVersion;
  conn->open(host, port, proto::backend::path::kRoomService, proto::dump(auth));
}

void RoomClient::disconnect() {
  if (impl_->conn) impl_->conn->close();
}

void RoomClient::setBackgroundTimeout(double seconds) {
  Json j = rt::message(rt::op::kSettings);
  j["background_timeout"] = seconds;
  impl_->send(j);
}

void RoomClient::setBackground(bool inBackground) {
  Json j = rt::message(rt::op::kBackground);
  j["on"] = inBackground;
  impl_->send(j);
}

void RoomClient::joinLobby(const std::string& lobby) {
  Json j = rt::message(rt::op::kJoinLobby);
  j["lobby"] = lobby;
  impl_->send(j);
}

void RoomClient::listRooms() { impl_->send(rt::message(rt::op::kListRooms)); }

void RoomClient::joinRandomRoom(const Json& expected, int maxPlayers) {
  Json j = rt::message(rt::op::kJoinRandom);
  j["expected"] = expected;
  j["max_players"] = maxPlayers;
  impl_->send(j);
}

void RoomClient::createRoom(const std::string& name, const rt::RoomOptions& options) {
  Json j = rt::message(rt::op::kCreateRoom);
  if (!name.empty()) j["name"] = name;
  j["options"] = options.toJson();
  impl_->send(j);
}

void RoomClient::joinOrCreateRoom(const std::string& name, const rt::RoomOptions& options) {
  Json j = rt::message(rt::op::kJoinOrCreate);
  j["name"] = name;
  j["options"] = options.toJson();
  impl_->send(j);
}

void RoomClient::joinRoom(const std::string& name) {
  Json j = rt::message(rt::op::kJoinRoom);
  j["name"] = name;
  impl_->send(j);
}

void RoomClient::setRoomProperties(const Json& properties) {
  Json j = rt::message(rt::op::kSetProperties);
  j["properties"] = properties;
  impl_->send(j);
}

void RoomClient::leaveRoom() { impl_->send(rt::message(rt::op::kLeave)); }

bool RoomClient::raiseEvent(int code, const proto::Content& content, bool reliable) {
  if (!impl_->inRoom || !impl_->conn) return false;
  Json j = rt::message(rt::op::kRaise);
  j["code"] = code;
  j["content"] = rt::contentToWire(content);
  j["reliable"] = reliable;
  impl_->send(j);
  return true;
}

bool RoomClient::flush(int timeoutMs) {
  auto conn = impl_->conn;
  if (!conn) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (conn->pending() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool RoomClient::connected() const { return impl_->connected; }
bool RoomClient::inRoom() const { return impl_->inRoom; }
const rt::RoomInfo& RoomClient::room() const { return impl_->room; }
const std::string& RoomClient::lastDisconnectReason() const { return impl_->lastReason; }

std::vector<rt::Player> RoomClient::otherPlayers() const {
  std::vector<rt::Player> out;
  for (const auto& p : impl_->room.players)
    if (p.actor != impl_->room.actor) out.push_back(p);
  return out;
}

std::size_t RoomClient::poll() { return impl_->queue->poll(); }

}  // namespace net
