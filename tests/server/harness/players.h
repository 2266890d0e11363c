/*
 * Lets a test act as a player of the room or chat service. Construction signs in a guest, unless
 * one is handed over, and starts the client's connection with that guest's id and token. The
 * listener's callbacks turn what the client reports into short text entries, which tests look up
 * with saw(). waitForPlayers keeps polling the clients while a test waits for such an entry, and
 * the two stake helpers describe a room and the random join meant to find it.
 */
#pragma once
// Players of the realtime services for tests: a signed-in guest, the game's
// own client for the service, and a log of everything the client reported.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "netclient/chat_client.h"
#include "netclient/room_client.h"
#include "server_process.h"

namespace testing_support {

// The callbacks hold this object's address, so it must stay where it was built; a container that
// moves its elements should hold pointers to players.
struct RoomPlayer {
  explicit RoomPlayer(std::uint16_t port) : RoomPlayer(port, newGuest(port)) {}
  RoomPlayer(std::uint16_t port, Guest g, const std::string& host = "127.0.0.1")
      : guest(std::move(g)), client(listener()) {
    client.connect(host, port, guest.id, guest.token);
  }

  net::RoomListener listener() {
    namespace rt = proto::rt;
    net::RoomListener l;
    l.onConnected = [this] { log.push_back("connected"); };
    l.onDisconnected = [this](const std::string& r) { log.push_back("disconnected:" + r); };
    l.onCreatedRoom = [this](const std::string&) { log.push_back("created"); };
    l.onJoinedRoom = [this](const rt::RoomInfo& r) { log.push_back("joined:" + r.name); };
    l.onJoinRandomFailed = [this](const net::Error& e) { log.push_back("random_failed:" + e.code); };
    l.onJoinRoomFailed = [this](const net::Error& e) { log.push_back("join_failed:" + e.code); };
    l.onLeftRoom = [this] { log.push_back("left"); };
    l.onPlayerJoined = [this](const rt::Player& p) { log.push_back("player_joined:" + p.name); };
    l.onPlayerLeft = [this](const rt::Player& p, bool d) {
      log.push_back("player_left:" + p.name + (d ? ":disconnected" : ":left"));
    };
    l.onPropertiesChanged = [this](const proto::Json& changed, int) { log.push_back("properties:" + changed.dump()); };
    // Events are kept whole, apart from the log, so a test can check code, content and sender
    // separately.
    l.onEvent = [this](int code, const proto::Content& c, int sender) { events.push_back({code, c, sender}); };
    l.onError = [this](const net::Error& e) { log.push_back("error:" + e.code); };
    return l;
  }

  // Compares whole entries, so "joined:" does not find "joined:r1". Entries are not removed here,
  // so one from an earlier step still counts.
  bool saw(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }

  struct Event {
    int code;
    proto::Content content;
    int sender;
  };
  // Keep client last: members are built in this order and destroyed in reverse, so the log and
  // events the callbacks write to exist for the client's whole life.
  Guest guest;
  std::vector<std::string> log;
  std::vector<Event> events;
  net::RoomClient client;
};

// Bound to its address, and to its member order, for the same reasons as RoomPlayer.
struct ChatPlayer {
  explicit ChatPlayer(std::uint16_t port) : ChatPlayer(port, newGuest(port)) {}
  ChatPlayer(std::uint16_t port, Guest g) : guest(std::move(g)), client(listener()) {
    client.connect("127.0.0.1", port, guest.id, guest.token);
  }
  net::ChatListener listener() {
    net::ChatListener l;
    l.onConnected = [this] { log.push_back("connected"); };
    l.onDisconnected = [this](const std::string& r) { log.push_back("disconnected:" + r); };
    // Logs the first channel only; at(0) would throw on an empty list.
    l.onSubscribed = [this](const std::vector<std::string>& c) { log.push_back("subscribed:" + c.at(0)); };
    l.onChannelMessage = [this](const std::string& channel, const std::string& from, const std::string& m) {
      log.push_back("channel:" + channel + ":" + from + ":" + m);
    };
    l.onPrivateMessage = [this](const std::string& from, const std::string& m) {
      log.push_back("private:" + from + ":" + m);
    };
    l.onStatusUpdate = [this](const std::string& u, int s) { log.push_back("status:" + u + ":" + std::to_string(s)); };
    l.onError = [this](const net::Error& e) { log.push_back("error:" + e.code); };
    return l;
  }
  bool saw(const std::string& e) const { return std::find(log.begin(), log.end(), e) != log.end(); }
  Guest guest;
  std::vector<std::string> log;
  net::ChatClient client;
};

/// The game's quick-match room at a stake, and what a random join expects of it.
inline proto::rt::RoomOptions stakeRoom(int payout) {
  proto::rt::RoomOptions o;
  o.maxPlayers = 2;
  o.properties = proto::Json{{"payout", payout}, {"isAvailable", true}};
  o.lobbyProperties = {"payout", "isAvailable"};
  return o;
}
// Keep the keys and values equal to stakeRoom's properties, so that a join at stake 500 asks for
// just what a room at 500 carries.
inline proto::Json stakeExpected(int payout) { return proto::Json{{"payout", payout}, {"isAvailable", true}}; }

/// Polls the players' clients until pred holds or the time runs out.
template <class Player>
bool waitForPlayers(const std::function<bool()>& pred, const std::vector<Player*>& ps,
                    std::chrono::milliseconds t = std::chrono::milliseconds(5000)) {
  // Each round polls every client before pred is checked, so players who wait for each other all
  // make progress.
  return waitUntil(pred, [&] {
    for (auto* p : ps) p->client.poll();
  }, t);
}

}  // namespace testing_support
