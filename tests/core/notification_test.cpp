#include "core/notification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(Notification, ListenersHearRaisesOnlyWhileJoined) {
  Notification<std::uint64_t> onUpdateGold;
  std::vector<std::string> heard;
  {
    Subscription<std::uint64_t> menu;
    Subscription<std::uint64_t> shop;
    EXPECT_FALSE(onUpdateGold.HasListeners());
    menu.Join(onUpdateGold, [&](std::uint64_t g) { heard.push_back("menu " + std::to_string(g)); });
    shop.Join(onUpdateGold, [&](std::uint64_t g) { heard.push_back("shop " + std::to_string(g)); });
    onUpdateGold.Raise(1500);
    shop.Leave();  // the shop is disabled
    onUpdateGold.Raise(900);
    EXPECT_EQ(onUpdateGold.ListenerCount(), 1u);
  }  // destroying the menu leaves too
  onUpdateGold.Raise(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"menu 1500", "shop 1500", "menu 900"}));
  EXPECT_FALSE(onUpdateGold.HasListeners());
}

TEST(Notification, HandlersMayJoinAndLeaveWhileARaiseRuns) {
  Notification<int> n;
  std::vector<std::string> heard;
  Notification<int>::Id second = 0;
  Notification<int>::Id first = n.Subscribe([&](int v) {
    heard.push_back("first " + std::to_string(v));
    n.Unsubscribe(first);   // leaves itself
    n.Unsubscribe(second);  // and removes a later listener before it runs
    n.Subscribe([&](int w) { heard.push_back("late " + std::to_string(w)); });
  });
  second = n.Subscribe([&](int v) { heard.push_back("second " + std::to_string(v)); });
  n.Raise(1);
  n.Raise(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "late 2"}));
  EXPECT_EQ(n.ListenerCount(), 1u);
}
