/*
 * Drives the per-key rate limiter with a simulated clock that moves 0.05 s a frame, so waits are
 * counted in whole frames and real time plays no part.
 */
#include "ui/delay_time_manager.h"

#include <gtest/gtest.h>

#include "runtime/engine.h"

TEST(DelayTimeManager, PressesAreRateLimitedPerKey) {
  rt::EngineConfig c;
  c.clock = std::make_unique<rt::SimulatedClock>(0.05);
  rt::Engine engine(std::move(c));
  DelayTimeManager::Clear();

  EXPECT_TRUE(DelayTimeManager::CheckCanUse("KEY_BILL_CAN_USE_SHOT_POWER", 1.2f)) << "a key never reset";
  EXPECT_TRUE(DelayTimeManager::IsCanPress("ESCAPE_PRESS", 0.6f));
  engine.runFrames(2);  // 0.1 s later
  EXPECT_FALSE(DelayTimeManager::IsCanPress("ESCAPE_PRESS", 0.6f)) << "second press 0.1 s after the first";
  EXPECT_TRUE(DelayTimeManager::IsCanPress("OTHER", 0.6f)) << "keys are independent";
  // The press refused at 0.1 s must not have restarted the wait, or only 0.5 s of the 0.6 s would
  // have passed here.
  engine.runFrames(10);  // 0.6 s after the first press
  EXPECT_TRUE(DelayTimeManager::IsCanPress("ESCAPE_PRESS", 0.6f));

  DelayTimeManager::ResetTime("KEY_BILL_CAN_USE_SHOT_POWER");
  engine.runFrames(23);  // 1.15 s
  EXPECT_FALSE(DelayTimeManager::CheckCanUse("KEY_BILL_CAN_USE_SHOT_POWER", 1.2f));
  EXPECT_FALSE(DelayTimeManager::CheckCanUse("KEY_BILL_CAN_USE_SHOT_POWER", 1.2f)) << "checking stores nothing";
  // 23 + 1 frames of 0.05 s make exactly 1.2 s: the limit itself already counts as waited.
  engine.runFrame();  // 1.2 s
  EXPECT_TRUE(DelayTimeManager::CheckCanUse("KEY_BILL_CAN_USE_SHOT_POWER", 1.2f));
}
