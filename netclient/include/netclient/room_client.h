#pragma once
// Client of the room service. Commands may be called from the game thread at
// any time; the listener's callbacks and the state below change only inside
// poll(), on the thread that calls it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netclient/backend_client.h"
#include "netclient/io_thread.h"
#include "protocol/content.h"
#include "protocol/realtime.h"

namespace net {

struct RoomListener {
  std::function<void()> onConnected;                       // signed in
  std::function<void(const std::string& reason)> onDisconnected;
  std::function<void(const std::string& lobby)> onJoinedLobby;
  std::function<void(const std::string& name)> onCreatedRoom;
  std::function<void(const proto::rt::RoomInfo&)> onJoinedRoom;
  std::function<void(const Error&)> onJoinRandomFailed;
  std::function<void(const Error&)> onJoinRoomFailed;     // create, join, join-or-create
  std::function<void()> onLeftRoom;
  std::function<void(const proto::rt::Player&)> onPlayerJoined;
  std::function<void(const proto::rt::Player&, bool disconnected)> onPlayerLeft;
  std::function<void(const proto::Json& changed, int sender)> onPropertiesChanged;
  std::function<void(int code, const proto::Content& content, int sender)> onEvent;
  std::function<void(const proto::Json& rooms)> onRoomList;
  std::function<void(const Error&)> onError;               // everything else the server refused
};

class RoomClient {
 public:
  /// With no io thread given, the client makes its own.
  explicit RoomClient(RoomListener listener, std::shared_ptr<IoThread> io = nullptr);
  ~RoomClient();

  /// Connects and authenticates with the backend's service token.
  void connect(const std::string& host, std::uint16_t port, const std::string& username, const std::string& token,
               const std::string& appVersion = "1.0");
  void disconnect();

  void setBackgroundTimeout(double seconds);  // 0 = never
  void setBackground(bool inBackground);
  void joinLobby(const std::string& lobby = "");
  void listRooms();
  void joinRandomRoom(const proto::Json& expectedProperties, int maxPlayers);
  void createRoom(const std::string& name, const proto::rt::RoomOptions& options);
  void joinOrCreateRoom(const std::string& name, const proto::rt::RoomOptions& options);
  void joinRoom(const std::string& name);
  void setRoomProperties(const proto::Json& properties);
  void leaveRoom();
  /// Raises an event to the other players. Outside a room nothing is sent
  /// and the call answers false.
  bool raiseEvent(int code, const proto::Content& content, bool reliable = true);
  /// Waits until everything sent so far has been written to the socket (used
  /// just before the app is suspended). False when that took longer than
  /// the time-out or there is no connection.
  bool flush(int timeoutMs = 200);

  bool connected() const;
  bool inRoom() const;
  const proto::rt::RoomInfo& room() const;
  std::vector<proto::rt::Player> otherPlayers() const;
  /// The reason of the last disconnection ("closed" when none was given).
  const std::string& lastDisconnectReason() const;

  std::size_t poll();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
