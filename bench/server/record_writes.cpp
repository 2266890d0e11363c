// Backend record writes per second on SQLite (HTTP, JSON, session check,
// transaction, fsync) against raw SQLite inserts of the same rows in one
// process with the same durability settings.
//   bench_record_writes [--writers 8] [--seconds 5]

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "bench_common.h"

namespace {

double rawSqlite(double seconds, long& rows) {
  auto path = std::filesystem::temp_directory_path() / ("raw-sqlite-" + std::to_string(bench::nowMicros()) + ".db");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE records (account_id TEXT NOT NULL, record_key TEXT NOT NULL, record_value TEXT NOT NULL, "
               "permission TEXT NOT NULL, updated_at BIGINT NOT NULL, PRIMARY KEY (account_id, record_key))",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO records VALUES (?1, ?2, ?3, 'Public', ?4) ON CONFLICT (account_id, record_key) "
                     "DO UPDATE SET record_value = excluded.record_value, updated_at = excluded.updated_at",
                     -1, &st, nullptr);
  rows = 0;
  auto t0 = std::chrono::steady_clock::now();
  double dt = 0;
  while ((dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()) < seconds) {
    std::string key = "K" + std::to_string(rows % 20), value = std::to_string(rows);
    sqlite3_bind_text(st, 1, "0123456789ABCDEF", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 4, rows);
    sqlite3_step(st);
    sqlite3_reset(st);
    ++rows;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(path.string() + "-wal", ec);
  std::filesystem::remove(path.string() + "-shm", ec);
  return static_cast<double>(rows) / dt;
}

}  // namespace

int main(int argc, char** argv) {
  int writers = 8;
  double seconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--writers") writers = std::atoi(argv[i + 1]);
    else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
  }
  long rawRows = 0;
  double raw = rawSqlite(seconds, rawRows);

  bench::Server server({});
  std::vector<bench::Guest> guests;
  for (int w = 0; w < writers; ++w) guests.push_back(bench::login(server.port, "writer-" + std::to_string(w)));
  std::atomic<long> written{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> ts;
  for (int w = 0; w < writers; ++w)
    ts.emplace_back([&, w] {
      bench::Http h(server.port);
      for (long i = 0; !stop; ++i) {
        auto body = nlohmann::json{{"data", {{"K" + std::to_string(i % 20), std::to_string(i)}}}, {"permission", "Public"}};
        if (h.post("/v1/data/update", body.dump(), guests[w].session) == 200) ++written;
      }
    });
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  long n = written;
  double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  stop = true;
  for (auto& t : ts) t.join();
  double served = static_cast<double>(n) / dt;
  std::printf("record writes (SQLite, WAL, synchronous=FULL, one row per write):\n");
  std::printf("  raw SQLite upserts, one thread     %10.0f rows/s\n", raw);
  std::printf("  poolserver /v1/data/update, %2d clients %7.0f writes/s\n", writers, served);
  std::printf("poolserver / raw: %.2f (goal >= 0.33)\n", raw > 0 ? served / raw : 0.0);
  return 0;
}
