#include "bench_common.h"
#include "cluster_env.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

long raiseFdLimit() {
  rlimit r{};
  // A privileged run may raise the hard limit too; otherwise the soft one
  // goes up to the hard one.
  rlimit wide{200000, 200000};
  if (setrlimit(RLIMIT_NOFILE, &wide) == 0) return 200000;
  getrlimit(RLIMIT_NOFILE, &r);
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
  getrlimit(RLIMIT_NOFILE, &r);
  return static_cast<long>(r.rlim_cur);
}

Server::Server(std::vector<std::string> extra) {
  dir = (std::filesystem::temp_directory_path() / ("poolserver-bench-" + std::to_string(getpid()) + "-" +
                                                    std::to_string(nowMicros())))
            .string();
  std::filesystem::create_directories(dir);
  std::string ready = dir + "/ready";
  std::vector<std::string> args = {POOLSERVER_PATH, "--db", "sqlite:" + dir + "/pool.db", "--listen", "127.0.0.1:0",
                                   "--ready-file", ready, "--login-rate-ip", "100000000", "--login-rate-account",
                                   "100000000", "--login-failures-account", "100000000",
                                   // The load tools are one host.
                                   "--max-connections-per-ip", "0"};
  for (auto& a : extra) args.push_back(a);
  pid = fork();
  if (pid == 0) {
    freopen((dir + "/server.log").c_str(), "w", stderr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(ready);
  int p = 0;
  in >> p;
  port = static_cast<std::uint16_t>(p);
  if (!port) throw std::runtime_error("poolserver did not start; see " + dir + "/server.log");
}

Server::~Server() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    int st;
    waitpid(pid, &st, 0);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

long Server::rssKiB() const { return rssOf(pid); }

Http::Http(std::uint16_t port) : sock_(io_) { sock_.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port)); }

namespace {

int exchange(tcp::socket& sock, beast::flat_buffer& buf, http::request<http::string_body>& req, std::string& body) {
  req.set(http::field::host, "127.0.0.1");
  req.keep_alive(true);
  req.prepare_payload();
  http::write(sock, req);
  http::response<http::string_body> res;
  http::read(sock, buf, res);
  body = res.body();
  return static_cast<int>(res.result_int());
}

}  // namespace

int Http::post(const std::string& target, const std::string& body, const std::string& bearer) {
  http::request<http::string_body> req{http::verb::post, target, 11};
  req.set(http::field::content_type, "application/json");
  if (!bearer.empty()) req.set(http::field::authorization, "Bearer " + bearer);
  req.body() = body;
  return exchange(sock_, buf_, req, lastBody);
}

int Http::get(const std::string& target) {
  http::request<http::string_body> req{http::verb::get, target, 11};
  return exchange(sock_, buf_, req, lastBody);
}

Guest login(std::uint16_t port, const std::string& customId) {
  Http h(port);
  Guest g;
  if (h.post("/v1/login/custom", nlohmann::json{{"custom_id", customId}}.dump(), "") != 200)
    throw std::runtime_error("login failed");
  auto j = nlohmann::json::parse(h.lastBody);
  g.id = j["player_id"];
  g.session = j["session_token"];
  if (h.post("/v1/token/service", R"({"app_id":"bench"})", g.session) != 200) throw std::runtime_error("token failed");
  g.token = nlohmann::json::parse(h.lastBody)["token"];
  return g;
}

void Ws::start(std::uint16_t port, const std::string& path, std::function<void(bool)> ready) {
  auto self = shared_from_this();
  beast::get_lowest_layer(ws_).async_connect(
      tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), [self, path, ready, port](beast::error_code ec) {
        if (ec) return ready(false);
        beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
        self->ws_.async_handshake("127.0.0.1:" + std::to_string(port), path, [self, ready](beast::error_code ec) {
          if (ec) return ready(false);
          self->ws_.text(true);
          self->read();
          ready(true);
        });
      });
}

void Ws::send(std::string text) {
  q_.push_back(std::move(text));
  if (!writing_) write();
}

void Ws::read() {
  ws_.async_read(buf_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return;
    auto d = self->buf_.data();
    if (self->onMessage) self->onMessage(std::string_view(static_cast<const char*>(d.data()), d.size()));
    self->buf_.consume(self->buf_.size());
    self->read();
  });
}

void Ws::write() {
  if (q_.empty()) {
    writing_ = false;
    return;
  }
  writing_ = true;
  ws_.async_write(asio::buffer(q_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->q_.pop_front();
    if (ec) {
      self->writing_ = false;
      return;
    }
    self->write();
  });
}

}  // namespace bench
