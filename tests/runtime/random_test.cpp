#include "runtime/random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random, SameSeedSameDrawsAndRangesHold) {
  auto draws = [](std::uint64_t seed) {
    rt::Random::seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 200; ++i) {
      out.push_back(rt::Random::range(0, 15));
      out.push_back(rt::Random::value());
      out.push_back(rt::Random::range(-2.5f, 2.5f));
    }
    return out;
  };
  EXPECT_EQ(draws(42), draws(42));
  EXPECT_NE(draws(42), draws(43));

  rt::Random::seed(7);
  bool sawMin = false, sawTop = false;
  for (int i = 0; i < 10000; ++i) {
    int k = rt::Random::range(3, 7);
    ASSERT_GE(k, 3);
    ASSERT_LT(k, 7) << "the upper end is excluded";
    sawMin |= k == 3;
    sawTop |= k == 6;
    float f = rt::Random::value();
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawMin && sawTop);
  EXPECT_EQ(rt::Random::range(5, 5), 5) << "an empty range answers its start";
}

TEST(Random, FloatDrawsReachBothEnds) {
  // 24-bit draws: both ends are reachable and none falls outside
  rt::Random::seed(1);
  float lo = 1, hi = 0;
  for (int i = 0; i < 2'000'000; ++i) {
    float f = rt::Random::value();
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  EXPECT_LT(lo, 1e-5f);
  EXPECT_GT(hi, 1 - 1e-5f);
}
