#pragma once
// Test harness: a real poolserver process on loopback, raw HTTP and
// WebSocket probes, and helpers to wait on client callbacks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/json_fields.h"

namespace testing_support {

/// The storage the suite runs against: SQLite by default, PostgreSQL when
/// POOL_TEST_PG_URL_FILE names the file with the test cluster's URL.
bool usingPostgres();

/// Limits the server process starts under, and where.
struct ProcessLimits {
  long openFiles = 0;  // RLIMIT_NOFILE, soft and hard; 0 keeps the test's own
  std::string netns;   // a network namespace to run in (`ip netns exec`); empty: this one
  std::string host = "127.0.0.1";  // the address it listens on
};

/// A new, empty database in the PostgreSQL test cluster, as a URL.
std::string freshPostgresDatabase();

class ServerProcess {
 public:
  /// Starts poolserver with a fresh database (a file, or a new PostgreSQL
  /// database) and the given extra options. Fails the test when it cannot.
  /// With `db`, it serves that database instead (nodes of one cluster).
  explicit ServerProcess(std::vector<std::string> extraArgs = {}, ProcessLimits limits = {}, std::string db = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t port() const { return port_; }
  /// The monitors' port (--metrics-listen HOST:0), 0 when not asked for.
  std::uint16_t metricsPort() const { return metricsPort_; }
  /// The server's log so far.
  std::string log() const;
  const std::string& dir() const { return dir_; }
  const std::string& dbUrl() const { return db_; }
  std::string outbox() const { return dir_ + "/outbox"; }

  void kill9();
  /// SIGTERM and wait; returns the exit status (or -1 when it hung).
  int terminate();
  /// Starts again on the same database and port.
  void restart();
  bool running() const { return pid_ > 0; }

 private:
  void launch();
  std::vector<std::string> extra_;
  ProcessLimits limits_;
  std::string dir_, db_;
  int pid_ = -1;
  std::uint16_t port_ = 0, metricsPort_ = 0;
};

/// A throwaway Redis on loopback (nothing saved), on a port chosen at run time.
class RedisProcess {
 public:
  RedisProcess();
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  std::uint16_t port() const { return port_; }
  void kill9();
  /// Starts again, empty, on the same port.
  void restart();

 private:
  void launch();
  std::string dir_;
  int pid_ = -1;
  std::uint16_t port_ = 0;
};

/// A port that was free a moment ago on 127.0.0.1.
std::uint16_t freePort();

struct HttpResult {
  int status = 0;
  proto::Json body;
  std::string raw;
  std::string contentType;
};

/// The recovery code of the newest mail in the server's outbox, waiting up
/// to thirty seconds for a first mail (mails leave after the answer); empty
/// when there is none.
std::string lastRecoveryCode(const ServerProcess& server);

/// One HTTP request on a fresh connection; `from` is a loopback address to
/// send from (127.0.0.2 and so on), so a test can be several hosts.
HttpResult http(std::uint16_t port, const std::string& method, const std::string& target, const std::string& body,
                const std::string& bearer = {}, const std::string& contentType = "application/json",
                const std::string& from = {});
inline HttpResult post(std::uint16_t port, const std::string& target, const proto::Json& body,
                       const std::string& bearer = {}) {
  return http(port, "POST", target, proto::dump(body), bearer);
}
inline HttpResult postFrom(const std::string& from, std::uint16_t port, const std::string& target,
                           const proto::Json& body, const std::string& bearer = {}) {
  return http(port, "POST", target, proto::dump(body), bearer, "application/json", from);
}

/// A keep-alive HTTP connection for many requests, connecting again when
/// the server has closed it. status -1: no answer (connection failed).
class HttpConnection {
 public:
  explicit HttpConnection(std::uint16_t port, std::string from = {});
  ~HttpConnection();
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;
  HttpResult post(const std::string& target, const proto::Json& body, const std::string& bearer = {});

 private:
  struct Impl;
  Impl* impl_;
};

/// Logs in a new guest and returns (player id, session token, service token).
struct Guest {
  std::string id, session, token;
};
Guest newGuest(std::uint16_t port);
/// The same, with a server at another address than 127.0.0.1.
Guest newGuest(const std::string& host, std::uint16_t port);

/// A blocking WebSocket for probing: each receive waits at most `timeout`.
class WsProbe {
 public:
  WsProbe(std::uint16_t port, const std::string& path, const std::string& from = {});
  ~WsProbe();
  void sendText(const std::string& text);
  void send(const proto::Json& j) { sendText(proto::dump(j)); }
  /// The next message, or nullopt when none came in time or the socket closed.
  std::optional<proto::Json> receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  /// Receives until a message with this op arrives (others are skipped).
  std::optional<proto::Json> expect(const std::string& op,
                                    std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
  bool auth(const std::string& user, const std::string& token);
  /// True once the server has closed the connection.
  bool closedByServer(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

 private:
  struct Impl;
  Impl* impl_;
};

/// Polls until pred holds or the time runs out; returns pred().
bool waitUntil(const std::function<bool()>& pred, const std::function<void()>& poll,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

}  // namespace testing_support
