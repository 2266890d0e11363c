// Room load: N clients in N/2 rooms raising events, against a raw loopback
// WebSocket echo measured in the same run with the same clients and load.
//   bench_room_load [--rooms 1000] [--rate 10] [--seconds 5] [--window 8]
// Two phases each: "rate" (every client raises `rate` events a second; the
// latency sender -> receiver), and "max" (each room keeps `window` events in
// flight, ping-pong; the throughput).

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "bench_common.h"
#include "room_traffic.h"
#include "protocol/content.h"
#include "protocol/realtime.h"
#include "protocol/text.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

using namespace bench;

namespace {

// A raw WebSocket echo server on its own thread: the baseline.
class Echo {
 public:
  Echo() : acc_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~Echo() {
    io_.stop();
    thread_.join();
  }
  std::uint16_t port() const { return acc_.local_endpoint().port(); }

 private:
  struct Session : std::enable_shared_from_this<Session> {
    explicit Session(tcp::socket s) : ws(std::move(s)) {}
    websocket::stream<tcp::socket> ws;
    beast::flat_buffer in;
    std::deque<std::string> q;
    bool writing = false;
    void read() {
      ws.async_read(in, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return;
        self->q.push_back(beast::buffers_to_string(self->in.data()));
        self->in.consume(self->in.size());
        if (!self->writing) self->write();
        self->read();
      });
    }
    void write() {
      if (q.empty()) {
        writing = false;
        return;
      }
      writing = true;
      ws.text(true);
      ws.async_write(asio::buffer(q.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        self->q.pop_front();
        if (ec) return;
        self->write();
      });
    }
  };
  void accept() {
    acc_.async_accept([this](beast::error_code ec, tcp::socket s) {
      if (!ec) {
        s.set_option(tcp::no_delay(true));
        auto session = std::make_shared<Session>(std::move(s));
        session->ws.async_accept([session](beast::error_code ec) {
          if (!ec) session->read();
        });
      }
      accept();
    });
  }
  asio::io_context io_{1};
  tcp::acceptor acc_;
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  int rooms = 1000, window = 8;
  double rate = 10, seconds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--rooms") rooms = std::atoi(argv[i + 1]);
    else if (a == "--rate") rate = std::atof(argv[i + 1]);
    else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--window") window = std::atoi(argv[i + 1]);
  }
  bench::raiseFdLimit();
  int clients = rooms * 2;
  std::printf("room load: %d clients in %d rooms, %.0f events/s each in the rate phase, window %d in the max phase\n",
              clients, rooms, rate, window);

  Result echoRate, echoMax, roomRate, roomMax;
  {
    Echo echo;
    Pool pool;
    Stats st;
    st.latency.resize(gThreads);
    auto cs = connectAll(pool, echo.port(), "/", clients, nullptr, st);
    echoRate = runRate(pool, cs, st, rate, seconds);
    echoMax = runMax(cs, st, window, seconds, true);
  }
  {
    bench::Server server({"--ws-rate", "100000", "--max-connections", "100000"});
    auto guests = bench::loginAll(server.port, "bench-", clients);
    Pool pool;
    Stats st;
    st.latency.resize(gThreads);
    auto cs = connectAll(pool, server.port, "/v1/room", clients, &guests, st);
    // Pairs meet by name: the first creates, the second joins.
    bench::pairUp(cs, "bench-room-");
    roomRate = runRate(pool, cs, st, rate, seconds);
    roomMax = runMax(cs, st, window, seconds, false);
    std::printf("poolserver RSS with %d connections: %ld KiB\n", clients, server.rssKiB());
  }
  auto line = [](const char* name, const Result& r) {
    std::printf("  %-22s %10.0f msgs/s   p50 %8.0f us   p99 %8.0f us\n", name, r.throughput, r.p50, r.p99);
  };
  std::printf("rate phase (offered %.0f msgs/s):\n", clients * rate);
  line("raw WebSocket echo", echoRate);
  line("poolserver rooms", roomRate);
  std::printf("max phase:\n");
  line("raw WebSocket echo", echoMax);
  line("poolserver rooms", roomMax);
  std::printf("room throughput / echo throughput (max phase): %.2f (goal >= 0.50); rate-phase p99 %.2f ms (goal < 5 ms)\n",
              echoMax.throughput > 0 ? roomMax.throughput / echoMax.throughput : 0.0, roomRate.p99 / 1000.0);
  return 0;
}
