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
#include "protocol/content.h"
#include "protocol/realtime.h"
#include "protocol/text.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

int gThreads = 4;

std::string raiseText(std::int64_t micros) {
  proto::Content c = std::vector<std::int32_t>{static_cast<std::int32_t>(micros >> 32),
                                               static_cast<std::int32_t>(micros & 0xffffffff)};
  return R"({"v":1,"op":"raise","code":8,"content":")" + proto::rt::contentToWire(c) + "\"}";
}

// The send time carried in an event (or in an echoed raise); -1 for anything else.
std::int64_t sentAt(std::string_view text) {
  auto p = text.find("\"content\":\"");
  if (p == std::string_view::npos) return -1;
  p += 11;
  auto e = text.find('"', p);
  auto c = proto::rt::contentFromWire(std::string(text.substr(p, e - p)));
  if (!c) return -1;
  auto* v = std::get_if<std::vector<std::int32_t>>(&*c);
  if (!v || v->size() != 2) return -1;
  return (static_cast<std::int64_t>((*v)[0]) << 32) | static_cast<std::uint32_t>((*v)[1]);
}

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

struct Pool {
  std::vector<std::unique_ptr<asio::io_context>> ios;
  std::vector<std::thread> threads;
  std::vector<std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>>> guards;
  Pool() {
    for (int i = 0; i < gThreads; ++i) {
      ios.push_back(std::make_unique<asio::io_context>(1));
      guards.push_back(std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(ios.back()->get_executor()));
    }
    for (auto& io : ios) threads.emplace_back([&io] { io->run(); });
  }
  ~Pool() {
    for (auto& io : ios) io->stop();
    for (auto& t : threads) t.join();
  }
};

struct Stats {
  std::atomic<long> delivered{0};
  std::vector<std::vector<double>> latency;  // per io thread, microseconds
  std::atomic<bool> measuring{false};
};

struct Client {
  std::shared_ptr<bench::Ws> ws;
  int thread = 0;
};

// Connects `n` clients to path, authenticating each as guests[i] when given.
std::vector<Client> connectAll(Pool& pool, std::uint16_t port, const std::string& path, int n,
                               const std::vector<bench::Guest>* guests, Stats& st) {
  std::vector<Client> cs(n);
  std::atomic<int> ready{0};
  for (int i = 0; i < n; ++i) {
    cs[i].thread = i % gThreads;
    auto& io = *pool.ios[cs[i].thread];
    cs[i].ws = std::make_shared<bench::Ws>(io);
    int t = cs[i].thread;
    std::string auth;
    if (guests) {
      proto::Json a = proto::rt::message(proto::rt::op::kAuth);
      a["username"] = (*guests)[i].id;
      a["token"] = (*guests)[i].token;
      auth = proto::dump(a);
    }
    auto ws = cs[i].ws;
    asio::post(io, [ws, port, path, auth, &ready, &st, t] {
      ws->onMessage = [&st, t, &ready, gotAuth = auth.empty()](std::string_view m) mutable {
        if (!gotAuth) {
          if (m.find("\"authed\"") != std::string_view::npos) gotAuth = true, ++ready;
          return;
        }
        if (!st.measuring) return;
        auto s = sentAt(m);
        if (s < 0) return;
        ++st.delivered;
        st.latency[t].push_back(static_cast<double>(bench::nowMicros() - s));
      };
      ws->start(port, path, [ws, auth, &ready](bool ok) {
        if (!ok) return;
        if (auth.empty()) ++ready;
        else ws->send(auth);
      });
    });
  }
  while (ready < n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return cs;
}

struct Result {
  double throughput, p50, p99;
};

Result runRate(Pool& pool, std::vector<Client>& cs, Stats& st, double rate, double seconds) {
  for (auto& v : st.latency) v.clear();
  st.delivered = 0;
  st.measuring = true;
  std::atomic<bool> stop{false};
  std::vector<std::shared_ptr<asio::steady_timer>> timers;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    auto& io = *pool.ios[cs[i].thread];
    auto timer = std::make_shared<asio::steady_timer>(io);
    timers.push_back(timer);
    auto ws = cs[i].ws;
    auto period = std::chrono::microseconds(static_cast<long>(1e6 / rate));
    // Spread the first sends over one period.
    auto first = std::chrono::microseconds(static_cast<long>((1e6 / rate) * static_cast<double>(i) / cs.size()));
    asio::post(io, [timer, ws, period, first, &stop] {
      auto tick = std::make_shared<std::function<void()>>();
      *tick = [timer, ws, period, &stop, tick] {
        if (stop) return;
        ws->send(raiseText(bench::nowMicros()));
        timer->expires_at(timer->expiry() + period);
        timer->async_wait([tick](beast::error_code ec) {
          if (!ec) (*tick)();
        });
      };
      timer->expires_after(first);
      timer->async_wait([tick](beast::error_code ec) {
        if (!ec) (*tick)();
      });
    });
  }
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  long n = st.delivered;
  double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  stop = true;
  st.measuring = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<double> all;
  for (auto& v : st.latency) all.insert(all.end(), v.begin(), v.end());
  return {static_cast<double>(n) / dt, bench::percentile(all, 0.5), bench::percentile(all, 0.99)};
}

// Closed loop: every delivered event makes its receiver raise the next one.
Result runMax(std::vector<Client>& cs, Stats& st, int window, double seconds, bool echo) {
  for (auto& v : st.latency) v.clear();
  st.delivered = 0;
  st.measuring = true;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    auto ws = cs[i].ws;
    int t = cs[i].thread;
    asio::post(ws->executor(), [ws, t, &st, window, echo, i] {
      auto prev = ws->onMessage;
      ws->onMessage = [ws, &st, t](std::string_view m) {
        auto s = sentAt(m);
        if (s < 0 || !st.measuring) return;
        ++st.delivered;
        st.latency[t].push_back(static_cast<double>(bench::nowMicros() - s));
        ws->send(raiseText(bench::nowMicros()));
      };
      // In a room only the first of each pair starts; an echo client starts
      // half the window so both setups keep the same number in flight.
      int start = echo ? window / 2 : (i % 2 == 0 ? window : 0);
      for (int k = 0; k < start; ++k) ws->send(raiseText(bench::nowMicros()));
    });
  }
  auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  long n = st.delivered;
  double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  st.measuring = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<double> all;
  for (auto& v : st.latency) all.insert(all.end(), v.begin(), v.end());
  return {static_cast<double>(n) / dt, bench::percentile(all, 0.5), bench::percentile(all, 0.99)};
}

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
    std::vector<bench::Guest> guests(clients);
    std::vector<std::thread> ts;
    for (int t = 0; t < 8; ++t)
      ts.emplace_back([&, t] {
        for (int i = t; i < clients; i += 8) guests[i] = bench::login(server.port, "bench-" + std::to_string(i));
      });
    for (auto& t : ts) t.join();
    Pool pool;
    Stats st;
    st.latency.resize(gThreads);
    auto cs = connectAll(pool, server.port, "/v1/room", clients, &guests, st);
    // Pairs meet by name: the first creates, the second joins.
    for (int r = 0; r < rooms; ++r) {
      proto::Json j = proto::rt::message(proto::rt::op::kJoinOrCreate);
      j["name"] = "bench-room-" + std::to_string(r);
      j["options"] = proto::rt::RoomOptions{}.toJson();
      auto text = proto::dump(j);
      auto a = cs[2 * r].ws, b = cs[2 * r + 1].ws;
      asio::post(a->executor(), [a, text] { a->send(text); });
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      asio::post(b->executor(), [b, text] { b->send(text); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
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
