#include "online/online_services.h"

#include "online/event_trace.h"

#include <charconv>

#include "runtime/log.h"

std::string ServerAddress::url() const { return "http://" + host + ":" + std::to_string(port); }

std::optional<ServerAddress> ServerAddress::Parse(std::string_view text, std::string* why) {
  auto fail = [&](std::string reason) -> std::optional<ServerAddress> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  std::string_view rest = text;
  if (rest.rfind("http://", 0) == 0) {
    rest.remove_prefix(7);
  } else if (rest.find("://") != std::string_view::npos) {
    return fail("only http:// servers are spoken to, not '" + std::string(text) + "'");
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  ServerAddress a;
  auto colon = rest.rfind(':');
  std::string_view host = colon == std::string_view::npos ? rest : rest.substr(0, colon);
  if (colon != std::string_view::npos) {
    std::string_view port = rest.substr(colon + 1);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
      return fail("the port of '" + std::string(text) + "' is not a number 1-65535");
    a.port = static_cast<std::uint16_t>(value);
  }
  if (host.empty() || host.size() > 253) return fail("'" + std::string(text) + "' names no server");
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return fail("'" + std::string(text) + "' is not HOST[:PORT]");
  }
  a.host = std::string(host);
  return a;
}

OnlineServices& OnlineServices::Instance() {
  static OnlineServices services;
  return services;
}

void OnlineServices::Reset() {
  OnlineServices& s = Instance();
  s.chat_.reset();
  s.retiredChats_.clear();
  s.room_.reset();
  s.backend_.reset();
  s.io_.reset();
  s.address_.reset();
  s.reachable_ = true;
}

void OnlineServices::Configure(std::optional<ServerAddress> address) {
  Reset();
  if (!address) {
    rt::log::info("online: no server; the game plays offline");
    return;
  }
  address_ = std::move(address);
  io_ = std::make_shared<net::IoThread>();
  backend_ = std::make_unique<net::BackendClient>(address_->host, address_->port);
  room_ = std::make_unique<net::RoomClient>(roomListener(), io_);
  rt::log::info("online: the game's server is {}", address_->url());
}

net::RoomListener OnlineServices::roomListener() {
  net::RoomListener l;
  l.onConnected = [this] { OnRoomConnected.Raise(); };
  l.onDisconnected = [this](const std::string& reason) { OnRoomDisconnected.Raise(reason); };
  l.onCreatedRoom = [this](const std::string& name) { OnCreatedRoom.Raise(name); };
  l.onJoinedRoom = [this](const proto::rt::RoomInfo& room) { OnJoinedRoom.Raise(room); };
  l.onJoinRandomFailed = [this](const net::Error& e) { OnJoinRandomFailed.Raise(e); };
  l.onJoinRoomFailed = [this](const net::Error& e) { OnJoinRoomFailed.Raise(e); };
  l.onLeftRoom = [this] { OnLeftRoom.Raise(); };
  l.onPlayerJoined = [this](const proto::rt::Player& p) { OnPlayerJoined.Raise(p); };
  l.onPlayerLeft = [this](const proto::rt::Player& p, bool dropped) { OnPlayerLeft.Raise(p, dropped); };
  l.onPropertiesChanged = [this](const proto::Json& changed, int sender) { OnPropertiesChanged.Raise(changed, sender); };
  l.onEvent = [this](int code, const proto::Content& content, int sender) {
    event_trace::received(code);
    OnRoomEvent.Raise(code, content, sender);
  };
  l.onRoomList = [this](const proto::Json& rooms) { OnRoomList.Raise(rooms); };
  l.onError = [this](const net::Error& e) { OnRoomError.Raise(e); };
  return l;
}

net::ChatClient* OnlineServices::NewChatClient(net::ChatListener listener) {
  if (!configured()) return nullptr;
  // the old client may be inside its own poll (a drop reported there): it
  // goes once the poll is over
  if (chat_) retiredChats_.push_back(std::move(chat_));
  chat_ = std::make_unique<net::ChatClient>(std::move(listener), io_);
  return chat_.get();
}

void OnlineServices::CloseChat() {
  if (chat_) retiredChats_.push_back(std::move(chat_));
}

void OnlineServices::poll() {
  // a callback may replace a client (a fresh chat client after a drop), so
  // each is looked up again rather than held across the calls
  if (backend_) backend_->poll();
  if (room_) room_->poll();
  if (chat_) chat_->poll();
  retiredChats_.clear();
}

bool RaiseRoomEvent(NameEventRaise code, const proto::Content& content) {
  net::RoomClient* room = OnlineServices::Instance().room();
  if (!room || !room->inRoom()) {
    rt::log::warn("online: not in a room; the event {} was not sent", ToString(code));
    return false;
  }
  bool sent = room->raiseEvent(static_cast<int>(code), content, true);
  if (sent) event_trace::sent(static_cast<int>(code));
  return sent;
}
