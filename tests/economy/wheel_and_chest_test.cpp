#include "economy/lucky_wheel_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "economy/chest_reward_manager.h"
#include "economy/daily_reward_rules.h"
#include "runtime/random.h"

// The wheel's table, draws and motion; the chests' draw tables; the daily
// prizes. Frequencies are counted over many seeded draws and must match the
// tables within a stated tolerance.

namespace {

using R = NameRewardLuckyWheel;
using K = Prize::Kind;

TEST(LuckyWheelRules, TheSegmentTable) {
  struct Row {
    const char* tag;
    R reward;
    float chance;
    float lo, hi;
    Prize prize;
  } rows[] = {
      {"Fragment1", R::_500000Gold, 0.01f, 79, 105, {K::Gold, 500000, {}, {}, true}},
      {"Fragment2", R::_1Gem, 0.15f, 109, 135, {K::Gem, 1}},
      {"Fragment3", R::RareChest, 0.12f, 139, 165, {K::Chest, 1, NameChest::RareChest}},
      {"Fragment4", R::_250Gold, 0.15f, 169, 195, {K::Gold, 250, {}, {}, false}},
      {"Fragment5", R::_5000Gold, 0.09f, 199, 225, {K::Gold, 5000, {}, {}, true}},
      {"Fragment6", R::_10Gem, 0.08f, 229, 255, {K::Gem, 10}},
      {"Fragment7", R::LegendaryChest, 0.05f, 259, 285, {K::Chest, 1, NameChest::LegendaryChest}},
      {"Fragment8", R::_8000Gold, 0.07f, 289, 315, {K::Gold, 8000, {}, {}, true}},
      {"Fragment9", R::EpicChest, 0.08f, 319, 345, {K::Chest, 1, NameChest::EpicChest}},
      {"Fragment10", R::_100Gem, 0.01f, -11, 15, {K::Gem, 100}},
      {"Fragment11", R::_500Gold, 0.18f, 19, 45, {K::Gold, 500, {}, {}, true}},
      {"Fragment12", R::SCue, 0.01f, 49, 75, {K::Piece, 1, {}, NameCue::GreenMagic}},
  };
  float bound = 0;
  for (int i = 0; i < 12; ++i) {
    const Row& row = rows[i];
    const WheelSegment& s = LuckyWheelRules::Segments()[static_cast<std::size_t>(i)];
    bound += row.chance;
    EXPECT_STREQ(s.tag, row.tag);
    EXPECT_EQ(s.reward, row.reward) << row.tag;
    EXPECT_NEAR(s.bound, bound, 1e-5) << row.tag;
    EXPECT_EQ(s.angleMin, row.lo) << row.tag;
    EXPECT_EQ(s.angleMax, row.hi) << row.tag;
    EXPECT_EQ(LuckyWheelRules::RewardOfTag(row.tag), row.reward);
    EXPECT_EQ(LuckyWheelRules::PrizeOf(row.reward), row.prize) << row.tag;
    // every drawn angle of the row stops on the row's own segment
    for (float u : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(LuckyWheelRules::SegmentOfStopAngle(LuckyWheelRules::StopAngle(bound - row.chance / 2, u)), i) << row.tag;
  }
  EXPECT_FALSE(LuckyWheelRules::RewardOfTag("Fragment13"));
  EXPECT_FALSE(LuckyWheelRules::RewardOfTag(""));
}

TEST(LuckyWheelRules, DrawsChooseTheFirstRowWhoseBoundTheyAreBelow) {
  EXPECT_EQ(LuckyWheelRules::ChoiceIndex(0.005f), 0) << "500 000 gold";
  EXPECT_EQ(LuckyWheelRules::ChoiceIndex(0.0f), 0);
  EXPECT_EQ(LuckyWheelRules::ChoiceIndex(0.01f), 1) << "a bound belongs to the next row";
  EXPECT_EQ(LuckyWheelRules::ChoiceIndex(0.985f), 10) << "500 gold";
  EXPECT_EQ(LuckyWheelRules::ChoiceIndex(0.99f), 11) << "the S cue";
  EXPECT_FALSE(LuckyWheelRules::ChoiceIndex(1.0f));
  // r = 1 exactly stops at 0 degrees, which is the 100-gem segment's angle
  EXPECT_EQ(LuckyWheelRules::StopAngle(1.0f, 0.3f), 0.0f);
  EXPECT_EQ(LuckyWheelRules::SegmentOfStopAngle(0), 9);
}

TEST(LuckyWheelRules, SeededDrawsMatchTheChancesWithinHalfAPercentagePoint) {
  rt::Random::seed(17);
  constexpr int kDraws = 200000;
  std::map<int, int> seen;
  for (int i = 0; i < kDraws; ++i) {
    float r = rt::Random::value();
    float z = LuckyWheelRules::StopAngle(r, rt::Random::value());
    ++seen[*LuckyWheelRules::SegmentOfStopAngle(z)];
  }
  float previous = 0;
  for (int i = 0; i < 12; ++i) {
    float chance = LuckyWheelRules::Segments()[static_cast<std::size_t>(i)].bound - previous;
    previous += chance;
    EXPECT_NEAR(static_cast<double>(seen[i]) / kDraws, chance, 0.005) << LuckyWheelRules::Segments()[static_cast<std::size_t>(i)].tag;
  }
}

TEST(LuckyWheelRules, TheButtonFaceAndTheCountdown) {
  using S = SpinButtonState;
  struct Case {
    bool free, ready;
    int watched;
    S face;
  } cases[] = {{true, true, 0, S::FREE},       {true, false, 5, S::FREE},      {false, true, 0, S::WATCH_ADS},
               {false, true, 1, S::WATCH_ADS}, {false, true, 2, S::SPEND_GEM}, {false, false, 0, S::SPEND_GEM}};
  for (const Case& c : cases) EXPECT_EQ(LuckyWheelRules::ButtonState(c.free, c.ready, c.watched), c.face);

  EXPECT_EQ(TimeFormat(0, 0, 1), "00:00:01");
  EXPECT_EQ(TimeFormat(9, 10, 59), "09:10:59");
  EXPECT_EQ(CountdownToMidnight(86400 - (23 * 3600 + 59 * 60 + 59)), "00:00:01") << "started at 23:59:59";
  EXPECT_EQ(CountdownToMidnight(86400), "24:00:00") << "started at midnight";
}

// A spin run frame by frame from a table of starting and drawn angles.
TEST(WheelSpinMotion, EverySpinComesToRestWhereItsDrawnSegmentIsUnderThePointer) {
  for (float start : {0.0f, 137.5f, -359.0f, 7200.0f}) {
    for (float z : {79.0f, 92.0f, 105.0f, -11.0f, 15.0f, 0.0f, 344.9f}) {
      float rest = z + LuckyWheelRules::RestTurn();
      WheelSpinMotion motion(start, rest);
      float angle = start;
      int frames = 0, accelerating = 0;
      std::optional<float> settleTo;
      bool jumped = false;
      while (!motion.Stopped() && frames < 1000) {
        WheelSpinMotion::Frame f = motion.Next();
        ++frames;
        if (f.jumpTo) {
          jumped = true;
          angle = *f.jumpTo;
        }
        angle += f.turn;
        if (!jumped) ++accelerating;
        EXPECT_LE(f.turn, 0.0f) << "the wheel turns clockwise";
        if (f.settle) {
          EXPECT_FALSE(settleTo) << "one settle turn";
          settleTo = f.settleTo;
          EXPECT_NEAR(f.settleTo - angle, WheelSpinMotion::kSettleDegrees, 0.05f) << "settles about 6 degrees on";
        }
      }
      ASSERT_TRUE(settleTo) << "start " << start << ", z " << z;
      EXPECT_EQ(accelerating, 82) << "speeds -1, -1.16, ... -13.96, then the jump at -14.12";
      double restHere = std::fmod(static_cast<double>(*settleTo) - rest, 360.0);
      if (restHere < 0) restHere += 360;
      EXPECT_NEAR(std::min(restHere, 360 - restHere), 0, 1e-3) << "start " << start << ", z " << z;
      // the slowing turns about 1239 degrees, as the wheel always has
      EXPECT_NEAR(WheelSpinMotion::SlowingTurn(), -1239.0f, 1.0f);
    }
  }
}

TEST(ChestRewardManager, TheDrawTablesAndTheirFrequencies) {
  ChestRewardManager& chests = ChestRewardManager::Instance();
  struct Row {
    NameChest chest;
    NameCue lower, higher;
    RankCue lowerRank, higherRank;
  } rows[] = {{NameChest::RareChest, NameCue::Wooden, NameCue::Blue, RankCue::C, RankCue::B},
              {NameChest::EpicChest, NameCue::Blue, NameCue::Noble, RankCue::B, RankCue::A},
              {NameChest::LegendaryChest, NameCue::Noble, NameCue::GreenMagic, RankCue::A, RankCue::S}};
  rt::Random::seed(5);
  constexpr int kDraws = 100000;
  for (const Row& row : rows) {
    EXPECT_EQ(chests.RewardFor(row.chest, 0.69f), (BIChest{row.chest, row.lower, row.lowerRank}));
    EXPECT_EQ(chests.RewardFor(row.chest, 0.7f), (BIChest{row.chest, row.higher, row.higherRank}));
    int lower = 0;
    for (int i = 0; i < kDraws; ++i) {
      BIChest drawn = chests.GetRewardFromChest(row.chest);
      ASSERT_TRUE(drawn.NameCue() == row.lower || drawn.NameCue() == row.higher) << "only the chest's two cues";
      ASSERT_EQ(drawn.RankCue(), drawn.NameCue() == row.lower ? row.lowerRank : row.higherRank);
      lower += drawn.NameCue() == row.lower;
    }
    EXPECT_NEAR(static_cast<double>(lower) / kDraws, 0.7, 0.01) << static_cast<int>(row.chest);
  }
  EXPECT_EQ(chests.GetRewardFromChest(static_cast<NameChest>(7)), BIChest{}) << "no such chest: the defaults";
}

TEST(DailyRewardRules, TheFourPrizesOfADay) {
  EXPECT_EQ(DailyRewardRules::PrizeOf(0), (Prize{K::Gold, 2000, {}, {}, true}));
  EXPECT_EQ(DailyRewardRules::PrizeOf(1), (Prize{K::Gem, 3}));
  EXPECT_EQ(DailyRewardRules::PrizeOf(2), (Prize{K::Chest, 1, NameChest::RareChest}));
  EXPECT_EQ(DailyRewardRules::PrizeOf(3), (Prize{K::Chest, 1, NameChest::EpicChest}));
  EXPECT_FALSE(DailyRewardRules::PrizeOf(4));
  EXPECT_FALSE(DailyRewardRules::PrizeOf(-1));
}

}  // namespace
