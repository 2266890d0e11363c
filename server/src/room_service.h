#pragma once
// The room service: lobbies, rooms with custom properties, random join by
// expected properties, join-or-create by name, and events relayed to the
// other players of a room, in order, never cached.
//
// In a cluster (room_cluster.cpp) each room lives on the node that made it;
// players connected to other nodes sit in it as remote peers, and their
// operations and the room's messages to them travel through Redis. Rooms are
// listed in a directory in Redis, so matchmaking sees the whole cluster.

#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/realtime.h"
#include "ws_session.h"

namespace srv {

namespace cluster {
class Node;
}
class Realtime;

struct Room {
  std::string name;
  std::uint64_t seq = 0;  // creation order: random join fills the oldest room first
  double created = 0;     // creation time, microseconds (the cluster directory's order)
  proto::rt::RoomOptions options;
  std::vector<RoomPeer*> members;
  int nextActor = 1;
  int creator = 0;  // actor of the player who made the room
  int remotes = 0;  // members held by other nodes
};

class RoomService final : public WsHandler {
 public:
  RoomService();
  ~RoomService() override;
  const char* name() const override { return "room service"; }
  void onMessage(WsSession& s, const std::string& op, const proto::Json& msg) override;
  void onAuthed(WsSession&) override {}
  void onClose(WsSession& s) override;

  std::size_t roomCount() const { return rooms_.size(); }
  /// Players of other nodes in this node's rooms.
  std::size_t remotePlayers() const { return remotes_.size(); }

  /// Joins the cluster: from now on rooms are shared with the other nodes.
  void attach(cluster::Node& node, Realtime& realtime);

 private:
  class RemotePeer;
  struct PendingJoin;
  struct Candidate {
    std::string room, owner;
  };

  void settings(WsSession& s, const proto::Json& msg);
  void background(WsSession& s, const proto::Json& msg);
  void joinLobby(WsSession& s, const proto::Json& msg);
  void listRooms(WsSession& s, const proto::Json& msg);
  void listLocal(WsSession& s, const proto::Json& msg);
  void joinRandom(WsSession& s, const proto::Json& msg);
  void createRoom(WsSession& s, const proto::Json& msg, bool orJoin);
  void joinRoom(WsSession& s, const proto::Json& msg);
  void setProperties(RoomPeer& s, const proto::Json& msg);
  void players(RoomPeer& s, const proto::Json& msg);
  void raise(RoomPeer& s, const proto::Json& msg);

  Room* create(const std::string& name, proto::rt::RoomOptions options);
  void enter(RoomPeer& s, Room& room, const proto::Json& msg);
  void leave(RoomPeer& s, bool disconnected);
  proto::rt::RoomInfo info(const Room& room, int actor) const;
  /// The room's oldest match for a random join, here on this node.
  Room* findRandom(const std::string& lobby, int maxPlayers, const proto::Json* expected);
  static bool matches(const Room& r, const std::string& lobby, int maxPlayers, const proto::Json* expected);
  static std::string randomName();
  static std::string roomJson(const Room& r, const std::string& owner);
  /// Checks a raise; the event's wire text, or empty after answering an error.
  static bool checkRaise(RoomPeer& s, const proto::Json& msg, std::int32_t& code, std::string& content);
  static Message eventText(std::int32_t code, int sender, const std::string& content);
  void relay(RoomPeer& s, Message m);

  // The cluster's half (room_cluster.cpp).
  bool clustered() const { return node_ != nullptr; }
  bool forward(WsSession& s, const std::string& op, const proto::Json& msg);
  void leaveRemote(WsSession& s, bool disconnected);
  void clusterJoinRandom(WsSession& s, const proto::Json& msg, std::string lobby, int maxPlayers,
                         std::optional<proto::Json> expected);
  void clusterCreate(WsSession& s, const proto::Json& msg, std::string name, proto::rt::RoomOptions options,
                     bool orJoin, int attempt);
  void clusterJoinRoom(WsSession& s, const proto::Json& msg, const std::string& name, bool orJoin,
                       proto::rt::RoomOptions options, int attempt);
  void clusterListRooms(WsSession& s, const proto::Json& msg);
  void scanOpenRooms(std::uint64_t sid, int page);
  void tryCandidates(std::uint64_t sid);
  void askOwner(std::uint64_t sid, const Candidate& c);
  void finishJoin(std::uint64_t sid, bool ok, std::string code, std::string why);
  void settle(WsSession& s);
  void createHere(WsSession& s, const proto::Json& msg, const std::string& name, proto::rt::RoomOptions options);
  void publish(const Room& r);
  void unpublish(const Room& r);
  void rosterChanged(const Room& r);
  void onJoinRequest(std::string_view body);
  void onJoinResult(std::string_view body);
  void onRemoteOp(std::string_view body);
  void onRemoteRaise(std::string_view body);
  void onRemoteGone(std::string_view body);
  void onDeliver(std::string_view body);
  void onRoster(std::string_view body);
  void onNodeGone(const std::string& node);
  void resync();
  void announceSeats();
  void onSeats(std::string_view body);
  std::vector<std::string> peerNodes() const;

  std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
  std::uint64_t seq_ = 0;
  cluster::Node* node_ = nullptr;
  Realtime* realtime_ = nullptr;
  // Players of other nodes in rooms here, by "node/session".
  std::unordered_map<std::string, std::unique_ptr<RemotePeer>> remotes_;
  // Connections here that sit in rooms of other nodes, by session id.
  std::unordered_map<std::uint64_t, std::weak_ptr<WsSession>> inRemote_;
  // Joins waiting for Redis or another node, by session id.
  std::unordered_map<std::uint64_t, std::unique_ptr<PendingJoin>> pending_;
};

}  // namespace srv
