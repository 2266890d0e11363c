// The chat service's cluster half. Redis knows on which nodes each user has
// chat connections (pool:where:USER, and per node pool:nodeusers:NODE) and
// each user's status (pool:status:USER, present only once set). Presence
// changes and channel messages go to every node (pool:all), each of which
// hands them to its own watchers and subscribers; a private message goes to
// the nodes that hold its addressee.
//
// Messages between nodes ("kind body"):
//   presence STATUS USER  a user's status changed (0: its last connection went)
//   chan {c, m}           a channel message (m: the text for subscribers)
//   pm {to, m}            a private message for a user connected here

#include <charconv>

#include "chat_service.h"
#include "cluster/node.h"
#include "protocol/realtime.h"
#include "ws_replies.h"

namespace srv {

namespace rt = proto::rt;
namespace key = cluster::key;
using cluster::Reply;
using proto::Json;

void ChatService::attach(cluster::Node& node) {
  node_ = &node;
  node.on("presence", [this](std::string_view body) {
    auto space = body.find(' ');
    if (space == std::string_view::npos) return;
    int status = 0;
    std::from_chars(body.data(), body.data() + space, status);
    announce(std::string(body.substr(space + 1)), status);
  });
  node.on("chan", [this](std::string_view body) {
    auto j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j["c"].is_string() || !j["m"].is_string()) return;
    publishLocal(j["c"].get<std::string>(), std::make_shared<const std::string>(j["m"].get<std::string>()));
  });
  node.on("pm", [this](std::string_view body) {
    auto j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j["to"].is_string() || !j["m"].is_string()) return;
    deliverLocal(j["to"].get<std::string>(), std::make_shared<const std::string>(j["m"].get<std::string>()));
  });
  node.onResync([this] { resync(); });
}

void ChatService::arrive(const std::string& user) {
  node_->command({"SADD", key::where(user), node_->id()});
  node_->command({"SADD", key::nodeUsers(node_->id()), user});
}

void ChatService::depart(const std::string& user, bool wasShown) {
  // Redis says "offline" to every node's watchers when this was the user's last node.
  if (node_->up()) node_->command({"EVAL", cluster::Node::chatLeaveScript(), "0", node_->id(), user});
  else if (wasShown) announce(user, rt::kStatusOffline);
}

void ChatService::spreadStatus(const std::string& user, int status) {
  if (!node_->up()) return announce(user, status);
  node_->command({"SET", key::status(user), std::to_string(status)});
  node_->broadcast("presence", std::to_string(status) + " " + user);
}

void ChatService::spreadChannel(const std::string& channel, const Message& m) {
  if (!node_->up()) return publishLocal(channel, m);
  node_->broadcast("chan", proto::dump(Json{{"c", channel}, {"m", *m}}));
}

void ChatService::privateElsewhere(WsSession& s, const Json& msg, const std::string& to, Message m, bool delivered) {
  std::weak_ptr<WsSession> weak = s.shared_from_this();
  auto answer = [weak, msg, to](bool delivered) {
    auto s = weak.lock();
    if (!s || s->closed()) return;
    Json r = reply(rt::op::kPrivateSent, msg);
    r["to"] = to;
    r["delivered"] = delivered;
    s->send(r);
  };
  if (!node_->up()) return answer(delivered);
  node_->command({"SMEMBERS", key::where(to)}, [this, answer, to, m, delivered](Reply nodes) {
    bool elsewhere = false;
    std::string body;
    for (auto& n : nodes.elements) {
      if (n.str == node_->id() || node_->gone(n.str)) continue;
      if (body.empty()) body = proto::dump(Json{{"to", to}, {"m", *m}});
      node_->send(n.str, "pm", body);
      elsewhere = true;
    }
    answer(delivered || elsewhere);
  });
}

void ChatService::presenceElsewhere(WsSession& s, const std::vector<std::string>& users) {
  if (users.empty()) return;
  auto local = [this](WsSession& s, const std::vector<std::string>& users) {
    for (const auto& u : users) {
      Json p = rt::message(rt::op::kPresence);
      p["user"] = u;
      p["status"] = statusOf(u);
      s.send(p);
    }
  };
  if (!node_->up()) return local(s, users);
  std::vector<std::string> args = {"MGET"};
  for (const auto& u : users) args.push_back(key::status(u));
  std::weak_ptr<WsSession> weak = s.shared_from_this();
  node_->command(std::move(args), [weak, users, local](Reply statuses) {
    auto s = weak.lock();
    if (!s || s->closed()) return;
    if (!statuses.ok || statuses.elements.size() != users.size()) return local(*s, users);
    for (std::size_t i = 0; i < users.size(); ++i) {
      int status = rt::kStatusOffline;
      const auto& e = statuses.elements[i];
      if (!e.nil) std::from_chars(e.str.data(), e.str.data() + e.str.size(), status);
      Json p = rt::message(rt::op::kPresence);
      p["user"] = users[i];
      p["status"] = status;
      s->send(p);
    }
  });
}

// Redis is back (perhaps empty, perhaps after messages were lost): say
// again who chats here and how they are, and let go of those who left meanwhile.
void ChatService::resync() {
  for (const auto& [user, conns] : online_) {
    arrive(user);
    if (auto it = status_.find(user); it != status_.end())
      node_->command({"SET", key::status(user), std::to_string(it->second), "NX"});
  }
  node_->command({"SMEMBERS", key::nodeUsers(node_->id())}, [this](Reply users) {
    for (auto& u : users.elements)
      if (!online_.count(u.str)) node_->command({"EVAL", cluster::Node::chatLeaveScript(), "0", node_->id(), u.str});
  });
  // Presence changes may have been lost meanwhile: once every node has had
  // time to say its users again, the watchers here hear each status anew.
  node_->after(std::chrono::seconds(3), [this] { refreshWatchers(); });
}

void ChatService::refreshWatchers() {
  if (watchers_.empty() || !node_->up()) return;
  std::vector<std::string> users, args = {"MGET"};
  for (const auto& [u, ws] : watchers_) {
    users.push_back(u);
    args.push_back(key::status(u));
  }
  node_->command(std::move(args), [this, users](Reply statuses) {
    if (!statuses.ok || statuses.elements.size() != users.size()) return;
    for (std::size_t i = 0; i < users.size(); ++i) {
      int status = rt::kStatusOffline;
      const auto& e = statuses.elements[i];
      if (!e.nil) std::from_chars(e.str.data(), e.str.data() + e.str.size(), status);
      announce(users[i], status);
    }
  });
}

}  // namespace srv
