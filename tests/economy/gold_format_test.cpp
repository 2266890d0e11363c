#include "economy/gold_format.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>

#include "economy/currency.h"

TEST(GoldFormat, CompactFormsOfGold) {
  struct Case {
    std::uint64_t gold;
    const char* text;
  };
  for (const Case& c : {
           Case{0, "0"},
           Case{9999, "9999"},
           Case{10000, "10K"},
           Case{12345, "12.3K"},
           Case{19990, "20.0K"},  // 19.99 rounds up but keeps its decimal
           Case{20000, "20K"},
           Case{10250, "10.3K"},  // a half rounds up
           Case{999999, "1000.0K"},
           Case{1000000, "1M"},
           Case{1500000, "1.5M"},
           Case{2000000, "2M"},
           Case{16777217, "16.8M"},  // past 2^24 the float has already rounded
           Case{std::numeric_limits<std::uint64_t>::max(), "18446740000000.0M"},
       }) {
    EXPECT_EQ(GoldFormatUtils::GoldFormat(c.gold), c.text) << c.gold;
  }
}

namespace {
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST(GoldFormat, TheMachinesNumberFormatDoesNotChangeIt) {
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  EXPECT_EQ(GoldFormatUtils::GoldFormat(12345), "12.3K");
  EXPECT_EQ(GoldFormatUtils::GoldFormat(1500000), "1.5M");
  EXPECT_EQ(GoldFormatUtils::GoldFormat(9999), "9999");
  std::locale::global(previous);
}

TEST(GoldController, RunningLabelTextAndColour) {
  EXPECT_EQ(GoldController::EffectText(2000), "+2000");
  EXPECT_EQ(GoldController::EffectText(-10), "-10");
  EXPECT_EQ(GoldController::EffectText(0), "-0");
  EXPECT_EQ(GoldController::EffectText(-50000), "-50K");
  EXPECT_EQ(GoldController::EffectText(std::numeric_limits<std::int32_t>::min()), "-2147.5M");
  EXPECT_EQ(GoldController::EffectColour(NameCurrency::GOLD), (GoldController::Colour{1, 1, 0, 1}));
  EXPECT_EQ(GoldController::EffectColour(NameCurrency::GEM), (GoldController::Colour{1, 1, 1, 1}));
  EXPECT_EQ(GoldController::EffectColour(static_cast<NameCurrency>(7)), (GoldController::Colour{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(GoldController::FadeSeconds(GoldController::TimeUpdate), 16.0f / 3.0f);
}
