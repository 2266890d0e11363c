#include "room_traffic.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>

#include "protocol/content.h"
#include "protocol/realtime.h"
#include "protocol/text.h"

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;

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

Pool::Pool() {
  for (int i = 0; i < gThreads; ++i) {
    ios.push_back(std::make_unique<asio::io_context>(1));
    guards.push_back(
        std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(ios.back()->get_executor()));
  }
  for (auto& io : ios) threads.emplace_back([&io] { io->run(); });
}

Pool::~Pool() {
  for (auto& io : ios) io->stop();
  for (auto& t : threads) t.join();
}


std::vector<Client> connectAll(Pool& pool, std::uint16_t port, const std::string& path, int n,
                               const std::vector<Guest>* guests, Stats& st) {
  return connectAll(pool, std::vector<std::uint16_t>(static_cast<std::size_t>(n), port), path, guests, st);
}

std::vector<Client> connectAll(Pool& pool, const std::vector<std::uint16_t>& ports, const std::string& path,
                               const std::vector<Guest>* guests, Stats& st) {
  int n = static_cast<int>(ports.size());
  std::vector<Client> cs(n);
  std::atomic<int> ready{0};
  for (int i = 0; i < n; ++i) {
    cs[i].thread = i % gThreads;
    auto& io = *pool.ios[cs[i].thread];
    cs[i].ws = std::make_shared<Ws>(io);
    int t = cs[i].thread;
    std::string auth;
    if (guests) {
      proto::Json a = proto::rt::message(proto::rt::op::kAuth);
      a["username"] = (*guests)[i].id;
      a["token"] = (*guests)[i].token;
      auth = proto::dump(a);
    }
    auto ws = cs[i].ws;
    std::uint16_t port = ports[i];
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
        st.latency[t].push_back(static_cast<double>(nowMicros() - s));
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
        ws->send(raiseText(nowMicros()));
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
  return {static_cast<double>(n) / dt, percentile(all, 0.5), percentile(all, 0.99)};
}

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
        st.latency[t].push_back(static_cast<double>(nowMicros() - s));
        ws->send(raiseText(nowMicros()));
      };
      // In a room only the first of each pair starts; an echo client starts
      // half the window so both setups keep the same number in flight.
      int start = echo ? window / 2 : (i % 2 == 0 ? window : 0);
      for (int k = 0; k < start; ++k) ws->send(raiseText(nowMicros()));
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
  return {static_cast<double>(n) / dt, percentile(all, 0.5), percentile(all, 0.99)};
}

std::vector<Guest> loginAll(std::uint16_t port, const std::string& prefix, int n) {
  std::vector<Guest> guests(n);
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([&, t] {
      for (int i = t; i < n; i += 8) guests[i] = login(port, prefix + std::to_string(i));
    });
  for (auto& t : ts) t.join();
  return guests;
}

void pairUp(std::vector<Client>& cs, const std::string& prefix) {
  for (std::size_t r = 0; 2 * r + 1 < cs.size(); ++r) {
    proto::Json j = proto::rt::message(proto::rt::op::kJoinOrCreate);
    j["name"] = prefix + std::to_string(r);
    j["options"] = proto::rt::RoomOptions{}.toJson();
    auto text = proto::dump(j);
    auto a = cs[2 * r].ws, b = cs[2 * r + 1].ws;
    asio::post(a->executor(), [a, text] { a->send(text); });
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    asio::post(b->executor(), [b, text] { b->send(text); });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
}

}  // namespace bench
