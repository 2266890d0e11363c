#pragma once
// The chat service: public channels, private messages to a user id, each
// user's own status, and presence updates to the users watching it (0 when
// its last chat connection goes).

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/realtime.h"
#include "ws_session.h"

namespace srv {

namespace cluster {
class Node;
}

class ChatService final : public WsHandler {
 public:
  const char* name() const override { return "chat service"; }
  void onMessage(WsSession& s, const std::string& op, const proto::Json& msg) override;
  void onAuthed(WsSession& s) override;
  void onClose(WsSession& s) override;

  /// Joins the cluster: private messages, presence and channels reach the
  /// users of every node (chat_cluster.cpp).
  void attach(cluster::Node& node);

 private:
  void subscribe(WsSession& s, const proto::Json& msg, bool on);
  void publish(WsSession& s, const proto::Json& msg);
  void sendPrivate(WsSession& s, const proto::Json& msg);
  void setStatus(WsSession& s, const proto::Json& msg);
  void watch(WsSession& s, const proto::Json& msg, bool on);
  void announce(const std::string& user, int status);
  int statusOf(const std::string& user) const;
  void deliverLocal(const std::string& to, const Message& m);
  void publishLocal(const std::string& channel, const Message& m);

  // The cluster's half.
  bool clustered() const { return node_ != nullptr; }
  void arrive(const std::string& user);
  void depart(const std::string& user, bool wasShown);
  void spreadStatus(const std::string& user, int status);
  void spreadChannel(const std::string& channel, const Message& m);
  void privateElsewhere(WsSession& s, const proto::Json& msg, const std::string& to, Message m, bool delivered);
  void presenceElsewhere(WsSession& s, const std::vector<std::string>& users);
  void resync();
  void refreshWatchers();

  cluster::Node* node_ = nullptr;

  std::unordered_map<std::string, std::vector<WsSession*>> online_;
  std::unordered_map<std::string, int> status_;
  std::unordered_map<std::string, std::unordered_set<WsSession*>> watchers_;
  std::unordered_map<std::string, std::unordered_set<WsSession*>> channels_;
};

}  // namespace srv
