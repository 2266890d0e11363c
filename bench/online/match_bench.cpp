// Whole online matches through one local poolserver: pairs of headless game
// processes (`pool --headless --autoplay --online`) start together, meet
// through matchmaking and play a match each. Prints matches per minute, the
// latency of room events as the receiving device sees them (p50/p99), the
// server's processor time per match, and checks the gold ledger: every
// player's gold change is what the rules pay (stakes taken, prizes paid),
// on the devices and in the server's records, so nothing is created or lost.
//
//   bench_online_matches            50 pairs, 10 pairs at a time, 4x speed
//   POOL_BENCH_PAIRS=N POOL_BENCH_AT_ONCE=M POOL_BENCH_TIME_SCALE=K
//   POOL_BENCH_PORT=P POOL_BENCH_DB=URL   against a server already running
//                                   (a cluster behind haproxy, as the
//                                   cluster soak runs it), its database URL
//
// Exit status 1 when the ledger does not balance or two devices of one match
// disagree on its shots or winner.

#include <libpq-fe.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench_common.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr long long kStake = 200;  // table 0
constexpr long long kNewPlayerGold = 1000;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> f;
  std::string cur;
  for (char c : s.substr(close + 2)) {
    if (c == ' ') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // fields 14 and 15 of the file (utime, stime) are 11 and 12 after the name
  if (f.size() < 13) return 0;
  return static_cast<double>(std::stoll(f[11]) + std::stoll(f[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Client {
  fs::path dir;
  pid_t pid = -1;
  Json summary;
  std::vector<Json> shots;
};

pid_t startClient(const Client& c, std::uint16_t port, int seed, int scale) {
  fs::create_directories(c.dir);
  std::vector<std::string> args = {POOL_PROGRAM, "--headless", "--autoplay", "--online", "--server",
                                   "http://127.0.0.1:" + std::to_string(port), "--table", "0", "--matches", "1",
                                   "--seed", std::to_string(seed), "--time-scale", std::to_string(scale),
                                   "--data-dir", c.dir.string()};
  std::string out = (c.dir / "out.jsonl").string(), trace = (c.dir / "trace").string();
  pid_t pid = fork();
  if (pid == 0) {
    setenv("POOL_EVENT_TRACE", trace.c_str(), 1);
    std::freopen(out.c_str(), "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void readOutput(Client& c) {
  std::ifstream in(c.dir / "out.jsonl");
  for (std::string l; std::getline(in, l);) {
    Json j = Json::parse(l, nullptr, false);
    if (j.is_discarded()) continue;
    if (j.contains("goldBefore")) c.summary = j;
    else if (j.contains("shot")) c.shots.push_back(j);
  }
}

// (code, count) -> microseconds, for one direction of one device's trace
using Trace = std::map<std::pair<int, long>, long long>;
void readTrace(const fs::path& file, Trace& sent, Trace& received) {
  std::ifstream in(file);
  char kind;
  int code;
  long n;
  long long us;
  while (in >> kind >> code >> n >> us) (kind == 's' ? sent : received)[{code, n}] = us;
}

long long postgresCoins(const std::string& url, const std::string& id) {
  long long out = -1;
  PGconn* c = PQconnectdb(url.c_str());
  if (PQstatus(c) == CONNECTION_OK) {
    const char* params[] = {id.c_str()};
    PGresult* r = PQexecParams(c, "SELECT record_value FROM records WHERE account_id = $1 AND record_key = 'Coins'", 1,
                               nullptr, params, nullptr, nullptr, 0);
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) out = std::atoll(PQgetvalue(r, 0, 0));
    PQclear(r);
  }
  PQfinish(c);
  return out;
}

// `db`: a SQLite file, or a postgres:// URL
long long serverCoins(const std::string& db, const std::string& id) {
  if (db.rfind("postgres", 0) == 0) return postgresCoins(db, id);
  sqlite3* h = nullptr;
  long long out = -1;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
  sqlite3_busy_timeout(h, 5000);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, "SELECT record_value FROM records WHERE account_id = ? AND record_key = 'Coins'", -1, &st,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) out = std::atoll(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return out;
}

}  // namespace

int main() {
  int pairs = envInt("POOL_BENCH_PAIRS", 50);
  int atOnce = envInt("POOL_BENCH_AT_ONCE", 10);
  int scale = envInt("POOL_BENCH_TIME_SCALE", 4);
  bench::raiseFdLimit();
  // a server of its own, or the one named (whose processor time is not ours to read)
  const char* givenPort = std::getenv("POOL_BENCH_PORT");
  const char* givenDb = std::getenv("POOL_BENCH_DB");
  bool own = !(givenPort && *givenPort && givenDb && *givenDb);
  std::optional<bench::Server> ownServer;
  if (own) ownServer.emplace(std::vector<std::string>{});
  std::uint16_t port = own ? ownServer->port : static_cast<std::uint16_t>(std::atoi(givenPort));
  std::string db = own ? ownServer->dir + "/pool.db" : std::string(givenDb);
  std::string scratch = own ? ownServer->dir : (fs::temp_directory_path() / ("bench-online-" + std::to_string(getpid()))).string();
  struct Forget {
    bool own;
    std::string dir;
    ~Forget() {
      std::error_code ec;
      if (!own) fs::remove_all(dir, ec);
    }
  } forget{own, scratch};
  fs::path root = fs::path(scratch) / "clients";
  std::printf("bench_online_matches: %d pairs, %d pairs at a time, clients at %dx real time, server on port %u\n", pairs,
              atOnce, scale, port);
  std::fflush(stdout);  // the clients are forked from here

  std::vector<Client> clients(static_cast<std::size_t>(2 * pairs));
  for (std::size_t i = 0; i < clients.size(); ++i) clients[i].dir = root / std::to_string(i);
  double cpuBefore = own ? cpuSeconds(ownServer->pid) : 0;
  auto start = std::chrono::steady_clock::now();
  for (int wave = 0; wave * atOnce < pairs; ++wave) {
    std::vector<std::size_t> running;
    for (int p = wave * atOnce; p < std::min(pairs, (wave + 1) * atOnce); ++p) {
      for (int side = 0; side < 2; ++side) {
        std::size_t i = static_cast<std::size_t>(2 * p + side);
        clients[i].pid = startClient(clients[i], port, static_cast<int>(i) + 1, scale);
        running.push_back(i);
      }
    }
    for (std::size_t i : running) {
      int st = 0;
      waitpid(clients[i].pid, &st, 0);
      readOutput(clients[i]);
    }
    std::printf("  wave %d: %zu clients done\n", wave + 1, running.size());
    std::fflush(stdout);
  }
  double wallMinutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
  double cpu = own ? cpuSeconds(ownServer->pid) - cpuBefore : 0;

  // the matches, by their two players
  int failures = 0, online = 0, bots = 0, unfinished = 0;
  std::map<std::string, const Client*> byPlayer;
  for (const Client& c : clients) {
    if (c.summary.is_null() || c.summary.contains("stopped")) {
      ++unfinished;
      continue;
    }
    byPlayer[c.summary["me"]] = &c;
  }
  long long expectedChange = 0, deviceChange = 0;
  bool ledgerOk = true;
  std::vector<double> latencyMs;
  std::set<std::string> seen;
  for (const auto& [id, c] : byPlayer) {
    const Json& s = c->summary;
    long long change = s["goldAfter"].get<long long>() - s["goldBefore"].get<long long>();
    deviceChange += change;
    bool won = s["winner"] == s["me"];
    if (change != (won ? kStake : -kStake)) {
      std::printf("  ledger: player %s %s and its gold changed by %lld\n", id.c_str(), won ? "won" : "lost", change);
      ledgerOk = false;
    }
    long long coins = serverCoins(db, id);
    if (coins != s["goldAfter"].get<long long>() || s["goldBefore"].get<long long>() != kNewPlayerGold) {
      std::printf("  ledger: player %s holds %lld on the server, %lld on the device\n", id.c_str(), coins,
                  s["goldAfter"].get<long long>());
      ledgerOk = false;
    }
    if (!s["online"].get<bool>()) {
      ++bots;
      expectedChange += won ? kStake : -kStake;
      continue;
    }
    // each match once, from its two devices
    expectedChange += won ? kStake : -kStake;
    std::string other = s["opponent"];
    if (seen.count(other)) continue;
    seen.insert(id);
    ++online;
    auto it = byPlayer.find(other);
    if (it == byPlayer.end()) {
      std::printf("  match of %s: the other device (%s) did not finish\n", id.c_str(), other.c_str());
      ++failures;
      continue;
    }
    const Client* d = it->second;
    if (d->summary["winner"] != s["winner"] || d->shots != c->shots) {
      std::printf("  match of %s and %s: the devices disagree (%zu and %zu shots)\n", id.c_str(), other.c_str(),
                  c->shots.size(), d->shots.size());
      ++failures;
    }
    Trace sa, ra, sb, rb;
    readTrace(c->dir / "trace", sa, ra);
    readTrace(d->dir / "trace", sb, rb);
    for (const auto& [from, to] : {std::pair<Trace*, Trace*>{&sa, &rb}, std::pair<Trace*, Trace*>{&sb, &ra}}) {
      for (const auto& [key, sentAt] : *from) {
        auto r = to->find(key);
        if (r != to->end()) latencyMs.push_back(static_cast<double>(r->second - sentAt) / 1000.0);
      }
    }
  }
  if (deviceChange != expectedChange) ledgerOk = false;

  std::printf("results: %d online matches, %d against the computer, %d clients unfinished\n", online, bots, unfinished);
  std::printf("  matches per minute: %.1f (online %.1f) over %.2f min\n", (online + bots) / wallMinutes,
              online / wallMinutes, wallMinutes);
  std::printf("  room events seen by the receiving device: %zu, latency p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
              latencyMs.size(), bench::percentile(latencyMs, 0.5), bench::percentile(latencyMs, 0.99),
              bench::percentile(latencyMs, 1.0));
  if (own)
    std::printf("  server processor time: %.2f s in all, %.3f s per match\n", cpu, online + bots ? cpu / (online + bots) : 0);
  std::printf("  gold ledger: the players' gold changed by %lld in all, the rules pay %lld: %s\n", deviceChange,
              expectedChange, ledgerOk ? "balanced" : "NOT BALANCED");
  bool ok = ledgerOk && failures == 0 && unfinished == 0;
  if (!ok) {
    // the clients' logs and outputs outlive the server's folder
    fs::path keep = fs::temp_directory_path() / ("bench-online-matches-" + std::to_string(getpid()));
    std::error_code ec;
    fs::copy(root, keep, fs::copy_options::recursive, ec);
    std::printf("  the clients' folders are kept in %s\n", keep.c_str());
  }
  return ok ? 0 : 1;
}
