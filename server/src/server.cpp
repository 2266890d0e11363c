#include "server.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "log.h"
#include "protocol/backend.h"
#include "protocol/limits.h"
#include "protocol/realtime.h"

namespace srv {

namespace asio = boost::asio;
using asio::ip::tcp;
namespace be = proto::backend;

Server::Server(const Config& config, Store& store)
    : config_(config),
      store_(store),
      workers_(static_cast<std::size_t>(config.workers)),
      acceptor_(io_),
      signals_(io_, SIGTERM, SIGINT),
      drainTimer_(io_),
      purgeTimer_(io_),
      realtime_(io_, workers_, store, config),
      backend_(store, config, [this](std::vector<std::string> hashes) {
        asio::post(io_, [this, hashes = std::move(hashes)] { realtime_.revoke(hashes, proto::rt::reason::kLoggedOut); });
      }) {}

void Server::run() {
  tcp::endpoint ep(asio::ip::make_address(config_.listenHost), config_.listenPort);
  acceptor_.open(ep.protocol());
  acceptor_.set_option(asio::socket_base::reuse_address(true));
  acceptor_.bind(ep);
  acceptor_.listen(asio::socket_base::max_listen_connections);
  auto port = acceptor_.local_endpoint().port();
  log::info("poolserver: serving on {}:{} with {} storage (HTTP, /v1/room, /v1/chat)", config_.listenHost, port,
            store_.kind());
  if (!config_.readyFile.empty()) {
    std::string tmp = config_.readyFile + ".tmp";
    std::ofstream(tmp) << port << "\n";
    std::filesystem::rename(tmp, config_.readyFile);
  }
  signals_.async_wait([this](boost::system::error_code ec, int sig) {
    if (ec) return;
    log::info("poolserver: signal {} received; draining", sig);
    shutdown();
  });
  realtime_.startSweep();
  schedulePurge();
  asio::co_spawn(io_, acceptLoop(), asio::detached);
  io_.run();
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

asio::awaitable<void> Server::acceptLoop() {
  for (;;) {
    boost::system::error_code ec;
    tcp::socket socket = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      if (stopping_ || ec == asio::error::operation_aborted) co_return;
      // Out of descriptors and the like: wait a moment instead of spinning.
      log::warn("poolserver: accept failed: {}", ec.message());
      asio::steady_timer t(io_, std::chrono::milliseconds(50));
      co_await t.async_wait(asio::use_awaitable);
      continue;
    }
    if (httpStreams_.size() + realtime_.count() >= config_.maxConnections) {
      socket.close(ec);
      continue;
    }
    socket.set_option(tcp::no_delay(true), ec);
    socket.set_option(asio::socket_base::keep_alive(true), ec);
    asio::co_spawn(io_, httpSession(std::move(socket)), asio::detached);
  }
}

namespace {

http::response<http::string_body> answer(const HttpAnswer& a, unsigned version, bool keepAlive) {
  http::response<http::string_body> res{static_cast<http::status>(a.status), version};
  res.set(http::field::server, "poolserver");
  res.set(http::field::content_type, "application/json");
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(keepAlive);
  res.body() = a.body;
  res.prepare_payload();
  return res;
}

}  // namespace

asio::awaitable<void> Server::httpSession(tcp::socket socket) {
  boost::system::error_code ec;
  auto peer = socket.remote_endpoint(ec);
  std::string remote = ec ? "unknown" : peer.address().to_string();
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
      std::make_shared<WsSession>(std::move(stream), *handler, realtime_)->start(parser.release());
      co_return;
    }
    HttpRequest r{std::string(req.method_string()),
                  std::string(req.target()),
                  std::string(req[http::field::content_type]),
                  std::string(req[http::field::authorization]),
                  std::move(req.body()),
                  remote};
    auto started = std::chrono::steady_clock::now();
    ++inflight_;
    HttpAnswer a = co_await asio::co_spawn(
        workers_, [&]() -> asio::awaitable<HttpAnswer> { co_return backend_.handle(r); }, asio::use_awaitable);
    --inflight_;
    if (config_.verbose)
      log::info("http: {} {} {} {} ms", r.method, r.target.substr(0, r.target.find('?')), a.status,
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    auto res = answer(a, req.version(), req.keep_alive() && !stopping_);
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !res.keep_alive()) break;
  }
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

void Server::shutdown() {
  if (stopping_) return;
  stopping_ = true;
  boost::system::error_code ec;
  acceptor_.close(ec);
  realtime_.stopSweep();
  purgeTimer_.cancel();
  realtime_.closeAll(proto::rt::reason::kServerShutdown);
  drain(0);
}

// Waits (up to 5 s) for answers in progress and for every WebSocket to have
// sent its last messages and close frame, then closes the rest and stops.
void Server::drain(int ticks) {
  if ((inflight_ == 0 && realtime_.unflushed() == 0) || ticks >= 100) {
    for (auto* s : httpStreams_) s->socket().close();
    io_.stop();
    return;
  }
  drainTimer_.expires_after(std::chrono::milliseconds(50));
  drainTimer_.async_wait([this, ticks](boost::system::error_code ec) {
    if (!ec) drain(ticks + 1);
  });
}

}  // namespace srv
