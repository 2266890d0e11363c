#include "chat_service.h"

#include <algorithm>

#include "protocol/limits.h"
#include "ws_replies.h"
#include "protocol/text.h"

namespace srv {

namespace rt = proto::rt;
namespace err = proto::rt::err;
namespace limits = proto::limits;
using proto::Json;

namespace {

// A list of names (channels or user ids), each 1..maxLen printable bytes.
bool names(proto::Fields& f, const char* key, std::size_t maxLen, std::size_t maxCount, std::vector<std::string>& out) {
  const Json* a = f.array(key);
  if (!a) return false;
  if (a->size() > maxCount) {
    f.fail(std::string("too many entries in \"") + key + "\"");
    return false;
  }
  for (const auto& e : *a) {
    if (!e.is_string() || e.get_ref<const std::string&>().empty() ||
        e.get_ref<const std::string&>().size() > maxLen || !proto::printableUtf8(e.get_ref<const std::string&>())) {
      f.fail(std::string("entries of \"") + key + "\" must be names of 1 to " + std::to_string(maxLen) + " bytes");
      return false;
    }
    out.push_back(e.get<std::string>());
  }
  return true;
}

}  // namespace

void ChatService::onAuthed(WsSession& s) {
  auto& v = online_[s.user()];
  v.push_back(&s);
  if (clustered() && v.size() == 1) arrive(s.user());
}

void ChatService::onClose(WsSession& s) {
  for (const auto& c : s.channels) {
    auto it = channels_.find(c);
    if (it == channels_.end()) continue;
    it->second.erase(&s);
    if (it->second.empty()) channels_.erase(it);
  }
  for (const auto& u : s.watching) {
    auto it = watchers_.find(u);
    if (it == watchers_.end()) continue;
    it->second.erase(&s);
    if (it->second.empty()) watchers_.erase(it);
  }
  auto it = online_.find(s.user());
  if (it == online_.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), &s), v.end());
  if (v.empty()) {
    online_.erase(it);
    bool wasShown = status_.erase(s.user()) > 0;
    if (clustered()) depart(s.user(), wasShown);
    else if (wasShown) announce(s.user(), rt::kStatusOffline);
  }
}

void ChatService::onMessage(WsSession& s, const std::string& op, const Json& msg) {
  namespace o = rt::op;
  if (op == o::kPrivate) sendPrivate(s, msg);
  else if (op == o::kSetStatus) setStatus(s, msg);
  else if (op == o::kSubscribe) subscribe(s, msg, true);
  else if (op == o::kUnsubscribe) subscribe(s, msg, false);
  else if (op == o::kPublish) publish(s, msg);
  else if (op == o::kAddFriends) watch(s, msg, true);
  else if (op == o::kRemoveFriends) watch(s, msg, false);
  else fail(s, msg, err::kUnknownOp, "the chat service has no operation \"" + op + "\"");
}

void ChatService::subscribe(WsSession& s, const Json& msg, bool on) {
  proto::Fields f(msg);
  std::vector<std::string> list;
  names(f, "channels", limits::kChannelName, limits::kChannelsPerClient, list);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  if (on) {
    std::size_t total = s.channels.size();
    for (const auto& c : list) total += s.channels.count(c) ? 0 : 1;
    if (total > limits::kChannelsPerClient) return fail(s, msg, err::kTooMany, "at most 16 channels per connection");
  }
  for (const auto& c : list) {
    if (on) {
      s.channels.insert(c);
      channels_[c].insert(&s);
    } else if (s.channels.erase(c)) {
      auto it = channels_.find(c);
      if (it != channels_.end() && (it->second.erase(&s), it->second.empty())) channels_.erase(it);
    }
  }
  Json r = reply(on ? rt::op::kSubscribed : rt::op::kUnsubscribed, msg);
  r["channels"] = list;
  s.send(r);
}

void ChatService::publish(WsSession& s, const Json& msg) {
  proto::Fields f(msg);
  std::string channel, text;
  f.str("channel", channel, 1, limits::kChannelName);
  f.text("message", text, limits::kChatMessage);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  if (!s.channels.count(channel)) return fail(s, msg, err::kNotSubscribed, "subscribe to the channel first");
  Json m = rt::message(rt::op::kChannelMessage);
  m["channel"] = channel;
  m["from"] = s.user();
  m["message"] = text;
  auto shared = std::make_shared<const std::string>(proto::dump(m));
  if (clustered()) spreadChannel(channel, shared);
  else publishLocal(channel, shared);
}

void ChatService::publishLocal(const std::string& channel, const Message& m) {
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  for (WsSession* p : it->second) p->send(m);
}

void ChatService::deliverLocal(const std::string& to, const Message& m) {
  auto it = online_.find(to);
  if (it == online_.end()) return;
  for (WsSession* p : it->second) p->send(m);
}

void ChatService::sendPrivate(WsSession& s, const Json& msg) {
  proto::Fields f(msg);
  std::string to, text;
  f.str("to", to, 1, limits::kPlayerId);
  f.text("message", text, limits::kChatMessage);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  Json m = rt::message(rt::op::kPrivateMessage);
  m["from"] = s.user();  // the sender is who the token says, never what the client claims
  m["to"] = to;
  m["message"] = text;
  auto shared = std::make_shared<const std::string>(proto::dump(m));
  auto it = online_.find(to);
  bool delivered = it != online_.end() && !it->second.empty();
  deliverLocal(to, shared);
  if (clustered()) return privateElsewhere(s, msg, to, shared, delivered);
  Json r = reply(rt::op::kPrivateSent, msg);
  r["to"] = to;
  r["delivered"] = delivered;
  s.send(r);
}

void ChatService::setStatus(WsSession& s, const Json& msg) {
  proto::Fields f(msg);
  std::int32_t status = 0;
  f.int32("status", status, 0, 255);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  status_[s.user()] = status;
  Json r = reply(rt::op::kStatusSet, msg);
  r["status"] = status;
  s.send(r);
  if (clustered()) spreadStatus(s.user(), status);
  else announce(s.user(), status);
}

void ChatService::watch(WsSession& s, const Json& msg, bool on) {
  proto::Fields f(msg);
  std::vector<std::string> users;
  names(f, "users", limits::kPlayerId, limits::kWatchList, users);
  if (!f.ok()) return fail(s, msg, err::kInvalidMessage, f.error());
  if (on) {
    std::size_t total = s.watching.size();
    for (const auto& u : users) total += s.watching.count(u) ? 0 : 1;
    if (total > limits::kWatchList) return fail(s, msg, err::kTooMany, "at most 256 watched users");
  }
  for (const auto& u : users) {
    if (on) {
      s.watching.insert(u);
      watchers_[u].insert(&s);
    } else if (s.watching.erase(u)) {
      auto it = watchers_.find(u);
      if (it != watchers_.end() && (it->second.erase(&s), it->second.empty())) watchers_.erase(it);
    }
  }
  Json r = reply(on ? rt::op::kFriendsAdded : rt::op::kFriendsRemoved, msg);
  r["users"] = users;
  s.send(r);
  if (!on) return;
  if (clustered()) return presenceElsewhere(s, users);
  // The watcher learns the current presence of each added user at once.
  for (const auto& u : users) {
    Json p = rt::message(rt::op::kPresence);
    p["user"] = u;
    p["status"] = statusOf(u);
    s.send(p);
  }
}

int ChatService::statusOf(const std::string& user) const {
  auto it = status_.find(user);
  return it == status_.end() ? rt::kStatusOffline : it->second;
}

void ChatService::announce(const std::string& user, int status) {
  auto it = watchers_.find(user);
  if (it == watchers_.end()) return;
  Json p = rt::message(rt::op::kPresence);
  p["user"] = user;
  p["status"] = status;
  auto shared = std::make_shared<const std::string>(proto::dump(p));
  for (WsSession* w : it->second) w->send(shared);
}

}  // namespace srv
