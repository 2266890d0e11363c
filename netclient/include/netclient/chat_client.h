#pragma once
// Client of the chat service; callbacks run inside poll().

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netclient/backend_client.h"
#include "netclient/io_thread.h"

namespace net {

struct ChatListener {
  std::function<void()> onConnected;
  std::function<void(const std::string& reason)> onDisconnected;
  std::function<void(const std::vector<std::string>& channels)> onSubscribed;
  std::function<void(const std::string& channel, const std::string& sender, const std::string& message)>
      onChannelMessage;
  std::function<void(const std::string& sender, const std::string& message)> onPrivateMessage;
  std::function<void(const std::string& user, int status)> onStatusUpdate;
  std::function<void(const Error&)> onError;
};

class ChatClient {
 public:
  explicit ChatClient(ChatListener listener, std::shared_ptr<IoThread> io = nullptr);
  ~ChatClient();

  void connect(const std::string& host, std::uint16_t port, const std::string& username, const std::string& token,
               const std::string& appVersion = "1.0");
  void disconnect();
  void subscribe(const std::vector<std::string>& channels);
  void publish(const std::string& channel, const std::string& message);
  void sendPrivateMessage(const std::string& userId, const std::string& message);
  void setOnlineStatus(int status);
  void addFriends(const std::vector<std::string>& users);
  void removeFriends(const std::vector<std::string>& users);

  bool connected() const;
  std::size_t poll();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
