#include "server.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "log.h"
#include "proxy_header.h"
#include "protocol/backend.h"
#include "protocol/limits.h"
#include "protocol/realtime.h"

namespace srv {

namespace asio = boost::asio;
using asio::ip::tcp;
namespace be = proto::backend;

namespace {

// Monitors get connections of their own, kept out of the public limit.
constexpr int kMonitorConnections = 16;
// How long a connection's next request waits after a busy or rate-limited answer.
constexpr auto kRefusalPause = std::chrono::milliseconds(100);

// Descriptors kept back from client connections: storage, the listeners,
// monitors, recovery mail and the process's own.
std::size_t descriptorReserve(const Config& c) {
  return 64 + static_cast<std::size_t>(c.workers) + kMonitorConnections;
}

maker::Settings makerSettings(const Config& config) {
  maker::Settings s;
  s.dataFolder = config.makerData;
  s.mode = maker::parseMode(config.makerMode).value_or(maker::Mode::Normal);
  s.delay = std::chrono::milliseconds(static_cast<long>(config.makerDelay * 1000));
  s.publicUrl = config.makerPublicUrl;
  return s;
}

}  // namespace

Server::Server(const Config& config, Store& store)
    : config_(config),
      store_(store),
      limits_(connectionsThatFit(config.maxConnections, descriptorReserve(config)), config.maxConnectionsPerAddress),
      workers_(static_cast<std::size_t>(config.workers)),
      acceptor_(io_),
      monitor_(io_),
      signals_(io_, SIGTERM, SIGINT),
      drainTimer_(io_),
      purgeTimer_(io_),
      realtime_(io_, workers_, store, config, metrics_),
      backend_(store, config, metrics_, [this](std::vector<std::string> hashes) {
        asio::post(io_, [this, hashes = std::move(hashes)] { realtime_.revoke(hashes, proto::rt::reason::kLoggedOut); });
      }),
      maker_(makerSettings(config)) {
  if (!config.redis.empty()) {
    cluster::RedisAddress address;
    cluster::RedisAddress::parse(config.redis, address);
    node_ = std::make_unique<cluster::Node>(io_, address);
    rooms_.attach(*node_, realtime_);
    chat_.attach(*node_);
  }
  if (config.maxConnections > limits_.limit())
    log::warn("poolserver: --max-connections {} is beyond what the descriptor limit allows; holding at most {}",
              config.maxConnections, limits_.limit());
}

namespace {

std::uint16_t listenOn(tcp::acceptor& a, const std::string& host, std::uint16_t port) {
  tcp::endpoint ep(asio::ip::make_address(host), port);
  a.open(ep.protocol());
  a.set_option(asio::socket_base::reuse_address(true));
  a.bind(ep);
  a.listen(asio::socket_base::max_listen_connections);
  return a.local_endpoint().port();
}

}  // namespace

void Server::run() {
  auto port = listenOn(acceptor_, config_.listenHost, config_.listenPort);
  log::info("poolserver: serving on {}:{} with {} storage (HTTP, /v1/room, /v1/chat, /maker/v1/)", config_.listenHost, port,
            store_.kind());
  log::info("poolserver: holding at most {} connections{}", limits_.limit(),
            config_.maxConnectionsPerAddress ? fmt::format(", {} per address", config_.maxConnectionsPerAddress) : "");
  std::string ready = std::to_string(port) + "\n";
  if (!config_.metricsHost.empty()) {
    auto mport = listenOn(monitor_, config_.metricsHost, config_.metricsPort);
    log::info("poolserver: monitors on {}:{} (/metrics, /health)", config_.metricsHost, mport);
    ready += std::to_string(mport) + "\n";
  }
  if (!config_.readyFile.empty()) {
    std::string tmp = config_.readyFile + ".tmp";
    std::ofstream(tmp) << ready;
    std::filesystem::rename(tmp, config_.readyFile);
  }
  signals_.async_wait([this](boost::system::error_code ec, int sig) {
    if (ec) return;
    log::info("poolserver: signal {} received; draining", sig);
    shutdown();
  });
  if (node_) {
    log::info("poolserver: node {} of the cluster at {}", node_->id(), config_.redis);
    node_->start();
  }
  realtime_.startSweep();
  schedulePurge();
  asio::co_spawn(io_, acceptLoop(), asio::detached);
  if (monitor_.is_open()) asio::co_spawn(io_, monitorLoop(), asio::detached);
  io_.run();
  // Let the closed connections' handlers run out (briefly), so that none
  // outlives the services it belongs to when they are destroyed.
  io_.restart();
  io_.run_for(std::chrono::seconds(2));
  if (node_) node_->stop();
  workers_.join();
  log::info("poolserver: stopped");
}

void Server::schedulePurge() {
  purgeTimer_.expires_after(std::chrono::minutes(10));
  purgeTimer_.async_wait([this](boost::system::error_code ec) {
    if (ec || stopping_) return;
    asio::post(workers_, [this] {
      try {
        store_.purgeExpired(std::time(nullptr));
      } catch (const std::exception& e) {
        log::error("storage: purge of expired tokens failed: {}", e.what());
      }
    });
    schedulePurge();
  });
}

asio::awaitable<std::optional<tcp::socket>> Server::acceptNext(tcp::acceptor& acceptor) {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (!ec) co_return std::move(socket);
    if (stopping_ || ec == asio::error::operation_aborted) co_return std::nullopt;
    // Out of descriptors and the like: wait a moment instead of spinning.
    log::warn("poolserver: accept failed: {}", ec.message());
    asio::steady_timer t(io_, std::chrono::milliseconds(50));
    co_await t.async_wait(asio::use_awaitable);
  }
}

bool Server::trustedProxy(const asio::ip::address& a) const {
  for (const auto& t : config_.trustedProxies)
    if (t == a || (a.is_v6() && a.to_v6().is_v4_mapped() && t == asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6())))
      return true;
  return false;
}

namespace {

// Closed at once with a reset, so a refused socket leaves nothing behind.
void closeWithReset(tcp::socket& socket) {
  boost::system::error_code ec;
  socket.set_option(asio::socket_base::linger(true, 0), ec);
  socket.close(ec);
}

}  // namespace

std::optional<ConnectionLimits::Slot> Server::takeSlot(tcp::socket& socket, const std::string& key) {
  std::string refusal;
  auto slot = limits_.take(key, refusal);
  if (slot) return slot;
  closeWithReset(socket);
  metrics_.connectionRefused(refusal);
  auto now = std::chrono::steady_clock::now();
  if (now - lastRefusalWarning_ > std::chrono::minutes(1)) {
    lastRefusalWarning_ = now;
    log::warn("poolserver: refusing connections ({}); {} open", refusal, limits_.open());
  }
  return std::nullopt;
}

asio::awaitable<void> Server::acceptLoop() {
  for (;;) {
    auto next = co_await acceptNext(acceptor_);
    if (!next) co_return;
    tcp::socket socket = std::move(*next);
    boost::system::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    socket.set_option(asio::socket_base::keep_alive(true), ec);
    auto peer = socket.remote_endpoint(ec);
    if (!ec && trustedProxy(peer.address())) {
      asio::co_spawn(io_, proxiedSession(std::move(socket)), asio::detached);
      continue;
    }
    std::string remote = ec ? "unknown" : addressKey(peer.address());
    auto slot = takeSlot(socket, remote);
    if (!slot) continue;
    asio::co_spawn(io_, httpSession(std::move(socket), std::move(remote), std::move(*slot)), asio::detached);
  }
}

asio::awaitable<void> Server::proxiedSession(tcp::socket socket) {
  boost::system::error_code ec;
  auto proxyAddress = socket.remote_endpoint(ec).address();
  beast::tcp_stream stream(std::move(socket));
  stream.expires_after(std::chrono::seconds(5));
  // Exactly the header's bytes: what follows is the client's HTTP.
  std::string header(proxy::kPrefix, '\0');
  co_await asio::async_read(stream, asio::buffer(header), asio::redirect_error(asio::use_awaitable, ec));
  std::optional<proxy::Header> parsed;
  proxy::Kind kind = ec ? proxy::Kind::Invalid : proxy::kindOf(header);
  if (kind == proxy::Kind::V1) {
    while (!ec && header.size() < proxy::kMaxLine && header.substr(header.size() - 2) != "\r\n") {
      char c;
      co_await asio::async_read(stream, asio::buffer(&c, 1), asio::redirect_error(asio::use_awaitable, ec));
      header.push_back(c);
    }
    if (!ec) parsed = proxy::parseV1(header);
  } else if (kind == proxy::Kind::V2) {
    header.push_back('\0');
    co_await asio::async_read(stream, asio::buffer(&header[proxy::kPrefix], 1), asio::redirect_error(asio::use_awaitable, ec));
    auto length = ec ? std::nullopt : proxy::v2BlockLength(header);
    if (length) {
      header.resize(16 + *length);
      co_await asio::async_read(stream, asio::buffer(&header[16], *length), asio::redirect_error(asio::use_awaitable, ec));
      if (!ec) parsed = proxy::parseV2(header);
    }
  }
  if (!parsed) {
    // A trusted proxy always names the client first; anything else is a
    // misconfigured proxy (or something that is not the proxy at all).
    metrics_.connectionRefused("proxy_header");
    auto now = std::chrono::steady_clock::now();
    if (now - lastProxyWarning_ > std::chrono::minutes(1)) {
      lastProxyWarning_ = now;
      log::warn("poolserver: a connection from the trusted proxy {} had no valid PROXY header; closed",
                proxyAddress.to_string());
    }
    closeWithReset(stream.socket());
    co_return;
  }
  stream.expires_never();
  tcp::socket socket2 = stream.release_socket();
  // A header that names no client (LOCAL, UNKNOWN: the proxy's health
  // checks) is the proxy's own connection: it counts only towards the total,
  // so a proxy whose share is used up is not taken for a dead node.
  std::string remote = addressKey(parsed->source.value_or(proxyAddress));
  auto slot = takeSlot(socket2, parsed->source ? remote : std::string());
  if (!slot) co_return;
  co_await httpSession(std::move(socket2), std::move(remote), std::move(*slot));
}

namespace {

http::response<http::string_body> answer(const HttpAnswer& a, unsigned version, bool keepAlive,
                                         const char* contentType = "application/json") {
  http::response<http::string_body> res{static_cast<http::status>(a.status), version};
  res.set(http::field::server, "poolserver");
  res.set(http::field::content_type, contentType);
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(keepAlive);
  res.body() = a.body;
  res.prepare_payload();
  return res;
}

}  // namespace

asio::awaitable<void> Server::httpSession(tcp::socket socket, std::string remote, ConnectionLimits::Slot slot) {
  boost::system::error_code ec;
  beast::tcp_stream stream(std::move(socket));
  httpStreams_.insert(&stream);
  struct Forget {
    std::set<beast::tcp_stream*>& s;
    beast::tcp_stream* p;
    ~Forget() { s.erase(p); }
  } forget{httpStreams_, &stream};
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(8 * 1024);
    parser.body_limit(proto::limits::kHttpBody);
    stream.expires_after(std::chrono::seconds(30));
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (ec == http::error::body_limit || ec == http::error::header_limit) {
        auto res = answer(BackendService::error(413, be::err::kTooLarge, "the request is over the size limit"), 11, false);
        co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
      } else if (ec.category() == beast::error_code(http::error::end_of_stream).category() && ec != http::error::end_of_stream &&
                 ec != http::error::partial_message) {
        auto res = answer(BackendService::error(400, be::err::kInvalidRequest, "malformed HTTP request"), 11, false);
        co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
      }
      break;
    }
    auto& req = parser.get();
    if (websocket::is_upgrade(req)) {
      std::string target(req.target());
      WsHandler* handler = target == be::path::kRoomService ? static_cast<WsHandler*>(&rooms_)
                           : target == be::path::kChatService ? static_cast<WsHandler*>(&chat_)
                                                              : nullptr;
      if (!handler || stopping_) {
        bool otherVersion = target.rfind("/v", 0) == 0 && target.rfind("/v1/", 0) != 0;
        auto res = answer(stopping_       ? BackendService::error(503, be::err::kBusy, "the server is stopping")
                          : otherVersion ? BackendService::error(400, be::err::kUnsupportedVersion, "this server speaks /v1/")
                                         : BackendService::error(404, be::err::kNotFound, "no WebSocket service here"),
                          req.version(), false);
        co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
        break;
      }
      httpStreams_.erase(&stream);
      std::make_shared<WsSession>(std::move(stream), *handler, realtime_, std::move(slot))->start(parser.release());
      co_return;
    }
    if (std::string_view target(req.target().data(), req.target().size()); maker::Service::owns(target)) {
      // the maker's web service: quick, storage-free answers made here
      auto started = std::chrono::steady_clock::now();
      auto host = req[http::field::host];
      maker::Answer m = maker_.handle(std::string(req.method_string()), target, std::string_view(host.data(), host.size()));
      if (m.delay.count() > 0) {
        asio::steady_timer wait(io_, m.delay);
        co_await wait.async_wait(asio::redirect_error(asio::use_awaitable, ec));
      }
      double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      metrics_.httpAnswer(maker::Service::routeOf(target), m.status, seconds);
      if (config_.verbose)
        log::info("http: GET {} {} {:.1f} ms", target.substr(0, target.find('?')), m.status, seconds * 1000);
      auto res = answer(HttpAnswer{m.status, std::move(m.body)}, req.version(), req.keep_alive() && !stopping_);
      res.set(http::field::content_type, m.contentType);
      co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
      if (ec || !res.keep_alive()) break;
      continue;
    }
    HttpRequest r{std::string(req.method_string()),
                  std::string(req.target()),
                  std::string(req[http::field::content_type]),
                  std::string(req[http::field::authorization]),
                  std::move(req.body()),
                  remote};
    auto started = std::chrono::steady_clock::now();
    std::string path = r.target.substr(0, r.target.find('?'));
    HttpAnswer a;
    if (path == be::path::kHealth) {
      // Needs no storage: answered here, so it stays quick whatever the workers do.
      a = backend_.health(r.method);
    } else {
      ++inflight_;
      a = co_await asio::co_spawn(workers_, backend_.handle(r), asio::use_awaitable);
      --inflight_;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    metrics_.httpAnswer(BackendService::routeOf(path), a.status, seconds);
    if (config_.verbose) log::info("http: {} {} {} {:.1f} ms", r.method, path, a.status, seconds * 1000);
    auto res = answer(a, req.version(), req.keep_alive() && !stopping_);
    bool refused = a.status == 429 || a.status == 503;
    if (refused) res.set(http::field::retry_after, "1");
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !res.keep_alive()) break;
    if (refused) {
      // The refusal itself goes out at once; the connection's next request
      // waits a moment, so a client that asks again at once cannot keep the
      // network thread busy answering it.
      asio::steady_timer pause(io_, kRefusalPause);
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
  }
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

Metrics::Gauges Server::gauges() {
  Metrics::Gauges g;
  g.httpConnections = httpStreams_.size();
  g.roomConnections = realtime_.count(rooms_);
  g.chatConnections = realtime_.count(chat_);
  g.connectionLimit = limits_.limit();
  g.rooms = rooms_.roomCount();
  if (node_) {
    g.clustered = true;
    g.clusterUp = node_->up();
    g.remotePlayers = rooms_.remotePlayers();
    g.redisBacklog = node_->backlog();
  }
  auto& q = backend_.hasher().queue();
  g.hashRunning = q.running();
  g.hashWaiting = q.waiting();
  g.hashCapacity = q.capacity();
  return g;
}

asio::awaitable<void> Server::monitorLoop() {
  for (;;) {
    auto next = co_await acceptNext(monitor_);
    if (!next) co_return;
    if (monitorConnections_ >= kMonitorConnections) {
      boost::system::error_code ec;
      next->close(ec);
      continue;
    }
    asio::co_spawn(io_, monitorSession(std::move(*next)), asio::detached);
  }
}

// GET /metrics and GET /health, for monitors on their own address.
asio::awaitable<void> Server::monitorSession(tcp::socket socket) {
  ++monitorConnections_;
  struct Count {
    int& n;
    ~Count() { --n; }
  } count{monitorConnections_};
  boost::system::error_code ec;
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;
  for (;;) {
    http::request_parser<http::empty_body> parser;
    parser.header_limit(8 * 1024);
    stream.expires_after(std::chrono::seconds(30));
    co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) break;
    auto& req = parser.get();
    std::string path(req.target().substr(0, req.target().find('?')));
    bool get = req.method() == http::verb::get || req.method() == http::verb::head;
    http::response<http::string_body> res;
    if (path == "/metrics" && get) {
      res = answer(HttpAnswer{200, metrics_.render(gauges())}, req.version(), req.keep_alive(),
                   "text/plain; version=0.0.4; charset=utf-8");
    } else if (path == be::path::kHealth) {
      res = answer(backend_.health(std::string(req.method_string())), req.version(), req.keep_alive());
    } else {
      res = answer(get ? BackendService::error(404, be::err::kNotFound, "monitors find /metrics and /health here")
                       : BackendService::error(405, be::err::kMethodNotAllowed, "use GET"),
                   req.version(), req.keep_alive());
    }
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !res.keep_alive() || stopping_) break;
  }
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

void Server::shutdown() {
  if (stopping_) return;
  stopping_ = true;
  boost::system::error_code ec;
  acceptor_.close(ec);
  monitor_.close(ec);
  realtime_.stopSweep();
  purgeTimer_.cancel();
  realtime_.closeAll(proto::rt::reason::kServerShutdown);
  // The other nodes forget this one at once instead of waiting for its heartbeat to run out.
  if (node_) node_->leave();
  drain(0);
}

// Waits (up to 5 s) for answers in progress and for every WebSocket to have
// sent its last messages and close frame, then closes the rest and stops.
void Server::drain(int ticks) {
  if ((inflight_ == 0 && realtime_.unflushed() == 0) || ticks >= 100) {
    for (auto* s : httpStreams_) s->socket().close();
    realtime_.abortAll();
    signals_.cancel();
    io_.stop();
    return;
  }
  drainTimer_.expires_after(std::chrono::milliseconds(50));
  drainTimer_.async_wait([this, ticks](boost::system::error_code ec) {
    if (!ec) drain(ticks + 1);
  });
}

}  // namespace srv
