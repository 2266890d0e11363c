#pragma once
// Another player on the same server, spoken for by the test: a guest account
// with its chat connection (and a room connection when it needs one). It
// hears what the game sends it and sends what another game would.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "netclient/chat_client.h"
#include "netclient/room_client.h"
#include "protocol/backend.h"
#include "server_process.h"

struct FriendPeer {
  testing_support::Guest guest;
  std::uint16_t port = 0;
  std::unique_ptr<net::ChatClient> chat;
  std::unique_ptr<net::RoomClient> room;
  std::vector<std::pair<std::string, std::string>> messages;  // sender, text
  std::map<std::string, int> presence;

  FriendPeer(std::uint16_t serverPort, const std::string& name) : port(serverPort) {
    using namespace testing_support;
    guest = newGuest(port);
    // without a name the friend's row never shows
    if (!name.empty())
      post(port, proto::backend::path::kDataUpdate,
         proto::Json{{"data", {{"PlayerName", name}}}, {"permission", proto::backend::kPublic}}, guest.session);
  }
  const std::string& id() const { return guest.id; }
  void befriend(const std::string& other) {
    testing_support::post(port, proto::backend::path::kFriendsAdd, proto::Json{{"friend_id", other}}, guest.session);
  }
  void goOnline() {
    net::ChatListener l;
    l.onConnected = [this] { chat->setOnlineStatus(2); };
    l.onPrivateMessage = [this](const std::string& from, const std::string& m) { messages.emplace_back(from, m); };
    l.onStatusUpdate = [this](const std::string& user, int status) { presence[user] = status; };
    chat = std::make_unique<net::ChatClient>(std::move(l));
    chat->connect("127.0.0.1", port, guest.id, guest.token);
  }
  void goOffline() { chat.reset(); }
  void say(const std::string& to, const std::string& text) { chat->sendPrivateMessage(to, text); }
  void connectRoom(net::RoomListener listener = {}) {
    room = std::make_unique<net::RoomClient>(std::move(listener));
    room->connect("127.0.0.1", port, guest.id, guest.token);
  }
  /// The last message heard that starts with the prefix, or "".
  std::string lastStartingWith(const std::string& prefix) const {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
      if (it->second.rfind(prefix, 0) == 0) return it->second;
    return {};
  }
  void poll() {
    if (chat) chat->poll();
    if (room) room->poll();
  }
};
