#pragma once
// A second player of a test's own: a real guest account with a name, and a
// bare room client that joins, makes rooms, raises events and keeps every
// event the game sends it.

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "netclient/room_client.h"
#include "online/name_event_raise.h"
#include "protocol/backend.h"
#include "server_process.h"

namespace testing_support {

struct Peer {
  Guest guest;
  std::unique_ptr<net::RoomClient> room;
  std::vector<std::pair<int, proto::Content>> events;
  int joined = 0;
  int randomFailed = 0;
  int othersJoined = 0;
  int othersLeft = 0;

  Peer(std::uint16_t port, const std::string& name) : guest(newGuest(port)) {
    auto written = post(port, proto::backend::path::kDataUpdate,
                        proto::Json{{"data", {{"LoggedType", "Guest"}, {"PlayerName", name}}}, {"permission", "Public"}},
                        guest.session);
    EXPECT_EQ(written.status, 200) << written.raw;
    net::RoomListener l;
    l.onJoinedRoom = [this](const proto::rt::RoomInfo&) { ++joined; };
    l.onJoinRandomFailed = [this](const net::Error&) { ++randomFailed; };
    l.onPlayerJoined = [this](const proto::rt::Player&) { ++othersJoined; };
    l.onPlayerLeft = [this](const proto::rt::Player&, bool) { ++othersLeft; };
    l.onEvent = [this](int code, const proto::Content& c, int) { events.emplace_back(code, c); };
    room = std::make_unique<net::RoomClient>(std::move(l));
    room->connect("127.0.0.1", port, guest.id, guest.token);
  }
  bool got(NameEventRaise code) const {
    return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.first == static_cast<int>(code); });
  }
  std::size_t count(NameEventRaise code) const {
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.first == static_cast<int>(code); }));
  }
  /// The content of the latest event of the code (the test asserts there is one).
  const proto::Content& last(NameEventRaise code) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->first == static_cast<int>(code)) return it->second;
    static const proto::Content none;
    ADD_FAILURE() << "no event " << static_cast<int>(code);
    return none;
  }
  bool raise(NameEventRaise code, const proto::Content& content) { return room->raiseEvent(static_cast<int>(code), content); }
  void joinRandom(int payout) { room->joinRandomRoom(proto::Json{{"payout", payout}, {"isAvailable", true}}, 2); }
};

}  // namespace testing_support
