#pragma once
// The game's connections to its server: the backend, the room service and
// the chat service, all on one network thread. One set per process, made
// when the server's address is known; without an address the game has no
// network and plays offline. Every callback runs on the main thread inside
// poll(), which the engine calls once a frame (OnlineModule).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/notification.h"
#include "netclient/backend_client.h"
#include "netclient/chat_client.h"
#include "netclient/room_client.h"
#include "online/name_event_raise.h"
#include "runtime/engine.h"

/// Where the server is: `[http://]HOST[:PORT]` (the port defaults to 7480).
struct ServerAddress {
  static constexpr std::uint16_t kDefaultPort = 7480;
  std::string host;
  std::uint16_t port = kDefaultPort;

  /// "http://HOST:PORT".
  std::string url() const;
  /// Reads an address; nothing (and the reason in why) for anything else.
  static std::optional<ServerAddress> Parse(std::string_view text, std::string* why = nullptr);
};

class OnlineServices {
 public:
  static OnlineServices& Instance();
  /// Closes every connection and forgets the address (tests; the end of the game).
  static void Reset();

  /// Makes the clients for the server; nothing leaves the game offline.
  void Configure(std::optional<ServerAddress> address);
  const std::optional<ServerAddress>& address() const { return address_; }
  bool configured() const { return address_.has_value(); }

  /// Null while there is no server.
  net::BackendClient* backend() { return backend_.get(); }
  net::RoomClient* room() { return room_.get(); }
  /// The chat client of the last NewChatClient, or null.
  net::ChatClient* chat() { return chat_.get(); }
  /// Replaces the chat client with a fresh one that reports to the listener.
  net::ChatClient* NewChatClient(net::ChatListener listener);
  /// Closes the chat connection; its listener hears nothing more.
  void CloseChat();

  /// Runs the callbacks of everything that arrived; once a frame.
  void poll();

  /// False once the server could not be reached, until it answers again.
  bool serverReachable() const { return reachable_; }
  void setServerReachable(bool reachable) { reachable_ = reachable; }

  // The room service's notifications, for whoever listens.
  Notification<> OnRoomConnected;
  Notification<const std::string&> OnRoomDisconnected;
  Notification<int, const proto::Content&, int> OnRoomEvent;
  Notification<const std::string&> OnCreatedRoom;
  Notification<const proto::rt::RoomInfo&> OnJoinedRoom;
  Notification<const net::Error&> OnJoinRandomFailed;
  Notification<const net::Error&> OnJoinRoomFailed;
  Notification<> OnLeftRoom;
  Notification<const proto::rt::Player&> OnPlayerJoined;
  Notification<const proto::rt::Player&, bool> OnPlayerLeft;
  Notification<const proto::Json&, int> OnPropertiesChanged;
  Notification<const proto::Json&> OnRoomList;
  Notification<const net::Error&> OnRoomError;

 private:
  OnlineServices() = default;
  net::RoomListener roomListener();

  std::optional<ServerAddress> address_;
  std::shared_ptr<net::IoThread> io_;
  std::unique_ptr<net::BackendClient> backend_;
  std::unique_ptr<net::RoomClient> room_;
  std::unique_ptr<net::ChatClient> chat_;
  std::vector<std::unique_ptr<net::ChatClient>> retiredChats_;
  bool reachable_ = true;
};

/// Raises a room event the one way every sender does: reliable, to the other
/// player of the room, not cached. Outside a room nothing is sent (false).
bool RaiseRoomEvent(NameEventRaise code, const proto::Content& content);

/// Services the connections once a frame, before the frame's updates.
class OnlineModule final : public rt::EngineModule {
 public:
  void beginFrame() override { OnlineServices::Instance().poll(); }
};
