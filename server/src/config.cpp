/*
 * Turns the command line into a Config, or into a message and an exit code. parseArgs starts from
 * Config's own defaults and walks the arguments once, checking each value as it stores it, mostly
 * through number(). Rules that tie options together wait until the walk is over, so the order of
 * options does not matter to them. The first problem ends the parse, and the half-filled Config is
 * dropped with it.
 */
#include "config.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cluster/redis_link.h"
#include "maker/maker_service.h"
#include "proxy_header.h"

namespace srv {
namespace {

// Printed as it stands by --help. The defaults quoted here are plain text, while the ones in force
// come from Config and, for derived values, from parseArgs, so a changed default or a new option
// has to be entered here by hand as well.
const char* kUsage = R"(usage: poolserver [options]

The game's online services in one process: the backend (HTTP + JSON), the
room service (WebSocket /v1/room), the chat service (WebSocket /v1/chat)
and the maker's web service (GET /maker/v1/...).

  --db URL               sqlite:PATH (default sqlite:poolserver.db) or
                         postgres://user@host:port/dbname?host=/socket/dir
  --redis URL            redis://HOST:PORT[/DB]: serve as one node of a cluster
                         whose nodes share this Redis (and the same --db, which
                         must then be PostgreSQL); without it the server serves
                         alone
  --listen HOST:PORT     address to serve on (default 127.0.0.1:7480; port 0
                         picks a free port)
  --outbox DIR           folder that receives account-recovery mails
  --smtp HOST:PORT       send recovery mails through this SMTP relay instead
  --mail-from ADDRESS    sender of recovery mails
  --reset-url PREFIX     link prefix in recovery mails; the token is appended
  --ready-file PATH      write the bound port here once serving (the monitor
                         port follows on a second line when --metrics-listen is set)
  --metrics-listen HOST:PORT
                         serve GET /metrics (Prometheus text) and GET /health
                         for monitors on this address only (default: none)
  --workers N            storage and hashing threads (default 4)
  --hash-concurrency N   Argon2id hashes at once (default 2)
  --hash-queue N         requests waiting for a hash before "busy" (default 64)
  --session-ttl SECONDS  backend session lifetime (default 86400)
  --token-ttl SECONDS    room/chat token lifetime (default 86400)
  --device-ttl SECONDS   lifetime of a device's remembered e-mail login (default 7776000, 90 days)
  --login-rate-ip N      login/register attempts per minute per address (default 30)
  --login-rate-account N attempts per minute per e-mail or custom id from one
                         address (default 10)
  --login-failures-account N
                         failed logins per hour per account from all addresses
                         together; addresses the account signed in from before
                         are spared (default 60)
  --ws-rate N            WebSocket messages per second per connection (default 200)
  --ws-queue-bytes N     unread outgoing bytes before a client is dropped (default 262144)
  --idle-timeout SECONDS drop a silent WebSocket client after this (default 60)
  --max-connections N    connections held at once (default: what the descriptor
                         limit leaves after a reserve for storage and monitors;
                         a larger value is lowered to that)
  --max-connections-per-ip N
                         connections per IPv4 address or IPv6 /64 (default 256;
                         0 = no limit)
  --trusted-proxy ADDRS  load balancers (comma-separated addresses; may be
                         given again) whose connections begin with a PROXY
                         protocol header, v1 or v2 (haproxy send-proxy-v2):
                         limits and login throttling then count the client's
                         address it names. Their connections must carry one;
                         nobody else's may. Default: none
  --max-connections-per-player N
                         room or chat connections per player and service; a
                         newer one closes the oldest (default 4)
  --maker-data DIR       the maker's web service data: games.json and pictures/
                         (default: the folder "maker" beside the program)
  --maker-mode MODE      a test mode of the maker's web service: normal (default),
                         refuse, wrong-token, broken-json, slow, slow-pictures,
                         oversized-pictures, hostile-names
  --maker-delay SECONDS  how long the slow modes wait (default 5)
  --maker-public-url URL where promoted pictures are linked from, ending in
                         /maker/v1/ (default: http:// + the request's Host)
  --verbose              log every request
  --help                 show this text
)";

// Accepts a value only if the whole text is a number: 12 passes, 12x and an empty text do not. The
// target may already hold the 12 when 12x is refused, so callers must not use it after false. The
// two branches differ in what they take: stod allows leading spaces and an exponent, from_chars
// neither for integers.
template <class T>
bool number(std::string_view s, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    // stod reports an empty, unreadable or out-of-range text by throwing; the catch turns that
    // into the same false that the integer branch gives.
    try {
      std::size_t used = 0;
      out = static_cast<T>(std::stod(std::string(s), &used));
      return used == s.size();
    } catch (...) {
      return false;
    }
  } else {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
  }
}

}  // namespace

// An empty result means the program should end, and exitCode tells why: 0 after --help, 2 after a
// mistake. With a Config returned it is 0 as well, so the caller has to look at the result first
// and not at the code alone.
std::optional<Config> parseArgs(int argc, char** argv, int& exitCode) {
  Config c;
  exitCode = 0;
  // Returns the empty result itself, so that every error can be reported and left in a single
  // return statement.
  auto bad = [&](const std::string& what) -> std::optional<Config> {
    std::fprintf(stderr, "poolserver: %s\n(see poolserver --help)\n", what.c_str());
    exitCode = 2;
    return std::nullopt;
  };
  // A repeated plain option such as --db overwrites its earlier value, so the last one counts.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return std::nullopt;
    }
    if (a == "--verbose") {
      c.verbose = true;
      continue;
    }
    // From here on an option needs a value, so a new switch without one must be handled above this
    // line. The name has not been checked yet: an unknown --foo as the last argument is reported
    // as a missing value, not as an unknown option.
    if (i + 1 >= argc) return bad("missing value after " + std::string(a));
    // The next argument is taken whatever it looks like, so in "--db --help" the second word
    // becomes the database value and no help is shown.
    std::string_view v = argv[++i];
    // Stays true for options whose text is taken as it is, such as --outbox; the others set it
    // from their check.
    bool ok = true;
    // In the branches with a comma, ok gets only the check before it; the assignment after it runs
    // in either case. Two of them derive a second limit: --login-rate-ip 50 also sets the burst to
    // 50, and --ws-rate 100 sets its burst to 200.
    if (a == "--db") c.db = v;
    else if (a == "--redis") {
      // The parsed address serves only as a check and is dropped; Config keeps the text. An empty
      // text fails the check, so an empty c.redis later means that the option was not given.
      cluster::RedisAddress addr;
      ok = cluster::RedisAddress::parse(std::string(v), addr), c.redis = v;
    }
    else if (a == "--listen" || a == "--metrics-listen") {
      // The last colon splits host from port, so colons within the host part stay with the host.
      auto colon = v.rfind(':');
      if (colon == std::string_view::npos) return bad(std::string(a) + " takes HOST:PORT");
      bool metrics = a == "--metrics-listen";
      (metrics ? c.metricsHost : c.listenHost) = v.substr(0, colon);
      // The host may not be empty: for :7480 the colon is at 0 and the value is refused. Port 0
      // passes, as a request for a free port.
      ok = number(v.substr(colon + 1), metrics ? c.metricsPort : c.listenPort) && colon > 0;
    } else if (a == "--outbox") c.outbox = v;
    else if (a == "--smtp") c.smtp = v;
    else if (a == "--mail-from") c.mailFrom = v;
    else if (a == "--reset-url") c.resetUrl = v;
    else if (a == "--ready-file") c.readyFile = v;
    else if (a == "--workers") ok = number(v, c.workers) && c.workers > 0;
    else if (a == "--hash-concurrency") ok = number(v, c.hashConcurrency) && c.hashConcurrency > 0;
    else if (a == "--hash-queue") ok = number(v, c.hashQueue) && c.hashQueue >= 0;
    else if (a == "--session-ttl") ok = number(v, c.sessionTtl) && c.sessionTtl > 0;
    else if (a == "--token-ttl") ok = number(v, c.tokenTtl) && c.tokenTtl > 0;
    else if (a == "--device-ttl") ok = number(v, c.deviceTtl) && c.deviceTtl > 0;
    else if (a == "--login-rate-ip") ok = number(v, c.loginRatePerIp) && c.loginRatePerIp > 0, c.loginBurstPerIp = c.loginRatePerIp;
    else if (a == "--login-rate-account") ok = number(v, c.loginRatePerAccount) && c.loginRatePerAccount > 0;
    else if (a == "--login-failures-account") ok = number(v, c.loginFailuresPerAccount) && c.loginFailuresPerAccount > 0;
    else if (a == "--ws-rate") ok = number(v, c.wsRate) && c.wsRate > 0, c.wsBurst = 2 * c.wsRate;
    else if (a == "--ws-queue-bytes") ok = number(v, c.wsQueueBytes) && c.wsQueueBytes >= 1024;
    else if (a == "--idle-timeout") ok = number(v, c.idleTimeout) && c.idleTimeout > 0;
    else if (a == "--max-connections") ok = number(v, c.maxConnections) && c.maxConnections > 0;
    else if (a == "--max-connections-per-ip") ok = number(v, c.maxConnectionsPerAddress);
    else if (a == "--trusted-proxy") ok = proxy::parseTrusted(v, c.trustedProxies);
    else if (a == "--max-connections-per-player") ok = number(v, c.maxConnectionsPerPlayer) && c.maxConnectionsPerPlayer > 0;
    else if (a == "--maker-data") ok = !v.empty(), c.makerData = v;
    else if (a == "--maker-mode") ok = maker::parseMode(v).has_value(), c.makerMode = v;
    else if (a == "--maker-delay") ok = number(v, c.makerDelay) && c.makerDelay >= 0 && c.makerDelay <= 600;
    else if (a == "--maker-public-url") ok = v.rfind("http", 0) == 0 && !v.empty() && v.back() == '/', c.makerPublicUrl = v;
    else return bad("unknown option " + std::string(a));
    // Every failed check ends here, so --workers 0 prints "bad value for --workers: 0" and gives
    // exit code 2.
    if (!ok) return bad("bad value for " + std::string(a) + ": " + std::string(v));
  }
  // rfind with position 0 can match only at the start, so this tests prefixes. It covers the
  // default as well as a given value, but nothing after the prefix is looked at.
  if (c.db.rfind("sqlite:", 0) != 0 && c.db.rfind("postgres://", 0) != 0 && c.db.rfind("postgresql://", 0) != 0)
    return bad("--db must start with sqlite: or postgres://");
  // Checked after the loop because --redis may come before --db. As the default database is an
  // SQLite file, --redis without --db is refused too.
  if (!c.redis.empty() && c.db.rfind("sqlite:", 0) == 0)
    return bad("--redis needs a --db that every node shares: postgres://...");
  return c;
}

}  // namespace srv
