/*
 * Runs a real server process, ends it abruptly with SIGKILL or in order with SIGTERM, then
 * launches it again on the same database and checks what is still there. The first test keeps a
 * record of what each writer thread sent and what was acknowledged, and holds the stored values
 * against both. The second follows a connected client through an orderly stop, then uses the old
 * session on the new process.
 */
#include "server_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "protocol/backend.h"
#include "protocol/realtime.h"

namespace {

using namespace testing_support;
using proto::Json;
namespace path = proto::backend::path;

TEST(Durability, EveryAcknowledgedWriteSurvivesKill9) {
  ServerProcess server;
  constexpr int kWriters = 4, kKeys = 20;
  std::vector<Guest> players;
  for (int i = 0; i < kWriters; ++i) players.push_back(newGuest(server.port()));
  // Per writer and key: the last sequence number the server acknowledged,
  // and the last one sent at all.
  std::vector<std::map<std::string, std::pair<long, long>>> seen(kWriters);
  std::atomic<bool> stop{false};
  std::atomic<long> acked{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // Each thread touches only its own seen[w], and the main thread reads seen after the joins, so
    // no lock is needed.
    writers.emplace_back([&, w] {
      for (long seq = 1; !stop; ++seq) {
        std::string key = "K" + std::to_string(seq % kKeys);
        // Noted before sending: the server may store a write and die before answering, so a value
        // up to this one may turn up later.
        seen[w][key].second = seq;
        auto r = post(server.port(), path::kDataUpdate, Json{{"data", {{key, std::to_string(seq)}}}}, players[w].session);
        if (r.status != 200) return;
        seen[w][key].first = seq;
        ++acked;
      }
    });
  }
  while (acked < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server.kill9();
  stop = true;
  for (auto& t : writers) t.join();

  server.restart();
  for (int w = 0; w < kWriters; ++w) {
    auto r = post(server.port(), path::kDataGet, Json::object(), players[w].session);
    ASSERT_EQ(r.status, 200) << r.raw;
    for (const auto& [key, range] : seen[w]) {
      // Nothing was acknowledged for this key, so it may rightly be missing.
      if (range.first == 0) continue;
      ASSERT_TRUE(r.body["data"].contains(key)) << key;
      long stored = std::stol(r.body["data"][key]["value"].get<std::string>());
      // With 20 keys, K1 gets 1, 21, 41, 61. If 41 was acknowledged and 61 only sent, 41 and 61
      // both pass and 21 fails.
      EXPECT_GE(stored, range.first) << "acknowledged write of " << key << " lost";
      EXPECT_LE(stored, range.second);
    }
  }
}

TEST(Durability, SigtermDrainsAndTellsConnectedClients) {
  ServerProcess server;
  Guest a = newGuest(server.port());
  WsProbe ws(server.port(), path::kRoomService);
  ASSERT_TRUE(ws.auth(a.id, a.token));
  EXPECT_EQ(server.terminate(), 0);
  auto d = ws.expect(proto::rt::op::kDisconnected);
  ASSERT_TRUE(d);
  EXPECT_EQ((*d)["reason"], "server_shutdown");
  // The data written before is there after a restart.
  server.restart();
  EXPECT_EQ(post(server.port(), path::kSession, Json::object(), a.session).body["player_id"], a.id);
}

}  // namespace
