#include "cluster/node.h"

#include <sodium.h>

#include "log.h"

namespace srv::cluster {

namespace {

// A node's heartbeat lasts this long; it is renewed every second.
constexpr int kHeartbeatMs = 3000;
constexpr auto kTick = std::chrono::seconds(1);
// After (re)subscribing, the node waits this long before it takes a missing
// heartbeat for a lost node: the others need a moment to renew theirs after
// Redis itself was away.
constexpr auto kSettle = std::chrono::milliseconds(kHeartbeatMs + 1500);

std::string newNodeId() {
  unsigned char b[6];
  randombytes_buf(b, sizeof b);
  char hex[13];
  sodium_bin2hex(hex, sizeof hex, b, sizeof b);
  return hex;
}

}  // namespace

// Forgets a lost node in the shared state, once (the first node to run it
// for that id does the work): its chat users leave (watchers get presence 0
// when it was their last node) and its rooms leave the directory.
const char* Node::reapScript() {
  return R"(
local d = ARGV[1]
if redis.call('SREM', 'pool:nodes', d) == 0 and redis.call('EXISTS', 'pool:nodeusers:' .. d) == 0
   and redis.call('EXISTS', 'pool:noderooms:' .. d) == 0 then return 0 end
for _, u in ipairs(redis.call('SMEMBERS', 'pool:nodeusers:' .. d)) do
  redis.call('SREM', 'pool:where:' .. u, d)
  if redis.call('SCARD', 'pool:where:' .. u) == 0 and redis.call('DEL', 'pool:status:' .. u) == 1 then
    redis.call('PUBLISH', 'pool:all', 'presence 0 ' .. u)
  end
end
redis.call('DEL', 'pool:nodeusers:' .. d)
for _, r in ipairs(redis.call('SMEMBERS', 'pool:noderooms:' .. d)) do
  local v = redis.call('GET', 'pool:room:' .. r)
  if v then
    local e = cjson.decode(v)
    if e.owner == d then
      redis.call('DEL', 'pool:room:' .. r)
      redis.call('ZREM', 'pool:lobby:' .. e.lobby, r)
      redis.call('ZREM', 'pool:open:' .. e.lobby, r)
    end
  end
end
redis.call('DEL', 'pool:noderooms:' .. d)
return 1
)";
}

// A user's last chat connection on node ARGV[1] went: the user leaves the
// node, and when no node has it any more, its watchers hear it went offline.
const char* Node::chatLeaveScript() {
  return R"(
local n, u = ARGV[1], ARGV[2]
redis.call('SREM', 'pool:where:' .. u, n)
redis.call('SREM', 'pool:nodeusers:' .. n, u)
if redis.call('SCARD', 'pool:where:' .. u) == 0 and redis.call('DEL', 'pool:status:' .. u) == 1 then
  redis.call('PUBLISH', 'pool:all', 'presence 0 ' .. u)
end
return 1
)";
}

Node::Node(boost::asio::io_context& io, const RedisAddress& address)
    : io_(io),
      id_(newNodeId()),
      link_(
          io, address, {key::inbox(id_), key::kAll},
          [this](std::string, std::string payload) { dispatch(payload); },
          [this] {
            isUp_ = true;
            upSince_ = std::chrono::steady_clock::now();
            command({"SET", key::node(id_), "1", "PX", std::to_string(kHeartbeatMs)});
            command({"SADD", key::kNodes, id_});
            for (auto& f : resync_) f();
          },
          [this] { isUp_ = false; }),
      timer_(io) {}

Node::~Node() { stop(); }

void Node::start() {
  log::info("cluster: node {} joins", id_);
  running_ = true;
  link_.start();
  tick();
}

void Node::stop() {
  running_ = false;
  timer_.cancel();
  link_.stop();
}

void Node::after(std::chrono::milliseconds d, std::function<void()> f) {
  auto t = std::make_shared<boost::asio::steady_timer>(io_, d);
  t->async_wait([this, t, f = std::move(f)](boost::system::error_code ec) {
    if (!ec && running_) f();
  });
}

void Node::leave() {
  running_ = false;
  timer_.cancel();
  command({"DEL", key::node(id_)});
  command({"EVAL", reapScript(), "0", id_});
}

void Node::send(const std::string& node, const std::string& kind, std::string_view body) {
  std::string payload;
  payload.reserve(kind.size() + 1 + body.size());
  payload.append(kind).append(1, ' ').append(body);
  command({"PUBLISH", key::inbox(node), std::move(payload)});
}

void Node::broadcast(const std::string& kind, std::string_view body) {
  std::string payload;
  payload.reserve(kind.size() + 1 + body.size());
  payload.append(kind).append(1, ' ').append(body);
  command({"PUBLISH", key::kAll, std::move(payload)});
}

void Node::dispatch(std::string_view payload) {
  auto space = payload.find(' ');
  std::string kind(payload.substr(0, space));
  auto it = handlers_.find(kind);
  if (it == handlers_.end()) return;
  it->second(space == std::string_view::npos ? std::string_view{} : payload.substr(space + 1));
}

void Node::tick() {
  if (!running_) return;
  command({"SET", key::node(id_), "1", "PX", std::to_string(kHeartbeatMs)});
  checkPeers();
  timer_.expires_after(kTick);
  timer_.async_wait([this](boost::system::error_code ec) {
    if (!ec) tick();
  });
}

// Every second: which of the registered nodes, and of the nodes this one
// depends on, have let their heartbeat run out?
void Node::checkPeers() {
  if (!isUp_ || std::chrono::steady_clock::now() - upSince_ < kSettle) return;
  command({"SMEMBERS", key::kNodes}, [this](Reply r) {
    if (!r.ok || !running_) return;
    std::set<std::string> ids;
    for (auto& e : r.elements) ids.insert(e.str);
    for (auto& f : peers_)
      for (auto& p : f()) ids.insert(p);
    ids.erase(id_);
    if (ids.empty()) return;
    std::vector<std::string> args = {"MGET"};
    std::vector<std::string> order(ids.begin(), ids.end());
    for (auto& n : order) args.push_back(key::node(n));
    command(std::move(args), [this, order](Reply beats) {
      if (!beats.ok || !running_ || beats.elements.size() != order.size()) return;
      if (!isUp_ || std::chrono::steady_clock::now() - upSince_ < kSettle) return;
      for (std::size_t i = 0; i < order.size(); ++i)
        if (beats.elements[i].nil) declareGone(order[i]);
    });
  });
}

void Node::declareGone(const std::string& node) {
  if (gone_.insert(node).second) {
    log::warn("cluster: node {} has stopped (no heartbeat); its players leave their rooms", node);
    for (auto& f : nodeGone_) f(node);
  }
  // Idempotent: whichever node runs it first forgets the lost node's state.
  command({"EVAL", reapScript(), "0", node});
}

}  // namespace srv::cluster
