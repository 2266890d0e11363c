/*
 * Runs poolserver and redis-server as child processes, each with its own scratch folder, and talks
 * to them over TCP as a client would. A ServerProcess settles its folder and database once, in the
 * constructor; launch() can then run again and again on them, which is what lets tests kill a
 * server and look at what it kept. On the client side, HTTP answers and WebSocket messages are
 * both read through readWithin, so a silent server cannot hang a test. A failed HTTP exchange
 * comes back as status -1 and a failed WebSocket read as an empty optional.
 */
#include "server_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "protocol/backend.h"
#include "protocol/realtime.h"

#ifndef POOLSERVER_PATH
#error "POOLSERVER_PATH must name the poolserver binary"
#endif

namespace testing_support {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http_ns = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using proto::Json;

namespace {

// The generator is shared by all threads, hence the lock. The buffer holds 31 characters, so a
// prefix longer than 15 loses some of the 16 hex digits: "poolserver-test-" has 16 and keeps 15 of
// them.
std::string randomName(const char* prefix) {
  static std::mt19937_64 rng(std::random_device{}());
  static std::mutex m;
  std::lock_guard lock(m);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%016llx", prefix, static_cast<unsigned long long>(rng()));
  return buf;
}

// The variable names a file, and the URL is that file's first line. No variable and an unreadable
// file both give an empty string.
std::string pgBaseUrl() {
  const char* file = std::getenv("POOL_TEST_PG_URL_FILE");
  if (!file || !*file) return {};
  std::ifstream in(file);
  std::string url;
  std::getline(in, url);
  return url;
}

}  // namespace

// A new database in the test cluster for each server, so tests never share state.
std::string freshPostgresDatabase() {
  std::string base = pgBaseUrl();
  if (base.empty()) {
    ADD_FAILURE() << "POOL_TEST_PG_URL_FILE is set but names no URL: the PostgreSQL test cluster did not start";
    return {};
  }
  std::string name = randomName("pooltest_");
  PGconn* c = PQconnectdb(base.c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    ADD_FAILURE() << "cannot reach the PostgreSQL test cluster: " << PQerrorMessage(c);
    PQfinish(c);
    return {};
  }
  // The name is a fixed prefix and hex digits, so it needs no quoting in SQL.
  PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) ADD_FAILURE() << "CREATE DATABASE failed: " << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  // Swaps whatever follows the last slash for the new name, so a base URL ending in /postgres ends
  // in /pooltest_ and the digits instead. Options after the database name would be dropped too.
  auto slash = base.rfind('/');
  return base.substr(0, slash + 1) + name;
}

// Looks at the variable alone; whether its file holds a URL is checked when a database is made.
bool usingPostgres() {
  const char* file = std::getenv("POOL_TEST_PG_URL_FILE");
  return file && *file;
}

ServerProcess::ServerProcess(std::vector<std::string> extraArgs, ProcessLimits limits, std::string db)
    : extra_(std::move(extraArgs)), limits_(limits) {
  dir_ = (std::filesystem::temp_directory_path() / randomName("poolserver-test-")).string();
  std::filesystem::create_directories(dir_);
  // A database named by the caller wins, then PostgreSQL if the environment offers it, then a
  // SQLite file in the server's own folder, which goes when the folder does.
  db_ = !db.empty() ? db : usingPostgres() ? freshPostgresDatabase() : "sqlite:" + dir_ + "/pool.db";
  launch();
}

ServerProcess::~ServerProcess() {
  // The process must be gone before its folder is removed, or it could still write there.
  if (pid_ > 0) kill9();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void ServerProcess::launch() {
  std::string ready = dir_ + "/ready";
  // A ready file left by the previous run would end the wait below at once, before the new process
  // listens.
  std::filesystem::remove(ready);
  // port_ is overwritten below with the port the server reports, so a restarted server listens
  // where its clients already look.
  std::vector<std::string> args = {POOLSERVER_PATH, "--db", db_, "--listen", limits_.host + ":" + std::to_string(port_),
                                   "--outbox", outbox(), "--ready-file", ready,
                                   // Tests sign in many players from one address.
                                   "--login-rate-ip", "100000"};
  // Added last so that a test can give a flag again: the proxy test's --login-rate-ip 2 follows
  // the 100000 above and is the one that counts.
  for (auto& a : extra_) args.push_back(a);
  // ip replaces itself with the command it is given, so pid_ is still the server's own. The full
  // path is needed because execv does not search PATH.
  if (!limits_.netns.empty()) args.insert(args.begin(), {"/usr/sbin/ip", "netns", "exec", limits_.netns});
  std::string log = dir_ + "/server.log";
  pid_ = fork();
  if (pid_ == 0) {
    // Set in the child, so the test itself keeps its descriptors. Soft and hard limit are equal,
    // which keeps an unprivileged server from raising its own.
    if (limits_.openFiles > 0) {
      rlimit r{static_cast<rlim_t>(limits_.openFiles), static_cast<rlim_t>(limits_.openFiles)};
      setrlimit(RLIMIT_NOFILE, &r);
    }
    // Appending keeps the output of earlier runs when the server is restarted, so log() returns
    // all runs together.
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(fd, 2);
    dup2(fd, 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(ready)) {
      std::ifstream in(ready);
      // The ready file holds two numbers, the service port and then the metrics port.
      int p = 0, m = 0;
      in >> p >> m;
      port_ = static_cast<std::uint16_t>(p);
      metricsPort_ = static_cast<std::uint16_t>(m);
      return;
    }
    int status;
    // Notices a server that died at start, and shows its log, without sitting out the 20 seconds.
    // The child is reaped by this call, so its pid must not be signalled again.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      std::ifstream in(log);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      FAIL() << "poolserver exited at start:\n" << text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // FAIL returns from launch() alone, which has to stay void for it; the constructor still
  // completes and the test goes on without a ready server.
  FAIL() << "poolserver did not become ready";
}

std::string ServerProcess::log() const {
  std::ifstream in(dir_ + "/server.log");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ServerProcess::kill9() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status;
  // Waits until the process is really gone, so its port and files are released before a restart.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

// Gives the exit code, or 128 plus the signal number as a shell does: an abort, signal 6, gives
// 134. The result is -1 if nothing was running or the server had to be killed after 15 seconds.
int ServerProcess::terminate() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill9();
  return -1;
}

// Folder, database and port stay the same; a server that is still running is killed first, not
// drained.
void ServerProcess::restart() {
  if (pid_ > 0) kill9();
  launch();
}

// Port 0 makes the kernel choose. The acceptor closes on return, so the port is free but not
// reserved, and should be used soon.
std::uint16_t freePort() {
  asio::io_context io;
  tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return a.local_endpoint().port();
}

RedisProcess::RedisProcess() {
  dir_ = (std::filesystem::temp_directory_path() / randomName("poolserver-redis-")).string();
  std::filesystem::create_directories(dir_);
  // Chosen once, so that restart() brings Redis back on the port the servers were given.
  port_ = freePort();
  launch();
}

RedisProcess::~RedisProcess() {
  kill9();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void RedisProcess::launch() {
  std::vector<std::string> args = {"redis-server", "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                   "--save", "", "--appendonly", "no", "--dir", dir_,
                                   "--logfile", dir_ + "/redis.log"};
  pid_ = fork();
  if (pid_ == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // Ready once it answers PING.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      FAIL() << "redis-server did not start (install redis-server; see scripts/bootstrap); log in " << dir_;
    }
    // Refused connections are normal while Redis starts: the exception is swallowed and the next
    // round tries with a new socket.
    try {
      asio::io_context io;
      tcp::socket sock(io);
      sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_));
      // Redis also takes commands as plain text lines, so no client library is needed here.
      asio::write(sock, asio::buffer(std::string("PING\r\n")));
      char buf[16] = {};
      sock.read_some(asio::buffer(buf, sizeof buf - 1));
      if (std::string(buf).rfind("+PONG", 0) == 0) return;
    } catch (const std::exception&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  FAIL() << "redis-server did not answer PING";
}

void RedisProcess::kill9() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void RedisProcess::restart() {
  kill9();
  launch();
}

namespace {

// Connects a socket to the server on loopback, from the given loopback address.
void connectFrom(tcp::socket& sock, std::uint16_t port, const std::string& from, const std::string& to = "127.0.0.1") {
  // Binding needs an open socket, and port 0 leaves the local port to the kernel. Without a
  // `from`, connect opens the socket itself.
  if (!from.empty()) {
    sock.open(tcp::v4());
    sock.bind(tcp::endpoint(asio::ip::make_address(from), 0));
  }
  sock.connect(tcp::endpoint(asio::ip::make_address(to), port));
}

// Runs an asynchronous read on the socket's context until it completes or
// the time is up; then the socket is closed, which ends the read with an error.
// (A receive time-out on the socket itself does not bound Asio's blocking reads.)
template <class Start>
beast::error_code readWithin(asio::io_context& io, tcp::socket& sock, std::chrono::milliseconds limit, Start start) {
  beast::error_code result = asio::error::timed_out;
  bool done = false;
  start([&](beast::error_code ec, std::size_t) {
    done = true;
    // A read that was merely cancelled keeps the time-out error that result started with.
    if (ec != asio::error::operation_aborted || result != asio::error::timed_out) result = ec;
  });
  // A context that ran out of work on an earlier call stays stopped, and run_for would return at
  // once without this.
  io.restart();
  io.run_for(limit);
  if (!done) {
    beast::error_code ec;
    sock.close(ec);
    io.restart();
    // Closing the socket only cancels the read. Its handler still has to run here, while the
    // locals it refers to exist.
    io.run();
    result = asio::error::timed_out;
  }
  return result;
}

// The buffer belongs to the caller because a read may take in bytes beyond this answer, which the
// next exchange on the same connection needs.
HttpResult exchange(asio::io_context& io, tcp::socket& sock, beast::flat_buffer& buf, const std::string& method,
                    const std::string& target, const std::string& body, const std::string& bearer,
                    const std::string& contentType) {
  HttpResult out;
  http_ns::request<http_ns::string_body> req{http_ns::string_to_verb(method), target, 11};
  req.set(http_ns::field::host, "127.0.0.1");
  if (!contentType.empty()) req.set(http_ns::field::content_type, contentType);
  if (!bearer.empty()) req.set(http_ns::field::authorization, "Bearer " + bearer);
  req.body() = body;
  // Sets Content-Length from the body, so it must come after the body is in place.
  req.prepare_payload();
  http_ns::write(sock, req);
  http_ns::response_parser<http_ns::string_body> parser;
  parser.body_limit(16 * 1024 * 1024);
  // Generous: on a machine loaded by other work a login's hash, which yields
  // the processor to everything else, can take seconds.
  auto ec = readWithin(io, sock, std::chrono::seconds(60),
                       [&](auto done) { http_ns::async_read(sock, buf, parser, std::move(done)); });
  // Thrown so that the callers decide: httpTo reports status -1, HttpConnection tries once more on
  // a new connection.
  if (ec) throw beast::system_error(ec);
  auto res = parser.release();
  out.status = static_cast<int>(res.result_int());
  out.raw = res.body();
  // Does not throw on a body that is not JSON: the value is then marked as discarded, and the text
  // is still in raw.
  out.body = Json::parse(out.raw, nullptr, false);
  out.contentType = std::string(res[http_ns::field::content_type]);
  return out;
}

}  // namespace

namespace {

HttpResult httpTo(const std::string& host, std::uint16_t port, const std::string& method, const std::string& target,
                  const std::string& body, const std::string& bearer, const std::string& contentType,
                  const std::string& from) {
  // Turns a refused or broken connection into status -1, so tests can keep asking a server that is
  // down or still starting.
  try {
    asio::io_context io;
    tcp::socket sock(io);
    connectFrom(sock, port, from, host);
    beast::flat_buffer buf;
    return exchange(io, sock, buf, method, target, body, bearer, contentType);
  } catch (const std::exception& e) {
    HttpResult out;
    out.status = -1;
    out.raw = e.what();
    return out;
  }
}

}  // namespace

HttpResult http(std::uint16_t port, const std::string& method, const std::string& target, const std::string& body,
                const std::string& bearer, const std::string& contentType, const std::string& from) {
  return httpTo("127.0.0.1", port, method, target, body, bearer, contentType, from);
}

struct HttpConnection::Impl {
  // Declared before the socket, which is built on it and must be destroyed first.
  asio::io_context io;
  tcp::socket sock{io};
  beast::flat_buffer buf;
  std::uint16_t port;
  std::string from;
};

// Only remembers where to connect; the first post() opens the connection.
HttpConnection::HttpConnection(std::uint16_t port, std::string from) : impl_(new Impl) {
  impl_->port = port;
  impl_->from = std::move(from);
}

HttpConnection::~HttpConnection() { delete impl_; }

HttpResult HttpConnection::post(const std::string& target, const Json& body, const std::string& bearer) {
  // One new connection when the kept one has gone (the server may close it).
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (!impl_->sock.is_open()) {
        // Bytes left from the old connection would otherwise be read as the start of the new one's
        // answer.
        impl_->buf.clear();
        connectFrom(impl_->sock, impl_->port, impl_->from);
      }
      return exchange(impl_->io, impl_->sock, impl_->buf, "POST", target, proto::dump(body), bearer, "application/json");
    } catch (const std::exception&) {
      beast::error_code ec;
      // A closed socket makes the next round connect afresh and send the same request again. After
      // the second failure the result is status -1.
      impl_->sock.close(ec);
    }
  }
  HttpResult out;
  out.status = -1;
  out.raw = "no answer";
  return out;
}

std::string lastRecoveryCode(const ServerProcess& server) {
  // Recovery mails leave after the answer: wait a moment for the first one.
  auto mailed = [&] {
    // With an error code, a missing outbox simply counts as having no mail.
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(server.outbox(), ec))
      if (e.path().extension() == ".eml") return true;
    return false;
  };
  // The result is not checked: if no mail came in time, the search below finds nothing and the
  // code returned is empty.
  waitUntil(mailed, nullptr, std::chrono::seconds(30));
  std::string code;
  std::filesystem::file_time_type newest{};
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(server.outbox(), ec)) {
    std::ifstream in(e.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    auto when = e.last_write_time();
    // The first match is let in by code.empty(), since a default file time may lie later than real
    // ones. After that the newest mail wins.
    if (std::regex_search(text, m, std::regex("Recovery code: ([A-Za-z0-9_-]+)")) && (code.empty() || when >= newest)) {
      code = m[1];
      newest = when;
    }
  }
  return code;
}

Guest newGuest(std::uint16_t port) { return newGuest("127.0.0.1", port); }

Guest newGuest(const std::string& host, std::uint16_t port) {
  // Shaped like the shared post(), but sends to `host`, so that both requests below reach a server
  // that is not on loopback.
  auto post = [&](std::uint16_t port, const std::string& target, const Json& body, const std::string& bearer = {}) {
    return httpTo(host, port, "POST", target, proto::dump(body), bearer, "application/json", {});
  };
  Guest g;
  // A random custom_id makes every call a new account.
  auto login = post(port, proto::backend::path::kLoginCustom,
                    Json{{"custom_id", randomName("device-")}, {"create_account", true}});
  EXPECT_EQ(login.status, 200) << login.raw;
  // The EXPECT above records the failure but does not return, so the guest is handed back here
  // without id or tokens.
  if (login.status != 200) return g;
  g.id = login.body["player_id"];
  g.session = login.body["session_token"];
  // Two tokens are in play: the session token speaks for the player to the backend, and the one
  // fetched with it here is what the realtime services take in WsProbe::auth.
  auto token = post(port, proto::backend::path::kServiceToken, Json{{"app_id", "test-app"}}, g.session);
  EXPECT_EQ(token.status, 200) << token.raw;
  if (token.status == 200) g.token = token.body["token"];
  return g;
}

struct WsProbe::Impl {
  asio::io_context io;
  websocket::stream<tcp::socket> ws{io};
  beast::flat_buffer buf;
  // Set by the first failed read of any kind; from then on receive() returns nothing at once.
  bool closed = false;
  // Tells a read that ran out of time from a connection that ended, which closedByServer depends
  // on.
  bool timedOut = false;
};

// Throws if the connection or the WebSocket handshake is refused. With `from`, the server sees
// that loopback address as the client's.
WsProbe::WsProbe(std::uint16_t port, const std::string& path, const std::string& from) : impl_(new Impl) {
  auto& sock = impl_->ws.next_layer();
  if (!from.empty()) {
    sock.open(tcp::v4());
    sock.bind(tcp::endpoint(asio::ip::make_address(from), 0));
  }
  sock.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  impl_->ws.handshake("127.0.0.1:" + std::to_string(port), path);
  impl_->ws.text(true);
}

WsProbe::~WsProbe() {
  beast::error_code ec;
  // Closes the TCP socket without a WebSocket close frame, so the server sees the connection drop.
  impl_->ws.next_layer().close(ec);
  delete impl_;
}

void WsProbe::sendText(const std::string& text) {
  beast::error_code ec;
  // The error is dropped on purpose: if the server has gone, the next receive() shows it.
  impl_->ws.write(asio::buffer(text), ec);
}

std::optional<Json> WsProbe::receive(std::chrono::milliseconds timeout) {
  if (impl_->closed) return std::nullopt;
  impl_->buf.clear();
  auto ec = readWithin(impl_->io, impl_->ws.next_layer(), timeout,
                       [&](auto done) { impl_->ws.async_read(impl_->buf, std::move(done)); });
  if (ec) {
    // After a time-out the stream is unusable as well; the probe is done.
    impl_->closed = true;
    impl_->timedOut = ec == asio::error::timed_out;
    return std::nullopt;
  }
  return Json::parse(beast::buffers_to_string(impl_->buf.data()), nullptr, false);
}

// Messages with another op are read and thrown away, so expect them in the order they arrive.
// Running out of time also ends the probe, through receive().
std::optional<Json> WsProbe::expect(const std::string& op, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // At least 1 ms, as the deadline may have passed since the loop's check.
    auto m = receive(std::max(left, std::chrono::milliseconds(1)));
    if (!m) return std::nullopt;
    if (m->value("op", "") == op) return m;
  }
  return std::nullopt;
}

bool WsProbe::auth(const std::string& user, const std::string& token) {
  Json a = proto::rt::message(proto::rt::op::kAuth);
  a["username"] = user;
  a["token"] = token;
  send(a);
  // The very next message must be the acceptance; any other answer, a closed connection or silence
  // gives false.
  auto m = receive();
  return m && m->value("op", "") == proto::rt::op::kAuthed;
}

bool WsProbe::closedByServer(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!impl_->closed && std::chrono::steady_clock::now() < deadline) receive(timeout);
  // Reads whatever is still queued until the stream ends. A close frame, end of stream or reset
  // counts as the server's doing, a time-out does not.
  return impl_->closed && !impl_->timedOut;
}

bool waitUntil(const std::function<bool()>& pred, const std::function<void()>& poll, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Polling comes before the check, so pred sees what has just arrived.
    if (poll) poll();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last look after the deadline, so a condition met during the final sleep still counts, and
  // a zero time-out still checks once.
  if (poll) poll();
  return pred();
}

}  // namespace testing_support
