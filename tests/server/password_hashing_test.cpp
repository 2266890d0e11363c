// Password hashing: the cap on Argon2id work running at once, and the equal
// cost of an unknown address and a wrong password.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "concurrency_gate.h"
#include "protocol/backend.h"
#include "security.h"
#include "server_process.h"

namespace {

using namespace testing_support;
using namespace std::chrono_literals;
namespace path = proto::backend::path;
using proto::Json;
using srv::ConcurrencyGate;

// Waits (briefly) until the gate shows `n` callers waiting for a seat.
bool waitingReaches(const ConcurrencyGate& gate, int n) {
  auto until = std::chrono::steady_clock::now() + 5s;
  while (gate.waiting() != n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  return gate.waiting() == n;
}

TEST(ConcurrencyGate, SeatsBeyondTheCapWaitAndBeyondTheQueueAreTurnedAway) {
  struct Case {
    int concurrency, queue;
  } cases[] = {{1, 0}, {1, 2}, {3, 1}};
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << "concurrency " << c.concurrency << ", queue " << c.queue);
    ConcurrencyGate gate(c.concurrency, c.queue);
    for (int i = 0; i < c.concurrency; ++i) ASSERT_TRUE(gate.enter());
    EXPECT_EQ(gate.inside(), c.concurrency);

    // Fill the queue with callers that block until a seat frees, then pass through.
    std::atomic<int> admitted{0}, peakInside{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < c.queue; ++i)
      waiters.emplace_back([&] {
        if (!gate.enter()) return;
        int now = gate.inside();
        for (int seen = peakInside.load(); now > seen && !peakInside.compare_exchange_weak(seen, now);) {
        }
        ++admitted;
        gate.leave();
      });
    ASSERT_TRUE(waitingReaches(gate, c.queue));
    // Asked on its own thread, so a gate that wrongly queues it fails the test instead of hanging it.
    auto beyond = std::async(std::launch::async, [&] { return gate.enter(); });
    bool answered = beyond.wait_for(2s) == std::future_status::ready;
    EXPECT_TRUE(answered && !beyond.get()) << "a caller beyond the queue must be turned away at once";
    EXPECT_EQ(admitted.load(), 0);

    // Given-back seats admit the waiters, never more than the cap inside at once.
    for (int i = 0; i < c.concurrency; ++i) gate.leave();
    if (!answered && beyond.get()) gate.leave();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(admitted.load(), c.queue);
    EXPECT_LE(peakInside.load(), c.concurrency);
    EXPECT_EQ(gate.inside(), 0);
    EXPECT_EQ(gate.waiting(), 0);
    ConcurrencyGate::Seat seat(gate);
    EXPECT_TRUE(seat.held());
  }
}

TEST(PasswordHasher, AnUnknownAccountIsCheckedThroughTheSameCappedWorkAsAKnownOne) {
  srv::PasswordHasher hasher(1, 0);
  auto stored = hasher.hash("secret6");
  ASSERT_TRUE(stored);
  EXPECT_EQ(hasher.verify(stored, "secret6"), std::optional<bool>(true));
  EXPECT_EQ(hasher.verify(stored, "secret7"), std::optional<bool>(false));
  EXPECT_EQ(hasher.verify(std::nullopt, "secret6"), std::optional<bool>(false));
  EXPECT_EQ(hasher.verify(std::string{}, "secret6"), std::optional<bool>(false));

  // With the only seat taken, every form of the work answers busy, the
  // unknown account included: it runs the same Argon2id check, not a shortcut.
  ConcurrencyGate::Seat taken(hasher.gate());
  ASSERT_TRUE(taken.held());
  EXPECT_FALSE(hasher.hash("secret6"));
  EXPECT_FALSE(hasher.verify(stored, "secret6"));
  EXPECT_FALSE(hasher.verify(std::nullopt, "secret6"));
}

TEST(PasswordHashing, ABurstOfRegistrationsBeyondTheCapIsAnsweredBusyAndChangesNothing) {
  ServerProcess server({"--hash-concurrency", "1", "--hash-queue", "0", "--workers", "4", "--login-rate-ip", "1000"});
  constexpr int kClients = 12;
  std::vector<HttpResult> answers(kClients);
  std::latch start(kClients);
  std::vector<std::thread> clients;
  auto email = [](int i) { return "burst" + std::to_string(i) + "@example.com"; };
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      start.arrive_and_wait();
      answers[i] = post(server.port(), path::kRegister, Json{{"email", email(i)}, {"password", "secret6"}});
    });
  for (auto& t : clients) t.join();

  int accepted = 0, busy = 0;
  for (int i = 0; i < kClients; ++i) {
    const auto& a = answers[i];
    if (a.status == 200) {
      ++accepted;
    } else {
      ASSERT_EQ(a.status, 503) << a.raw;
      EXPECT_EQ(a.body["error"], "busy");
      ++busy;
    }
  }
  EXPECT_GE(accepted, 1);
  EXPECT_GE(busy, 1) << "twelve hashes at once with room for one must turn some away";

  // A busy answer created nothing: that address registers afresh now; an
  // accepted one is a real account that logs in.
  for (int i = 0; i < kClients; ++i) {
    if (answers[i].status == 200) {
      auto login = post(server.port(), path::kLoginEmail, Json{{"email", email(i)}, {"password", "secret6"}});
      EXPECT_EQ(login.status, 200) << login.raw;
    } else {
      auto again = post(server.port(), path::kRegister, Json{{"email", email(i)}, {"password", "secret6"}});
      EXPECT_EQ(again.status, 200) << again.raw;
      EXPECT_TRUE(again.body["newly_created"].get<bool>());
    }
  }
}

// Not a speed goal: a shortcut for unknown addresses would answer in well
// under a millisecond against tens of milliseconds for a real check, so a
// coarse ratio of medians tells the two apart on any machine.
TEST(PasswordHashing, AnUnknownAddressCostsAboutAsMuchAsAWrongPassword) {
  ServerProcess server({"--login-rate-ip", "1000", "--login-rate-account", "1000"});
  auto reg = post(server.port(), path::kRegister, Json{{"email", "timed@example.com"}, {"password", "secret6"}});
  ASSERT_EQ(reg.status, 200) << reg.raw;

  auto timeLogin = [&](const char* address) {
    auto t0 = std::chrono::steady_clock::now();
    auto r = post(server.port(), path::kLoginEmail, Json{{"email", address}, {"password", "wrong-password"}});
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(r.status, 401) << r.raw;
    return ms;
  };
  std::vector<double> wrong, unknown;
  for (int i = 0; i < 7; ++i) {
    wrong.push_back(timeLogin("timed@example.com"));
    unknown.push_back(timeLogin("nobody-here@example.com"));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double w = median(wrong), u = median(unknown);
  EXPECT_GT(u, 0.4 * w) << "unknown " << u << " ms, wrong password " << w << " ms";
  EXPECT_LT(u, 2.5 * w) << "unknown " << u << " ms, wrong password " << w << " ms";
}

}  // namespace
