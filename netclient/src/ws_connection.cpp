#include "ws_connection.h"

#include <boost/asio/post.hpp>

#include "protocol/realtime.h"

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

WsConnection::WsConnection(asio::io_context& io, Callbacks cb)
    : io_(io), ws_(io), resolver_(io), ping_(io), cb_(std::move(cb)) {}

void WsConnection::open(std::string host, std::uint16_t port, std::string path, std::string first) {
  auto self = shared_from_this();
  asio::post(io_, [self, host, port, path, first]() mutable {
    self->resolver_.async_resolve(
        host, std::to_string(port),
        [self, host, port, path, first](beast::error_code ec, asio::ip::tcp::resolver::results_type results) {
          if (ec) return self->fail("resolve: " + ec.message());
          beast::get_lowest_layer(self->ws_).expires_after(std::chrono::seconds(10));
          beast::get_lowest_layer(self->ws_).async_connect(
              results, [self, host, port, path, first](beast::error_code ec, const auto&) {
                if (ec) return self->fail("connect: " + ec.message());
                beast::get_lowest_layer(self->ws_).socket().set_option(asio::ip::tcp::no_delay(true));
                beast::get_lowest_layer(self->ws_).expires_never();
                websocket::stream_base::timeout t{};
                t.handshake_timeout = std::chrono::seconds(10);
                t.idle_timeout = websocket::stream_base::none();
                t.keep_alive_pings = false;
                self->ws_.set_option(t);
                self->ws_.read_message_max(4 * 1024 * 1024);
                std::string hostHeader = host + ":" + std::to_string(port);
                self->ws_.async_handshake(hostHeader, path, [self, first](beast::error_code ec) {
                  if (ec) return self->fail("handshake: " + ec.message());
                  self->open_ = true;
                  self->queue_.emplace_front(first, false);
                  if (!self->writing_) self->doWrite();
                  self->doRead();
                  self->schedulePing();
                });
              });
        });
  });
}

void WsConnection::send(std::string text) {
  ++pending_;
  asio::post(io_, [self = shared_from_this(), text = std::move(text)]() mutable {
    if (self->closed_ || self->closing_) {
      --self->pending_;
      return;
    }
    self->queue_.emplace_back(std::move(text), true);
    if (self->open_ && !self->writing_) self->doWrite();
  });
}

void WsConnection::close() {
  asio::post(io_, [self = shared_from_this()] {
    if (self->closed_ || self->closing_) return;
    self->closing_ = true;
    if (!self->open_) return self->fail("closed");
    if (!self->writing_) self->doWrite();
  });
}

void WsConnection::doRead() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return self->fail(ec == websocket::error::closed ? "closed" : ec.message());
    auto data = self->buffer_.data();
    std::string_view text(static_cast<const char*>(data.data()), data.size());
    std::string why;
    auto j = proto::parseObject(text, &why);
    self->buffer_.consume(self->buffer_.size());
    if (j && self->cb_.onMessage) self->cb_.onMessage(std::move(*j));
    self->doRead();
  });
}

void WsConnection::doWrite() {
  if (closed_) return;
  if (queue_.empty()) {
    writing_ = false;
    if (closing_) {
      ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
    }
    return;
  }
  writing_ = true;
  ws_.text(true);
  ws_.async_write(asio::buffer(queue_.front().first), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (self->queue_.front().second) --self->pending_;
    self->queue_.pop_front();
    if (ec) {
      self->writing_ = false;
      return self->fail("write: " + ec.message());
    }
    self->doWrite();
  });
}

void WsConnection::schedulePing() {
  ping_.expires_after(std::chrono::seconds(20));
  ping_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec || self->closed_ || self->closing_) return;
    self->queue_.emplace_back(proto::dump(proto::rt::message(proto::rt::op::kPing)), false);
    if (!self->writing_) self->doWrite();
    self->schedulePing();
  });
}

void WsConnection::fail(const std::string& why) {
  if (closed_) return;
  closed_ = true;
  ping_.cancel();
  beast::error_code ec;
  beast::get_lowest_layer(ws_).socket().close(ec);
  if (cb_.onClosed) cb_.onClosed(why);
}

}  // namespace net
