/*
 * Runs the room operations of one node: onMessage picks the handler for a message, the handler
 * checks its fields, and a join ends in enter, which seats the player and tells the others. rooms_
 * owns the rooms, while a room's member list holds plain pointers, so a seated peer must go
 * through leave before it is destroyed. With a cluster attached, random joins, creation, listing
 * and joins of names not held here pass to the cluster half, and changes to a room are published.
 * Functions that take a RoomPeer serve this node's connections and players seated from other nodes
 * alike.
 */
#include "room_service.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>

#include "log.h"
#include "protocol/limits.h"
#include "ws_replies.h"

namespace srv {

namespace rt = proto::rt;
namespace err = proto::rt::err;
namespace limits = proto::limits;
using proto::Json;

namespace {

// Room properties the game's matchmaking relies on.
constexpr const char* kPayout = "payout";
constexpr const char* kIsAvailable = "isAvailable";

}  // namespace

std::string RoomService::randomName() {
  unsigned char b[8];
  randombytes_buf(b, sizeof b);
  // Two hex digits for each of the 8 bytes make 16 characters, and sodium_bin2hex adds a closing
  // zero: 17.
  char hex[17];
  sodium_bin2hex(hex, sizeof hex, b, sizeof b);
  return hex;
}

void RoomService::onMessage(WsSession& s, const std::string& op, const Json& msg) {
  namespace o = rt::op;
  // forward must go first: it parks messages while a join is pending and sends on the room
  // operations of a player seated on another node. It returns false for that player's settings,
  // background and lobby messages, which are handled below.
  if (clustered() && forward(s, op, msg)) return;
  if (op == o::kRaise) raise(s, msg);
  else if (op == o::kSetProperties) setProperties(s, msg);
  else if (op == o::kJoinRandom) joinRandom(s, msg);
  else if (op == o::kCreateRoom) createRoom(s, msg, false);
  else if (op == o::kJoinOrCreate) createRoom(s, msg, true);
  else if (op == o::kJoinRoom) joinRoom(s, msg);
  else if (op == o::kLeave) {
    // leave uses s.room without a check, so the check has to be made here.
    if (!s.room) return fail(s, msg, err::kNotInRoom, "not in a room");
    leave(s, false);
    s.send(reply(o::kLeft, msg));
  } else if (op == o::kPlayers) players(s, msg);
  else if (op == o::kSettings) settings(s, msg);
  else if (op == o::kBackground) background(s, msg);
  else if (op == o::kJoinLobby) joinLobby(s, msg);
  else if (op == o::kLeaveLobby) {
    s.inLobby = false;
    s.send(reply(o::kLeftLobby, msg));
  } else if (op == o::kListRooms) listRooms(s, msg);
  else fail(s, msg, err::kUnknownOp, "the room service has no operation \"" + op + "\"");
}

// A connection sits either in a room here or in one of another node. A join still pending needs
// nothing here: it holds the session weakly, and its callbacks drop it, or give the seat back,
// once they find the session closed.
void RoomService::onClose(WsSession& s) {
  if (s.room) leave(s, true);
  else if (!s.remoteOwner.empty()) leaveRemote(s, true);
}

void RoomService::settings(WsSession& s, const Json& msg) {
  proto::Fields f(msg);
  double t = 0;
  // The upper bound is one day in seconds, 24 * 3600 = 86,400. A value that fails the check leaves
  // the session's old timeout in place.
  f.number("background_timeout", t, 0, 24 * 3600);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  s.backgroundTimeout = t;
  Json r = reply(rt::op::kSettingsSet, msg);
  r["background_timeout"] = t;
  s.send(r);
}

void RoomService::background(WsSession& s, const Json& msg) {
  proto::Fields f(msg);
  bool on = false;
  f.boolean("on", on);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  // A repeated "on" keeps the first time, so the spell in the background is measured from its
  // start.
  if (on && !s.background) s.backgroundSince = Clock::now();
  s.background = on;
}

void RoomService::joinLobby(WsSession& s, const Json& msg) {
  proto::Fields f(msg);
  std::string lobby;
  f.str("lobby", lobby, 0, limits::kLobbyName, false);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  s.lobby = lobby;
  s.inLobby = true;
  Json r = reply(rt::op::kJoinedLobby, msg);
  r["lobby"] = lobby;
  s.send(r);
}

void RoomService::listRooms(WsSession& s, const Json& msg) {
  if (clustered()) return clusterListRooms(s, msg);
  listLocal(s, msg);
}

// Also what clusterListRooms falls back to when Redis is away or a read fails, so both must answer
// in the same shape.
void RoomService::listLocal(WsSession& s, const Json& msg) {
  Json rooms = Json::array();
  std::vector<const Room*> sorted;
  for (auto& [n, r] : rooms_)
    if (r->options.visible && r->options.lobby == s.lobby) sorted.push_back(r.get());
  // Oldest first, as the directory's lists are; the order of rooms_ says nothing about age.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->seq < b->seq; });
  for (const Room* r : sorted) {
    Json shown = Json::object();
    // Only the properties the room named for the lobby are shown, and a named one that is not set
    // is left out.
    for (const auto& k : r->options.lobbyProperties)
      if (r->options.properties.contains(k)) shown[k] = r->options.properties[k];
    rooms.push_back(Json{{"name", r->name},
                         {"players", r->members.size()},
                         {"max_players", r->options.maxPlayers},
                         {"open", r->options.open},
                         {"properties", shown}});
    // The same limit as the cluster listing, which reads entries 0 to 99.
    if (rooms.size() >= 100) break;
  }
  Json r = reply(rt::op::kRoomList, msg);
  r["rooms"] = rooms;
  s.send(r);
}

void RoomService::joinRandom(WsSession& s, const Json& msg) {
  if (s.room) return fail(s, msg, err::kAlreadyInRoom, "leave the current room first");
  proto::Fields f(msg);
  int maxPlayers = 0;
  // Without a "lobby" field the join looks in the session's current lobby; max_players left at 0
  // accepts rooms of any size.
  std::string lobby = s.lobby;
  f.int32("max_players", maxPlayers, 0, limits::kMaxPlayers, false);
  f.str("lobby", lobby, 0, limits::kLobbyName, false);
  const Json* expected = f.object("expected", false);
  std::string why;
  if (f.ok() && expected && !rt::validProperties(*expected, why)) f.fail(why);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  // A cluster join goes on after this call has returned, so it gets its own copy of what expected
  // points to.
  if (clustered())
    return clusterJoinRandom(s, msg, lobby, maxPlayers, expected ? std::optional<Json>(*expected) : std::nullopt);
  Room* best = findRandom(lobby, maxPlayers, expected);
  if (!best) return fail(s, msg, err::kNoMatch, "no open room matches");
  enter(s, *best, msg);
}

// The seat test for random joins, used for local rooms and for requests from other nodes. Every
// expected property must be present and equal, while extra ones do not matter: {"a":1} matches a
// room with {"a":1,"b":2} but not one with only {"b":2}.
bool RoomService::matches(const Room& r, const std::string& lobby, int maxPlayers, const Json* expected) {
  const auto& o = r.options;
  if (!o.visible || !o.open || o.lobby != lobby || static_cast<int>(r.members.size()) >= o.maxPlayers) return false;
  if (maxPlayers > 0 && o.maxPlayers != maxPlayers) return false;
  if (expected)
    for (const auto& [k, v] : expected->items()) {
      auto it = o.properties.find(k);
      if (it == o.properties.end() || *it != v) return false;
    }
  return true;
}

// The lowest seq wins, so the oldest matching room fills up first. Gives null when none matches.
Room* RoomService::findRandom(const std::string& lobby, int maxPlayers, const Json* expected) {
  Room* best = nullptr;
  for (auto& [n, r] : rooms_)
    if (matches(*r, lobby, maxPlayers, expected) && (!best || r->seq < best->seq)) best = r.get();
  return best;
}

void RoomService::createRoom(WsSession& s, const Json& msg, bool orJoin) {
  if (s.room) return fail(s, msg, err::kAlreadyInRoom, "leave the current room first");
  proto::Fields f(msg);
  std::string name;
  // The name is required only for join-or-create; a plain create without one gets a random name.
  f.str("name", name, 1, limits::kRoomName, orJoin);
  rt::RoomOptions options;
  if (const Json* o = f.object("options", false)) {
    std::string why;
    auto parsed = rt::RoomOptions::parse(*o, why);
    if (!parsed) f.fail(why);
    else options = std::move(*parsed);
  }
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  if (clustered()) return clusterCreate(s, msg, std::move(name), std::move(options), orJoin, 0);
  if (!name.empty()) {
    auto it = rooms_.find(name);
    if (it != rooms_.end()) {
      if (!orJoin) return fail(s, msg, err::kRoomExists, "a room with this name exists");
      Room& r = *it->second;
      if (!r.options.open) return fail(s, msg, err::kRoomNotFound, "the room is closed");
      if (static_cast<int>(r.members.size()) >= r.options.maxPlayers)
        return fail(s, msg, err::kRoomFull, "the room is full");
      return enter(s, r, msg);
    }
  }
  if (name.empty())
    do name = randomName();
    while (rooms_.count(name));
  createHere(s, msg, name, std::move(options));
}

// Sends "created" before enter sends "joined", so the client hears of the two in that order.
void RoomService::createHere(WsSession& s, const Json& msg, const std::string& name, rt::RoomOptions options) {
  Room* r = create(name, std::move(options));
  Json c = reply(rt::op::kCreated, msg);
  c["name"] = name;
  s.send(c);
  enter(s, *r, msg);
  // Only now is the number known, since enter assigns it. Numbers are not given out twice, so
  // nobody takes over the creator's rights after the creator leaves.
  r->creator = s.actor;
}

void RoomService::joinRoom(WsSession& s, const Json& msg) {
  if (s.room) return fail(s, msg, err::kAlreadyInRoom, "leave the current room first");
  proto::Fields f(msg);
  std::string name;
  f.str("name", name, 1, limits::kRoomName);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  auto it = rooms_.find(name);
  // A room held here is decided here without asking Redis; only a name unknown to this node is
  // looked up in the directory.
  if (it == rooms_.end() && clustered()) return clusterJoinRoom(s, msg, name, false, {}, 0);
  if (it == rooms_.end() || !it->second->options.open) return fail(s, msg, err::kRoomNotFound, "no such room");
  if (static_cast<int>(it->second->members.size()) >= it->second->options.maxPlayers)
    return fail(s, msg, err::kRoomFull, "the room is full");
  enter(s, *it->second, msg);
}

Room* RoomService::create(const std::string& name, rt::RoomOptions options) {
  auto room = std::make_unique<Room>();
  room->name = name;
  // seq orders rooms within this node, while created, in microseconds since the epoch, is the
  // score that orders them across nodes in the directory.
  room->seq = ++seq_;
  room->created = std::chrono::duration<double, std::micro>(std::chrono::system_clock::now().time_since_epoch()).count();
  room->options = std::move(options);
  Room* r = room.get();
  // The name must not be in rooms_ yet: emplace would keep the old entry and the new room would be
  // destroyed, leaving r dangling.
  rooms_.emplace(name, std::move(room));
  return r;
}

rt::RoomInfo RoomService::info(const Room& room, int actor) const {
  rt::RoomInfo i;
  i.name = room.name;
  i.maxPlayers = room.options.maxPlayers;
  i.visible = room.options.visible;
  i.lobby = room.options.lobby;
  i.properties = room.options.properties;
  i.actor = actor;
  i.master = 0;
  for (RoomPeer* m : room.members) {
    i.players.push_back({m->actor, m->user()});
    // The master is the member with the lowest number: with 3, 5 and 7 in the room it is 3, and
    // once 3 leaves it is 5. An empty room has master 0.
    if (i.master == 0 || m->actor < i.master) i.master = m->actor;
  }
  return i;
}

// The caller must already have checked that the room is open, has a seat, and that the peer sits
// nowhere else; nothing is refused here.
void RoomService::enter(RoomPeer& s, Room& room, const Json& msg) {
  s.room = &room;
  // onJoinRequest tells the player's node this number by reading nextActor just before it calls
  // enter, so nothing may advance the counter in between.
  s.actor = room.nextActor++;
  room.members.push_back(&s);
  Json joined = reply(rt::op::kJoined, msg);
  joined["room"] = info(room, s.actor).toJson();
  s.send(joined);
  Json other = rt::message(rt::op::kPlayerJoined);
  other["player"] = rt::Player{s.actor, s.user()}.toJson();
  // Dumped once and shared by pointer among the receivers.
  auto m = std::make_shared<const std::string>(proto::dump(other));
  for (RoomPeer* p : room.members)
    if (p != &s) p->send(m);
  if (clustered()) {
    publish(room);
    rosterChanged(room);
  }
}

// Needs s.room to be set. The peer is taken off the list before anything is sent, so it does not
// get its own "left" notice.
void RoomService::leave(RoomPeer& s, bool disconnected) {
  Room* room = s.room;
  s.room = nullptr;
  auto& ms = room->members;
  ms.erase(std::remove(ms.begin(), ms.end(), &s), ms.end());
  if (ms.empty()) {
    // unpublish reads the room's name and lobby, so it must run before the erase destroys the
    // room.
    if (clustered()) unpublish(*room);
    rooms_.erase(room->name);
  } else {
    Json left = rt::message(rt::op::kPlayerLeft);
    left["player"] = rt::Player{s.actor, s.user()}.toJson();
    left["disconnected"] = disconnected;
    auto m = std::make_shared<const std::string>(proto::dump(left));
    for (RoomPeer* p : ms) p->send(m);
    if (clustered()) {
      publish(*room);
      rosterChanged(*room);
    }
  }
  // Cleared last, because the notice above still needs the number.
  s.actor = 0;
}

void RoomService::setProperties(RoomPeer& s, const Json& msg) {
  if (!s.room) return fail(s, msg, err::kNotInRoom, "not in a room");
  proto::Fields f(msg);
  const Json* props = f.object("properties");
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  // The stake and the room's availability are the creator's to say, and the
  // stake is fixed once a second player has come in.
  for (const char* key : {kPayout, kIsAvailable})
    if (props->contains(key) && s.actor != s.room->creator)
      return fail(s, msg, err::kForbidden, std::string("only the room's creator may set \"") + key + "\"");
  // nextActor counts joins, not members, and never goes down: after players 1 and 2 it is 3, and
  // the stake stays fixed even if player 2 leaves.
  if (props->contains(kPayout) && s.room->nextActor > 2)
    return fail(s, msg, err::kForbidden, "\"payout\" is fixed once a second player has joined");
  // null removes a property; the result must still be valid.
  Json merged = s.room->options.properties;
  // Work goes on in copies, so a refusal leaves the room as it was. With {"a":1} set, a request of
  // {"a":null,"b":2} gives merged {"b":2} and changed {"a":null,"b":2}; check below becomes
  // {"b":2}, as a null is a removal and not a value to validate.
  Json changed = Json::object();
  for (const auto& [k, v] : props->items()) {
    if (v.is_null()) merged.erase(k);
    else merged[k] = v;
    changed[k] = v;
  }
  std::string why;
  Json check = changed;
  for (auto it = check.begin(); it != check.end();) it = it->is_null() ? check.erase(it) : std::next(it);
  if (!rt::validProperties(check, why) || !rt::validProperties(merged, why))
    return fail(s, msg, err::kInvalidProperties, why);
  s.room->options.properties = std::move(merged);
  Json note = rt::message(rt::op::kProperties);
  note["properties"] = changed;
  note["sender"] = s.actor;
  auto m = std::make_shared<const std::string>(proto::dump(note));
  // The sender is included: this notice is its only answer. The nulls in it tell members which
  // properties went.
  for (RoomPeer* p : s.room->members) p->send(m);
  if (clustered()) publish(*s.room);
}

void RoomService::players(RoomPeer& s, const Json& msg) {
  if (!s.room) return fail(s, msg, err::kNotInRoom, "not in a room");
  Json r = reply(rt::op::kPlayers, msg);
  r["players"] = info(*s.room, s.actor).toJson()["players"];
  s.send(r);
}

// On false the error has already been sent, so callers just stop. It does not look at s.room,
// which lets forward check an event on the player's own node before sending it on.
bool RoomService::checkRaise(RoomPeer& s, const Json& msg, std::int32_t& code, std::string& content) {
  proto::Fields f(msg);
  bool reliable = true;
  f.int32("code", code, INT32_MIN, INT32_MAX);
  f.boolean("reliable", reliable, false);
  auto it = msg.find("content");
  if (it != msg.end() && !it->is_null()) {
    if (!it->is_string()) f.fail("field \"content\" must be a base64 text");
    else content = it->get<std::string>();
  }
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error()), false;
  // The field is read over the full int32 range first, so 250 is reported as an invalid code and
  // not as a malformed message.
  if (code < 0 || code >= limits::kEventCodeLimit)
    return fail(s, msg, err::kInvalidCode, "event codes are 0 to 199"), false;
  // Missing, null and empty content all become the wire form of an empty Content.
  if (content.empty()) content = rt::contentToWire(proto::Content{});
  std::string why;
  if (!rt::contentFromWire(content, &why)) {
    // Depends on the exact wording contentFromWire puts in why; if that text changes, oversized
    // content is reported as invalid content.
    const char* c = why == "content too large" ? err::kTooLarge : err::kInvalidContent;
    return fail(s, msg, c, why), false;
  }
  return true;
}

// content is inserted without JSON escaping, so it must be base64 text that has passed checkRaise.
// Code 5 from sender 2 with "AA==" gives
// {"v":1,"op":"event","code":5,"sender":2,"content":"AA=="}.
Message RoomService::eventText(std::int32_t code, int sender, const std::string& content) {
  // Over TCP every event is delivered in order; "reliable" is accepted as given.
  return std::make_shared<const std::string>(R"({"v":1,"op":"event","code":)" + std::to_string(code) +
                                             R"(,"sender":)" + std::to_string(sender) + R"(,"content":")" + content +
                                             "\"}");
}

void RoomService::raise(RoomPeer& s, const Json& msg) {
  std::int32_t code = 0;
  std::string content;
  if (!checkRaise(s, msg, code, content)) return;
  if (!s.room) return fail(s, msg, err::kNotInRoom, "events are raised in a room; this one was not sent");
  relay(s, eventText(code, s.actor, content));
}

// Shared by raise and onRemoteRaise, which both make sure that s.room is set. The sender does not
// get its own event back.
void RoomService::relay(RoomPeer& s, Message m) {
  for (RoomPeer* p : s.room->members)
    if (p != &s) p->send(m);
}

}  // namespace srv
