#include "runtime/log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureSeesEveryLevelAndNestsCleanly) {
  rt::LogCapture outer;
  rt::log::setQuiet(true);
  rt::log::debug("hidden from stderr {}", 1);
  {
    rt::LogCapture inner;
    rt::log::error("inner {}", "line");
    EXPECT_TRUE(inner.contains("inner line"));
  }
  rt::log::warn("after");
  rt::log::setQuiet(false);
  EXPECT_TRUE(outer.contains("hidden from stderr 1"));
  EXPECT_FALSE(outer.contains("inner line"));
  EXPECT_TRUE(outer.contains("after"));
  EXPECT_EQ(outer.lines().back().level, rt::LogLevel::Warning);
}
