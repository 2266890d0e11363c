#pragma once
// Operator settings of poolserver, from the command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/ip/address.hpp>

namespace srv {

struct Config {
  std::string db = "sqlite:poolserver.db";  // sqlite:PATH or postgres://...
  std::string redis;         // redis://HOST:PORT: join the cluster of nodes sharing it; empty: serve alone
  std::string listenHost = "127.0.0.1";
  std::uint16_t listenPort = 7480;
  std::string outbox;        // folder for account-recovery mails
  std::string smtp;          // HOST:PORT of an SMTP relay; used instead of the folder when set
  std::string mailFrom = "no-reply@poolserver.local";
  std::string resetUrl = "http://localhost/reset?token=";  // link prefix in recovery mails
  std::string readyFile;     // the bound port is written here once the server serves
  int workers = 4;           // threads for storage and password hashing
  int hashConcurrency = 2;   // Argon2id hashes running at once
  int hashQueue = 64;        // requests waiting to hash before "busy"
  std::int64_t sessionTtl = 24 * 3600;  // seconds
  std::int64_t tokenTtl = 24 * 3600;    // room and chat service tokens, seconds
  std::int64_t deviceTtl = 90 * 24 * 3600;  // a device's remembered e-mail login, seconds
  double loginRatePerIp = 30;       // attempts per minute per address
  double loginBurstPerIp = 30;
  double loginRatePerAccount = 10;  // attempts per minute per e-mail or custom id from one address
  double loginFailuresPerAccount = 60;  // failed attempts per hour per account from all addresses
  double wsRate = 200;              // messages per second per connection (aiming sends one a frame)
  double wsBurst = 400;
  std::size_t wsQueueBytes = 256 * 1024;  // outgoing bytes a client may leave unread
  double idleTimeout = 60;          // seconds without a message before a connection is dropped
  double authTimeout = 10;          // seconds to send "auth"
  std::size_t maxConnections = 0;            // 0: as many as the descriptor limit leaves room for
  std::size_t maxConnectionsPerAddress = 256;  // per IPv4 address or IPv6 /64; 0: no limit
  std::size_t maxConnectionsPerPlayer = 4;     // realtime connections per player and service
  // Load balancers whose connections begin with a PROXY protocol header
  // naming the client; the limits per address then count the client's.
  // Nobody else may send one. Empty: no proxy is trusted.
  std::vector<boost::asio::ip::address> trustedProxies;
  std::string metricsHost;   // --metrics-listen: /metrics and /health for monitors; empty: none
  std::uint16_t metricsPort = 0;
  bool verbose = false;
  // the maker's web service (/maker/v1/)
  std::string makerData;       // folder of games.json and pictures/; empty: "maker" beside the program
  std::string makerMode = "normal";  // a test mode of the service (see --help)
  double makerDelay = 5;       // seconds the slow modes wait
  std::string makerPublicUrl;  // where pictures are linked from; empty: from the request's Host
};

/// Parses argv. On --help or an error, prints to stdout or stderr and returns
/// nullopt with exitCode set.
std::optional<Config> parseArgs(int argc, char** argv, int& exitCode);

}  // namespace srv
