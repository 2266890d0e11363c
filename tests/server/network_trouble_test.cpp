// A match between two players whose every packet to and from the server
// crosses a troubled link: 150 ms +- 50 ms of delay each way and 2 % loss
// (vde2's wirefilter between a network namespace and this machine; see
// net_link.sh). The match's messages in the shape the game sends them: the
// shooter's aiming, power, strike and snapshots, the watcher's "replay done",
// the shooter's final positions and the turn. Midway the link is cut for
// five seconds (nftables), as a train goes through a tunnel. Both ends must
// agree on every event and the match must finish.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "fault_fixtures.h"
#include "players.h"
#include "protocol/realtime.h"
#include "server_process.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;
namespace rt = proto::rt;

// Codes of the match's event table: aim, power, strike, snapshot, final
// positions, replay done, turn.
enum Code { kSyncCueShot = 0, kSyncBallRunning = 4, kBallsAtRest = 5, kRotateCue = 6, kCuePull = 7, kShowCueLine = 9,
            kTurn = 11 };

std::vector<proto::Vec3> snapshot(std::mt19937& rng) {
  std::uniform_real_distribution<float> x(-3, 3), y(-1.5f, 0.1f);
  std::vector<proto::Vec3> balls(16);
  for (auto& b : balls) b = proto::Vec3{x(rng), y(rng), -0.24f};
  return balls;
}

TEST(NetworkTrouble, AMatchUnderDelayJitterAndLossCompletesWithBothEndsAgreeing) {
  if (usingPostgres()) GTEST_SKIP() << "runs once, in the sqlite.* half (the server's namespace has no route to the test PostgreSQL)";
  TroubledLink link(150, 50, 2);
  if (!link.unavailable().empty()) GTEST_SKIP() << link.unavailable();
  std::string addr = link.address();

  ProcessLimits where;
  where.netns = link.netns();
  where.host = addr;
  ServerProcess server({}, where, "sqlite:" + link.dir() + "/pool.db");
  RoomPlayer p1(server.port(), newGuest(addr, server.port()), addr), p2(server.port(), newGuest(addr, server.port()), addr);
  std::vector<RoomPlayer*> both{&p1, &p2};
  auto wait = [&](const std::function<bool()>& pred) { return waitForPlayers<RoomPlayer>(pred, both, 30s); };
  ASSERT_TRUE(wait([&] { return p1.client.connected() && p2.client.connected(); }));
  rt::RoomOptions options;
  options.properties = proto::Json{{"payout", 1000}, {"isAvailable", true}};
  p1.client.createRoom("", options);
  ASSERT_TRUE(wait([&] { return p1.client.inRoom(); }));
  p2.client.joinRoom(p1.client.room().name);
  ASSERT_TRUE(wait([&] { return p2.client.inRoom() && p1.client.otherPlayers().size() == 1; }));

  std::mt19937 rng(19);
  std::vector<std::pair<int, proto::Content>> sentBy[2];
  auto started = std::chrono::steady_clock::now();
  constexpr int kShots = 8;
  for (int shot = 0; shot < kShots; ++shot) {
    RoomPlayer& shooter = *both[shot % 2];
    RoomPlayer& watcher = *both[1 - shot % 2];
    auto& sent = sentBy[shot % 2];
    auto raise = [&](int code, proto::Content c) {
      ASSERT_TRUE(shooter.client.raiseEvent(code, c));
      sent.emplace_back(code, std::move(c));
    };
    std::size_t before = watcher.events.size(), extra = 0;
    if (shot == kShots / 2) {
      // The link goes dead while the shooter aims, then comes back.
      ASSERT_TRUE(link.cut());
      for (int i = 0; i < 5; ++i) raise(kRotateCue, proto::Rotation{0, 0, 1, 0});
      waitForPlayers<RoomPlayer>([] { return false; }, both, 5s);
      ASSERT_TRUE(link.mend());
      extra = 5;  // the watcher waits for these too
    }
    for (int i = 0; i < 20; ++i) raise(kRotateCue, proto::Rotation{0, 0, 0.05f * static_cast<float>(i), 1});
    for (int i = 1; i <= 10; ++i) raise(kCuePull, std::int32_t{i * 5});
    raise(kSyncCueShot, proto::Vec3{3.5f, -0.4f, 0});
    for (int i = 0; i < 6; ++i) raise(kSyncBallRunning, snapshot(rng));
    std::size_t strokes = sent.size();
    // The watcher has replayed the whole shot: it says so, and the shooter ends the shot.
    ASSERT_TRUE(wait([&] { return watcher.events.size() >= before + extra + 37; })) << "shot " << shot;
    ASSERT_TRUE(watcher.client.raiseEvent(kShowCueLine, std::monostate{}));
    sentBy[1 - shot % 2].emplace_back(kShowCueLine, std::monostate{});
    ASSERT_TRUE(wait([&] {
      return !shooter.events.empty() && shooter.events.back().code == kShowCueLine;
    })) << "shot " << shot;
    raise(kBallsAtRest, snapshot(rng));
    raise(kTurn, std::int32_t{shot + 1});
    ASSERT_TRUE(wait([&] { return watcher.events.size() >= before + extra + (sent.size() - strokes) + 37; }));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // Each end heard exactly what the other raised, in order: the same final positions, the same turn.
  for (int side = 0; side < 2; ++side) {
    auto& heard = both[1 - side]->events;
    ASSERT_EQ(heard.size(), sentBy[side].size()) << "side " << side;
    for (std::size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(heard[i].code, sentBy[side][i].first) << side << " " << i;
      EXPECT_EQ(heard[i].content, sentBy[side][i].second) << side << " " << i;
    }
  }
  EXPECT_TRUE(p1.client.connected() && p2.client.connected());
  EXPECT_FALSE(p1.saw("player_left:" + p2.guest.id + ":disconnected"));
  std::printf("network trouble: %d shots in %.1f s\n", kShots, seconds);
}

}  // namespace
