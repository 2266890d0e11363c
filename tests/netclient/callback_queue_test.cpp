#include "netclient/callback_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "netclient/chat_client.h"
#include "netclient/io_thread.h"
#include "netclient/room_client.h"
#include "protocol/backend.h"
#include "server_process.h"

namespace {

using namespace testing_support;

TEST(CallbackQueue, RunsPostedWorkInOrderOnThePollingThread) {
  net::CallbackQueue q;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  std::thread producer([&] {
    for (int i = 0; i < 1000; ++i) q.post([&, i] {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
  });
  producer.join();
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(q.poll(), 1000u);
  ASSERT_EQ(order.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(order[i], i);
  for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(q.poll(), 0u);
}

TEST(Clients, ShareOneIoThreadAndCallBackOnlyFromPoll) {
  ServerProcess server;
  auto io = std::make_shared<net::IoThread>();
  Guest ga = newGuest(server.port()), gb = newGuest(server.port());
  auto self = std::this_thread::get_id();
  bool wrongThread = false;
  std::vector<int> codes;
  net::RoomListener la, lb;
  la.onConnected = [&] { wrongThread |= std::this_thread::get_id() != self; };
  lb.onEvent = [&](int code, const proto::Content&, int) {
    wrongThread |= std::this_thread::get_id() != self;
    codes.push_back(code);
  };
  net::RoomClient a(la, io), b(lb, io);
  a.connect("127.0.0.1", server.port(), ga.id, ga.token);
  b.connect("127.0.0.1", server.port(), gb.id, gb.token);
  auto pollBoth = [&] { a.poll(), b.poll(); };
  ASSERT_TRUE(waitUntil([&] { return a.connected() && b.connected(); }, pollBoth));
  proto::rt::RoomOptions o;
  o.visible = false;
  a.joinOrCreateRoom("pair", o);
  ASSERT_TRUE(waitUntil([&] { return a.inRoom(); }, pollBoth));
  b.joinOrCreateRoom("pair", o);
  ASSERT_TRUE(waitUntil([&] { return b.inRoom() && a.otherPlayers().size() == 1; }, pollBoth));
  a.raiseEvent(32, std::string("12-3"));
  a.raiseEvent(29, std::int32_t{1});
  // Nothing is delivered until b polls.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  a.poll();
  EXPECT_TRUE(codes.empty());
  ASSERT_TRUE(waitUntil([&] { return codes.size() == 2; }, pollBoth));
  EXPECT_EQ(codes, (std::vector<int>{32, 29}));
  EXPECT_FALSE(wrongThread);

  // The chat client reports a refused token as a disconnection.
  std::string reason;
  net::ChatListener lc;
  lc.onDisconnected = [&](const std::string& r) { reason = r; };
  net::ChatClient chat(lc, io);
  chat.connect("127.0.0.1", server.port(), ga.id, "not-a-token");
  ASSERT_TRUE(waitUntil([&] { return !reason.empty(); }, [&] { chat.poll(); }));
  EXPECT_EQ(reason, "invalid_token");
  EXPECT_FALSE(chat.connected());
}

}  // namespace
