#pragma once
// This poolserver's place in a cluster of nodes that share Redis: its id,
// messages to one node or to all, the heartbeat by which the others know it
// lives, and the watch on theirs. What is shared lives under "pool:" keys
// (see docs/server.md, Cluster).

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cluster/redis_link.h"

namespace srv::cluster {

/// Redis key and channel names.
namespace key {
inline std::string node(const std::string& id) { return "pool:node:" + id; }          // heartbeat, expires
inline std::string inbox(const std::string& id) { return "pool:n:" + id; }            // a node's channel
inline constexpr const char* kNodes = "pool:nodes";                                   // set of node ids
inline constexpr const char* kAll = "pool:all";                                       // every node's channel
inline std::string room(const std::string& name) { return "pool:room:" + name; }      // room directory entry
inline std::string lobby(const std::string& name) { return "pool:lobby:" + name; }    // rooms by age
inline std::string open(const std::string& name) { return "pool:open:" + name; }      // rooms with a free seat, by age
inline std::string nodeRooms(const std::string& id) { return "pool:noderooms:" + id; }
inline std::string where(const std::string& user) { return "pool:where:" + user; }    // nodes a user chats on
inline std::string nodeUsers(const std::string& id) { return "pool:nodeusers:" + id; }
inline std::string status(const std::string& user) { return "pool:status:" + user; }
inline constexpr const char* kRoomSeq = "pool:roomseq";
}  // namespace key

class Node {
 public:
  using Handler = std::function<void(std::string_view body)>;
  Node(boost::asio::io_context& io, const RedisAddress& address);
  ~Node();

  const std::string& id() const { return id_; }
  void start();
  /// Sends what is queued, then stops.
  void stop();
  /// Says the node is going (a drain): its heartbeat ends and its shared state is forgotten.
  void leave();

  /// Messages are "<kind> <body>"; a handler gets the body of its kind.
  void on(const std::string& kind, Handler h) { handlers_[kind] = std::move(h); }
  void send(const std::string& node, const std::string& kind, std::string_view body);
  void broadcast(const std::string& kind, std::string_view body);
  void command(std::vector<std::string> args, RedisLink::Done done = {}) { link_.command(std::move(args), std::move(done)); }

  /// The node hears the cluster (its subscription at Redis is up).
  bool up() const { return link_.up(); }
  std::size_t backlog() const { return link_.backlog(); }
  /// A node this one has seen stop: its heartbeat ran out.
  bool gone(const std::string& node) const { return gone_.count(node) > 0; }

  /// Runs each time the node is subscribed again after Redis was away (and
  /// the first time), to publish what this node holds of the shared state.
  void onResync(std::function<void()> f) { resync_.push_back(std::move(f)); }
  /// Runs `f` on the network thread after `d` (unless the node stops first).
  void after(std::chrono::milliseconds d, std::function<void()> f);
  /// Runs once for each node that stopped.
  void onNodeGone(std::function<void(const std::string&)> f) { nodeGone_.push_back(std::move(f)); }
  /// Nodes this one depends on beyond the registered ones (their heartbeats
  /// are checked too, so a node lost while Redis was away is noticed).
  void watchPeers(std::function<std::vector<std::string>()> f) { peers_.push_back(std::move(f)); }

  /// Scripts run in Redis (see node.cpp).
  static const char* reapScript();
  static const char* chatLeaveScript();

 private:
  void dispatch(std::string_view payload);
  void tick();
  void checkPeers();
  void declareGone(const std::string& node);

  boost::asio::io_context& io_;
  std::string id_;
  RedisLink link_;
  boost::asio::steady_timer timer_;
  bool running_ = false;
  std::chrono::steady_clock::time_point upSince_{};
  bool isUp_ = false;
  std::unordered_map<std::string, Handler> handlers_;
  std::vector<std::function<void()>> resync_;
  std::vector<std::function<void(const std::string&)>> nodeGone_;
  std::vector<std::function<std::vector<std::string>()>> peers_;
  std::set<std::string> gone_;
};

}  // namespace srv::cluster
