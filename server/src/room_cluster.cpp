// The room service's cluster half. A room lives on the node that made it.
// A player connected to another node sits in it as a remote peer: that node
// forwards the player's room operations and events to the room's node, and
// the room's node sends the room's messages for the player back, all through
// Redis channels (one per node, in order). Rooms are listed in a directory in
// Redis (pool:room:NAME; pool:lobby:LOBBY and, with a free seat,
// pool:open:LOBBY, by age) that only their node writes, so matchmaking sees every node's rooms; the room's node alone
// decides whether a seat is free.
//
// Messages between nodes ("kind body"):
//   j  {n, s, u, mode, room, lobby, max, expected, id}  a player asks for a seat
//   jr {s, ok, o, room, actor, err, why}                the answer
//   o  NODE SID JSON        a room operation of a remote player
//   e  NODE SID CODE BASE64 an event a remote player raised
//   g  NODE SID 0|1         a remote player left (1: its connection went)
//   d  NODE SID TEXT        a message for a connection of the receiving node, from its room's node
//   r  SID PLAYERS          who is in the room now (for when its node stops)
//   k  NODE SID...          (to all) the node's connections seated in other nodes' rooms
//   kq NODE                 (to all) please say k: the node has just heard Redis again

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <charconv>
#include <set>

#include <fmt/format.h>

#include "cluster/node.h"
#include "log.h"
#include "protocol/limits.h"
#include "realtime.h"
#include "room_service.h"
#include "ws_replies.h"

namespace srv {

namespace rt = proto::rt;
namespace err = proto::rt::err;
namespace key = cluster::key;
using cluster::Reply;
using proto::Json;

namespace {

// How long a node waits for another node's answer to a join.
constexpr auto kJoinWait = std::chrono::seconds(3);
// Messages a connection may send while its join waits.
constexpr std::size_t kParked = 64;
// Directory entries read at a time for one random join, and at most this
// many pages of them (50,000 open rooms).
constexpr int kCandidates = 200;
constexpr int kMaxPages = 250;

// The first space-separated word of `rest`, which keeps what follows it.
std::string_view word(std::string_view& rest) {
  auto space = rest.find(' ');
  std::string_view w = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return w;
}

std::uint64_t number(std::string_view s) {
  std::uint64_t v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

bool isJoin(const std::string& op) {
  namespace o = rt::op;
  return op == o::kJoinRandom || op == o::kCreateRoom || op == o::kJoinOrCreate || op == o::kJoinRoom;
}

// Does a directory entry offer a seat for this random join?
bool entryMatches(const Json& e, const std::string& lobby, int maxPlayers, const std::optional<Json>& expected) {
  if (!e.is_object() || !e.value("visible", false) || !e.value("open", false)) return false;
  if (e.value("lobby", std::string()) != lobby) return false;
  int max = e.value("max", 0);
  if (e.value("players", 0) >= max || (maxPlayers > 0 && max != maxPlayers)) return false;
  if (expected) {
    auto props = e.find("props");
    if (props == e.end() || !props->is_object()) return false;
    for (const auto& [k, v] : expected->items()) {
      auto it = props->find(k);
      if (it == props->end() || *it != v) return false;
    }
  }
  return true;
}

}  // namespace

class RoomService::RemotePeer final : public RoomPeer {
 public:
  RemotePeer(cluster::Node& cluster, std::string node, std::uint64_t sid, std::string user)
      : cluster_(cluster), node(std::move(node)), sid(sid), user_(std::move(user)) {}
  void send(Message m) override {
    std::string body = cluster_.id() + " " + std::to_string(sid);
    body.reserve(body.size() + 1 + m->size());
    body.append(1, ' ').append(*m);
    cluster_.send(node, "d", body);
  }
  const std::string& user() const override { return user_; }

  cluster::Node& cluster_;
  std::string node;
  std::uint64_t sid;

 private:
  std::string user_;
};

struct RoomService::PendingJoin {
  explicit PendingJoin(boost::asio::io_context& io) : timer(io) {}
  std::weak_ptr<WsSession> session;
  Json msg;
  bool random = false;  // a random join (else a join by name)
  std::string lobby;
  int maxPlayers = 0;
  std::optional<Json> expected;
  bool orJoin = false;  // join_or_create: create when the named room has gone
  rt::RoomOptions options;
  int attempt = 0;
  std::vector<Candidate> candidates;
  std::size_t next = 0;
  std::string asked;  // the node asked now
  std::string lastCode = err::kNoMatch, lastWhy = "no open room matches";
  boost::asio::steady_timer timer;
};

// A join is over: the messages that waited for it are handled now, in order.
void RoomService::settle(WsSession& s) {
  s.joinPending = false;
  if (s.parked.empty()) return;
  boost::asio::post(realtime_->io(), [this, weak = s.weak_from_this()] {
    auto s = weak.lock();
    while (s && !s->closed() && !s->joinPending && !s->parked.empty()) {
      Json msg = std::move(s->parked.front());
      s->parked.pop_front();
      onMessage(*s, msg.value("op", std::string()), msg);
    }
  });
}

// Here, where the cluster's parts are whole.
RoomService::RoomService() = default;
RoomService::~RoomService() = default;

void RoomService::attach(cluster::Node& node, Realtime& realtime) {
  node_ = &node;
  realtime_ = &realtime;
  node.on("j", [this](std::string_view b) { onJoinRequest(b); });
  node.on("jr", [this](std::string_view b) { onJoinResult(b); });
  node.on("o", [this](std::string_view b) { onRemoteOp(b); });
  node.on("e", [this](std::string_view b) { onRemoteRaise(b); });
  node.on("g", [this](std::string_view b) { onRemoteGone(b); });
  node.on("d", [this](std::string_view b) { onDeliver(b); });
  node.on("r", [this](std::string_view b) { onRoster(b); });
  node.on("k", [this](std::string_view b) { onSeats(b); });
  node.on("kq", [this](std::string_view b) {
    if (b != node_->id()) announceSeats();
  });
  node.onResync([this] { resync(); });
  node.onNodeGone([this](const std::string& n) { onNodeGone(n); });
  node.watchPeers([this] { return peerNodes(); });
}

// ---- a connection of this node in a room of another node

bool RoomService::forward(WsSession& s, const std::string& op, const Json& msg) {
  namespace o = rt::op;
  if (s.remoteOwner.empty()) {
    if (!s.joinPending) return false;
    // Later messages wait for the join's outcome, so they are handled in the order sent.
    if (s.parked.size() >= kParked) return fail(s, msg, err::kRateLimited, "too many messages during a join"), true;
    s.parked.push_back(msg);
    return true;
  }
  std::string head = node_->id() + " " + std::to_string(s.id()) + " ";
  if (op == o::kRaise) {
    std::int32_t code = 0;
    std::string content;
    if (checkRaise(s, msg, code, content)) node_->send(s.remoteOwner, "e", head + std::to_string(code) + " " + content);
  } else if (op == o::kSetProperties || op == o::kPlayers) {
    node_->send(s.remoteOwner, "o", head + proto::dump(msg));
  } else if (op == o::kLeave) {
    leaveRemote(s, false);
    s.send(reply(o::kLeft, msg));
  } else if (isJoin(op)) {
    fail(s, msg, err::kAlreadyInRoom, "leave the current room first");
  } else {
    return false;
  }
  return true;
}

void RoomService::leaveRemote(WsSession& s, bool disconnected) {
  node_->send(s.remoteOwner, "g", node_->id() + " " + std::to_string(s.id()) + (disconnected ? " 1" : " 0"));
  inRemote_.erase(s.id());
  s.remoteOwner.clear();
  s.remoteRoom.clear();
  s.remoteRoster.clear();
  s.actor = 0;
}

void RoomService::onDeliver(std::string_view body) {
  std::string_view from = word(body);
  auto sid = number(word(body));
  // Only from the room the connection sits in: a seat given back (it came
  // too late) sends nothing on.
  auto s = realtime_->find(sid);
  if (s && s->remoteOwner == from) s->send(std::make_shared<const std::string>(body));
}

void RoomService::onRoster(std::string_view body) {
  auto sid = number(word(body));
  auto it = inRemote_.find(sid);
  if (it == inRemote_.end()) return;
  auto s = it->second.lock();
  if (!s) return;
  auto players = Json::parse(body, nullptr, false);
  if (!players.is_array()) return;
  s->remoteRoster.clear();
  std::string why;
  for (const auto& p : players)
    if (auto parsed = rt::Player::parse(p, why)) s->remoteRoster.push_back(*parsed);
}

// ---- joining: random, by name, creating

void RoomService::clusterJoinRandom(WsSession& s, const Json& msg, std::string lobby, int maxPlayers,
                                    std::optional<Json> expected) {
  auto local = [this](WsSession& s, const Json& msg, const std::string& lobby, int maxPlayers,
                      const std::optional<Json>& expected) {
    Room* best = findRandom(lobby, maxPlayers, expected ? &*expected : nullptr);
    if (!best) return fail(s, msg, err::kNoMatch, "no open room matches");
    enter(s, *best, msg);
  };
  // Without Redis a node still matches the players it holds.
  if (!node_->up()) return local(s, msg, lobby, maxPlayers, expected);
  auto p = std::make_unique<PendingJoin>(realtime_->io());
  p->session = s.shared_from_this();
  p->msg = msg;
  p->random = true;
  p->lobby = lobby;
  p->maxPlayers = maxPlayers;
  p->expected = expected;
  std::uint64_t sid = s.id();
  pending_[sid] = std::move(p);
  s.joinPending = true;
  scanOpenRooms(sid, 0);
}

// One page of the lobby's open rooms, oldest first; the next page when none
// on this one matches (rooms of other stakes can fill many pages).
void RoomService::scanOpenRooms(std::uint64_t sid, int page) {
  long first = static_cast<long>(page) * kCandidates;
  node_->command({"ZRANGE", key::open(pending_.at(sid)->lobby), std::to_string(first), std::to_string(first + kCandidates - 1)},
                 [this, sid, page](Reply names) {
    auto it = pending_.find(sid);
    if (it == pending_.end()) return;
    if (!names.ok || names.elements.empty()) {
      auto s = it->second->session.lock();
      if (names.ok && page > 0) return tryCandidates(sid);  // the last page held nothing: no_match
      Json msg = it->second->msg;
      auto pj = std::move(it->second);
      pending_.erase(it);
      if (!s || s->closed()) return;
      settle(*s);
      if (!names.ok) {
        // Redis went away meanwhile: a node still matches the players it holds
        Room* best = findRandom(pj->lobby, pj->maxPlayers, pj->expected ? &*pj->expected : nullptr);
        if (best) return enter(*s, *best, msg);
      }
      return fail(*s, msg, err::kNoMatch, "no open room matches");
    }
    bool full = names.elements.size() == static_cast<std::size_t>(kCandidates);
    std::vector<std::string> args = {"MGET"};
    std::vector<std::string> order;
    for (auto& n : names.elements) {
      args.push_back(key::room(n.str));
      order.push_back(n.str);
    }
    node_->command(std::move(args), [this, sid, order, page, full](Reply entries) {
      auto it = pending_.find(sid);
      if (it == pending_.end()) return;
      auto& pj = *it->second;
      for (std::size_t i = 0; entries.ok && i < entries.elements.size() && i < order.size(); ++i) {
        if (entries.elements[i].nil) continue;
        auto e = Json::parse(entries.elements[i].str, nullptr, false);
        if (!entryMatches(e, pj.lobby, pj.maxPlayers, pj.expected)) continue;
        std::string owner = e.value("owner", std::string());
        if (owner.empty() || node_->gone(owner)) continue;
        pj.candidates.push_back({order[i], owner});
      }
      if (pj.candidates.empty() && full && entries.ok && page + 1 < kMaxPages) return scanOpenRooms(sid, page + 1);
      tryCandidates(sid);
    });
  });
}

void RoomService::clusterCreate(WsSession& s, const Json& msg, std::string name, rt::RoomOptions options, bool orJoin,
                                int attempt) {
  // A name the server makes is random enough to need no claim.
  if (name.empty()) return createHere(s, msg, randomName(), std::move(options));
  if (auto it = rooms_.find(name); it != rooms_.end() || !node_->up()) {
    // Here already, or Redis is away: the node decides alone, as a single server does.
    if (it == rooms_.end()) return createHere(s, msg, name, std::move(options));
    if (!orJoin) return fail(s, msg, err::kRoomExists, "a room with this name exists");
    Room& r = *it->second;
    if (!r.options.open) return fail(s, msg, err::kRoomNotFound, "the room is closed");
    if (static_cast<int>(r.members.size()) >= r.options.maxPlayers) return fail(s, msg, err::kRoomFull, "the room is full");
    return enter(s, r, msg);
  }
  // Claim the name for this node; the directory entry follows once the room is made.
  s.joinPending = true;
  Json claim{{"owner", node_->id()}, {"lobby", options.lobby}, {"open", false}, {"visible", false}};
  std::weak_ptr<WsSession> weak = s.shared_from_this();
  node_->command({"SET", key::room(name), proto::dump(claim), "NX"},
                 [this, weak, msg, name, options, orJoin, attempt](Reply r) mutable {
                   auto s = weak.lock();
                   bool claimed = r.ok && !r.nil;
                   if (!s || s->closed()) {
                     if (claimed) node_->command({"DEL", key::room(name)});
                     return;
                   }
                   settle(*s);
                   if (!r.ok || claimed) {
                     if (!r.ok) log::warn("room service: Redis did not take the room name {}; the room stays on this node", name);
                     if (rooms_.count(name)) return clusterCreate(*s, msg, name, std::move(options), orJoin, attempt);
                     return createHere(*s, msg, name, std::move(options));
                   }
                   if (!orJoin) return fail(*s, msg, err::kRoomExists, "a room with this name exists");
                   clusterJoinRoom(*s, msg, name, true, std::move(options), attempt);
                 });
}

void RoomService::clusterJoinRoom(WsSession& s, const Json& msg, const std::string& name, bool orJoin,
                                  rt::RoomOptions options, int attempt) {
  if (!node_->up()) {
    if (orJoin) return createHere(s, msg, name, std::move(options));
    return fail(s, msg, err::kRoomNotFound, "no such room");
  }
  auto p = std::make_unique<PendingJoin>(realtime_->io());
  p->session = s.shared_from_this();
  p->msg = msg;
  p->orJoin = orJoin;
  p->options = std::move(options);
  p->attempt = attempt;
  p->lastCode = err::kRoomNotFound;
  p->lastWhy = "no such room";
  std::uint64_t sid = s.id();
  pending_[sid] = std::move(p);
  s.joinPending = true;
  node_->command({"GET", key::room(name)}, [this, sid, name](Reply r) {
    auto it = pending_.find(sid);
    if (it == pending_.end()) return;
    auto& pj = *it->second;
    if (r.ok && !r.nil) {
      auto e = Json::parse(r.str, nullptr, false);
      std::string owner = e.is_object() ? e.value("owner", std::string()) : std::string();
      if (!owner.empty() && !node_->gone(owner)) pj.candidates.push_back({name, owner});
    }
    tryCandidates(sid);
  });
}

void RoomService::tryCandidates(std::uint64_t sid) {
  auto it = pending_.find(sid);
  if (it == pending_.end()) return;
  auto& pj = *it->second;
  auto s = pj.session.lock();
  if (!s || s->closed()) {
    pending_.erase(it);
    return;
  }
  while (pj.next < pj.candidates.size()) {
    Candidate c = pj.candidates[pj.next++];
    if (c.owner != node_->id()) return askOwner(sid, c);
    auto r = rooms_.find(c.room);
    if (r == rooms_.end()) continue;
    Room& room = *r->second;
    bool fits = pj.random ? matches(room, pj.lobby, pj.maxPlayers, pj.expected ? &*pj.expected : nullptr)
                          : room.options.open && static_cast<int>(room.members.size()) < room.options.maxPlayers;
    if (!fits) continue;
    Json msg = pj.msg;
    pending_.erase(it);
    settle(*s);
    return enter(*s, room, msg);
  }
  // Nothing left to try. A join-or-create whose room has gone makes it.
  if (pj.orJoin && pj.lastCode == err::kRoomNotFound && pj.attempt < 3) {
    Json msg = pj.msg;
    std::string name = msg.value("name", std::string());
    auto options = std::move(pj.options);
    int attempt = pj.attempt + 1;
    pending_.erase(it);
    settle(*s);
    return clusterCreate(*s, msg, name, std::move(options), true, attempt);
  }
  // A random join that found no seat says so as a single server does, whatever the last owner said.
  if (pj.random) return finishJoin(sid, false, err::kNoMatch, "no open room matches");
  finishJoin(sid, false, pj.lastCode, pj.lastWhy);
}

void RoomService::askOwner(std::uint64_t sid, const Candidate& c) {
  auto& pj = *pending_.at(sid);
  auto s = pj.session.lock();
  Json req{{"n", node_->id()}, {"s", sid}, {"u", s->user()}, {"mode", pj.random ? "random" : "name"},
           {"room", c.room}, {"lobby", pj.lobby}, {"max", pj.maxPlayers}};
  if (pj.expected) req["expected"] = *pj.expected;
  if (const Json* id = idOf(pj.msg)) req["id"] = *id;
  pj.asked = c.owner;
  node_->send(c.owner, "j", proto::dump(req));
  pj.timer.expires_after(kJoinWait);
  pj.timer.async_wait([this, sid, owner = c.owner](boost::system::error_code ec) {
    if (ec) return;
    auto it = pending_.find(sid);
    if (it == pending_.end() || it->second->asked != owner) return;
    log::warn("room service: node {} did not answer a join in time", owner);
    it->second->asked.clear();
    tryCandidates(sid);
  });
}

// (code and why are copies: the pending join they may come from goes here.)
void RoomService::finishJoin(std::uint64_t sid, bool ok, std::string code, std::string why) {
  auto it = pending_.find(sid);
  if (it == pending_.end()) return;
  auto s = it->second->session.lock();
  Json msg = std::move(it->second->msg);
  pending_.erase(it);
  if (!s || s->closed()) return;
  settle(*s);
  if (!ok) fail(*s, msg, code.c_str(), why);
}

void RoomService::onJoinResult(std::string_view body) {
  auto j = Json::parse(body, nullptr, false);
  if (!j.is_object()) return;
  std::uint64_t sid = j.value("s", std::uint64_t{0});
  bool ok = j.value("ok", false);
  std::string owner = j.value("o", std::string());
  auto it = pending_.find(sid);
  auto s = it == pending_.end() ? nullptr : it->second->session.lock();
  bool waited = it != pending_.end() && it->second->asked == owner;
  if (ok && (!waited || !s || s->closed())) {
    // The seat came too late, or its player went: give it back.
    node_->send(owner, "g", node_->id() + " " + std::to_string(sid) + " 1");
    if (it != pending_.end() && (!s || s->closed())) pending_.erase(it);
    return;
  }
  if (!waited) return;
  auto& pj = *it->second;
  pj.timer.cancel();
  pj.asked.clear();
  if (!ok) {
    pj.lastCode = j.value("err", std::string(err::kNoMatch));
    pj.lastWhy = j.value("why", std::string());
    return tryCandidates(sid);
  }
  pending_.erase(it);
  settle(*s);
  s->remoteOwner = owner;
  s->remoteRoom = j.value("room", std::string());
  s->actor = j.value("actor", 0);
  inRemote_[sid] = s;
  // "joined" follows from the room's node.
}

// ---- this node's rooms, with players of other nodes

void RoomService::onJoinRequest(std::string_view body) {
  auto j = Json::parse(body, nullptr, false);
  if (!j.is_object()) return;
  std::string from = j.value("n", std::string());
  std::uint64_t sid = j.value("s", std::uint64_t{0});
  std::string user = j.value("u", std::string()), name = j.value("room", std::string());
  if (from.empty() || user.empty()) return;
  Json answer{{"s", sid}, {"o", node_->id()}, {"room", name}};
  auto refuse = [&](const char* code, const char* why) {
    answer["ok"] = false;
    answer["err"] = code;
    answer["why"] = why;
    node_->send(from, "jr", proto::dump(answer));
  };
  auto it = rooms_.find(name);
  if (it == rooms_.end()) return refuse(err::kRoomNotFound, "no such room");
  Room& room = *it->second;
  if (j.value("mode", std::string()) == "random") {
    std::optional<Json> expected;
    if (auto e = j.find("expected"); e != j.end() && e->is_object()) expected = *e;
    if (!matches(room, j.value("lobby", std::string()), j.value("max", 0), expected ? &*expected : nullptr))
      return refuse(err::kNoMatch, "no open room matches");
  } else {
    if (!room.options.open) return refuse(err::kRoomNotFound, "the room is closed");
    if (static_cast<int>(room.members.size()) >= room.options.maxPlayers) return refuse(err::kRoomFull, "the room is full");
  }
  std::string key = from + "/" + std::to_string(sid);
  if (remotes_.count(key)) return refuse(err::kAlreadyInRoom, "leave the current room first");
  auto peer = std::make_unique<RemotePeer>(*node_, from, sid, user);
  RemotePeer& ref = *peer;
  remotes_[key] = std::move(peer);
  ++room.remotes;
  // The answer first, so the player's node knows where it sits before the room's messages come.
  answer["ok"] = true;
  answer["actor"] = room.nextActor;
  node_->send(from, "jr", proto::dump(answer));
  Json request = Json::object();
  if (auto id = j.find("id"); id != j.end()) request["id"] = *id;
  enter(ref, room, request);
}

void RoomService::onRemoteOp(std::string_view body) {
  std::string node(word(body));
  std::string sid(word(body));
  auto msg = proto::parseObject(body);
  if (!msg) return;
  auto it = remotes_.find(node + "/" + sid);
  std::string op = msg->value("op", std::string());
  if (it == remotes_.end() || !it->second->room) {
    // The room has gone meanwhile: the player hears so as a single server would say it.
    Json e = rt::message(rt::op::kError);
    e["error"] = err::kNotInRoom;
    e["message"] = "not in a room";
    e["request"] = op;
    if (const Json* id = idOf(*msg)) e["id"] = *id;
    node_->send(node, "d", node_->id() + " " + sid + " " + proto::dump(e));
    return;
  }
  if (op == rt::op::kSetProperties) setProperties(*it->second, *msg);
  else if (op == rt::op::kPlayers) players(*it->second, *msg);
}

void RoomService::onRemoteRaise(std::string_view body) {
  std::string node(word(body));
  std::string sid(word(body));
  std::int32_t code = static_cast<std::int32_t>(number(word(body)));
  auto it = remotes_.find(node + "/" + sid);
  if (it == remotes_.end() || !it->second->room) return;
  relay(*it->second, eventText(code, it->second->actor, std::string(body)));
}

void RoomService::onRemoteGone(std::string_view body) {
  std::string node(word(body));
  std::string sid(word(body));
  bool disconnected = word(body) == "1";
  auto it = remotes_.find(node + "/" + sid);
  if (it == remotes_.end()) return;
  auto peer = std::move(it->second);
  remotes_.erase(it);
  if (peer->room) {
    --peer->room->remotes;
    leave(*peer, disconnected);
  }
}

void RoomService::rosterChanged(const Room& r) {
  if (r.remotes == 0) return;
  std::string players = proto::dump(info(r, 0).toJson()["players"]);
  for (RoomPeer* m : r.members)
    if (auto* remote = dynamic_cast<RemotePeer*>(m)) node_->send(remote->node, "r", std::to_string(remote->sid) + " " + players);
}

// ---- the directory

std::string RoomService::roomJson(const Room& r, const std::string& owner) {
  Json shown = Json::object();
  for (const auto& k : r.options.lobbyProperties)
    if (r.options.properties.contains(k)) shown[k] = r.options.properties[k];
  return proto::dump(Json{{"owner", owner},
                          {"lobby", r.options.lobby},
                          {"visible", r.options.visible},
                          {"open", r.options.open},
                          {"max", r.options.maxPlayers},
                          {"players", r.members.size()},
                          {"props", r.options.properties},
                          {"shown", shown}});
}

void RoomService::publish(const Room& r) {
  const auto& o = r.options;
  std::string created = fmt::format("{:.0f}", r.created);
  node_->command({"SET", key::room(r.name), roomJson(r, node_->id())});
  node_->command({"ZADD", key::lobby(o.lobby), created, r.name});
  // Random joins read only the rooms that have a seat for them.
  if (o.visible && o.open && static_cast<int>(r.members.size()) < o.maxPlayers)
    node_->command({"ZADD", key::open(o.lobby), created, r.name});
  else
    node_->command({"ZREM", key::open(o.lobby), r.name});
  node_->command({"SADD", key::nodeRooms(node_->id()), r.name});
}

void RoomService::unpublish(const Room& r) {
  node_->command({"DEL", key::room(r.name)});
  node_->command({"ZREM", key::lobby(r.options.lobby), r.name});
  node_->command({"ZREM", key::open(r.options.lobby), r.name});
  node_->command({"SREM", key::nodeRooms(node_->id()), r.name});
}

void RoomService::clusterListRooms(WsSession& s, const Json& msg) {
  if (!node_->up()) return listLocal(s, msg);
  std::weak_ptr<WsSession> weak = s.shared_from_this();
  std::string lobby = s.lobby;
  node_->command({"ZRANGE", key::lobby(lobby), "0", "99"}, [this, weak, msg](Reply names) {
    auto s = weak.lock();
    if (!s || s->closed()) return;
    if (!names.ok) return listLocal(*s, msg);
    auto answer = [weak, msg](const std::vector<std::string>& order, const Reply& entries) {
      auto s = weak.lock();
      if (!s || s->closed()) return;
      Json rooms = Json::array();
      for (std::size_t i = 0; i < entries.elements.size() && i < order.size(); ++i) {
        auto e = Json::parse(entries.elements[i].str, nullptr, false);
        if (!e.is_object() || !e.value("visible", false) || !e.contains("shown")) continue;
        rooms.push_back(Json{{"name", order[i]},
                             {"players", e.value("players", 0)},
                             {"max_players", e.value("max", 0)},
                             {"open", e.value("open", false)},
                             {"properties", e["shown"]}});
      }
      Json r = reply(rt::op::kRoomList, msg);
      r["rooms"] = rooms;
      s->send(r);
    };
    if (names.elements.empty()) return answer({}, Reply{});
    std::vector<std::string> args = {"MGET"}, order;
    for (auto& n : names.elements) {
      args.push_back(key::room(n.str));
      order.push_back(n.str);
    }
    node_->command(std::move(args), [this, weak, msg, order, answer](Reply entries) {
      auto s = weak.lock();
      if (!s || s->closed()) return;
      if (!entries.ok) return listLocal(*s, msg);
      answer(order, entries);
    });
  });
}

// ---- Redis back, a node gone

// Redis is back (perhaps empty, perhaps after messages were lost): the
// directory hears of this node's rooms again and forgets the ones that went
// meanwhile, and the nodes compare who sits where (k, kq).
void RoomService::resync() {
  for (auto& [n, r] : rooms_) publish(*r);
  node_->command({"SMEMBERS", key::nodeRooms(node_->id())}, [this](Reply names) {
    for (auto& n : names.elements)
      if (!rooms_.count(n.str)) {
        node_->command({"DEL", key::room(n.str)});
        node_->command({"SREM", key::nodeRooms(node_->id()), n.str});
      }
  });
  announceSeats();
  node_->broadcast("kq", node_->id());
}

// Which of this node's connections sit in other nodes' rooms.
void RoomService::announceSeats() {
  std::string body = node_->id();
  for (auto& [sid, w] : inRemote_)
    if (auto s = w.lock()) body += " " + std::to_string(sid);
  node_->broadcast("k", body);
}

// A node's list of its seated connections: any of its players seated here
// and not on the list left while the message saying so was lost.
void RoomService::onSeats(std::string_view body) {
  std::string node(word(body));
  if (node == node_->id()) return;
  std::set<std::string> seated;
  while (!body.empty()) seated.insert(std::string(word(body)));
  std::vector<std::string> gone;
  for (auto& [k, p] : remotes_)
    if (p->node == node && !seated.count(std::to_string(p->sid))) gone.push_back(k);
  for (auto& k : gone) onRemoteGone(node + " " + k.substr(k.find('/') + 1) + " 1");
}

void RoomService::onNodeGone(const std::string& node) {
  // Its players leave this node's rooms as players whose connection went.
  std::vector<std::string> keys;
  for (auto& [k, p] : remotes_)
    if (p->node == node) keys.push_back(k);
  for (auto& k : keys) {
    auto peer = std::move(remotes_[k]);
    remotes_.erase(k);
    if (peer->room) {
      --peer->room->remotes;
      leave(*peer, true);
    }
  }
  // Its rooms are gone: this node's players in them see the others leave.
  std::vector<std::uint64_t> ours;
  for (auto& [sid, w] : inRemote_) {
    auto s = w.lock();
    if (s && s->remoteOwner == node) ours.push_back(sid);
  }
  for (auto sid : ours) {
    auto s = inRemote_[sid].lock();
    inRemote_.erase(sid);
    for (const auto& p : s->remoteRoster) {
      if (p.actor == s->actor) continue;
      Json left = rt::message(rt::op::kPlayerLeft);
      left["player"] = p.toJson();
      left["disconnected"] = true;
      s->send(left);
    }
    s->remoteOwner.clear();
    s->remoteRoom.clear();
    s->remoteRoster.clear();
    s->actor = 0;
  }
}

std::vector<std::string> RoomService::peerNodes() const {
  std::vector<std::string> nodes;
  for (auto& [k, p] : remotes_) nodes.push_back(p->node);
  for (auto& [sid, w] : inRemote_)
    if (auto s = w.lock()) nodes.push_back(s->remoteOwner);
  return nodes;
}

}  // namespace srv
