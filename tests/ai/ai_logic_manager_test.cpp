#include "ai/ai_logic_manager.h"

#include <cmath>
#include <map>

#include "ai/ai_logic_util.h"
#include "ai/radius_ball_controller.h"
#include "ai_fixture.h"
#include "match/shot_log.h"

namespace {

using Legal = AIFixture;

std::vector<int> indexes(std::initializer_list<int> numbers) {
  std::vector<int> out;
  for (int n : numbers) out.push_back(n - 1);
  return out;
}

TEST_F(Legal, OpenTableGroupsAndTheEightAlone) {
  AILogicManager& ai = AILogicManager::Instance();
  struct Case {
    const char* what;
    std::vector<AIFixture::BallAt> balls;
    bool groups;
    bool ownSolid;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"open table: everything on the table but the eight",
       {{0, -3, -0.69f}, {1, 0, 0}, {8, 1, 0}, {9, 2, 0}, {15, 3, 0}},
       false, true, indexes({1, 9, 15})},
      {"solids assigned: the solids left",
       {{0, -3, -0.69f}, {1, 0, 0}, {3, 0, 1}, {8, 1, 0}, {9, 2, 0}, {15, 3, 0}},
       true, true, indexes({1, 3})},
      {"stripes assigned: the stripes left",
       {{0, -3, -0.69f}, {1, 0, 0}, {8, 1, 0}, {9, 2, 0}, {15, 3, 0}},
       true, false, indexes({9, 15})},
      {"the group is gone: only the eight",
       {{0, -3, -0.69f}, {8, 1, 0}, {9, 2, 0}, {15, 3, 0}},
       true, true, indexes({8})},
      {"one of the group left: that ball, not the eight",
       {{0, -3, -0.69f}, {8, 1, 0}, {12, 2, 0}},
       true, false, indexes({12})},
  };
  for (const Case& c : cases) {
    placeBalls(c.balls);
    ai.RefillBallInTable();
    ai.RemoveBallOwn(c.groups, c.ownSolid);
    EXPECT_EQ(ai.BallInTable(), c.expected) << c.what;
    EXPECT_EQ(ai.GetRightBallLeft(), static_cast<int>(c.expected.size())) << c.what;
  }
}

TEST_F(Legal, TheTurnRequestRebuildsTheListForTheIncomingShooter) {
  // a stale list from an earlier match never reaches a decision
  AILogicManager::Instance().BallInTable() = {3};
  placeBalls({{0, -3, -0.69f}, {2, 0, 0}, {8, 1, 0}, {10, 2, 0}});
  gm().playersHaveTypes = true;
  gm().setOwnSolids(false);
  cue->onComputerTurn();
  EXPECT_EQ(legalList(), indexes({10}));
  EXPECT_TRUE(AILogicManager::Instance().IsRightType("Ball10"));
  EXPECT_FALSE(AILogicManager::Instance().IsRightType("Ball2"));
  EXPECT_FALSE(AILogicManager::Instance().IsRightType("Ball8"));
}

TEST_F(Legal, APottedBallLeavesTheListAtOnce) {
  // ball 3 rolls into the middle pocket while the shot is still running
  placeBalls({{0, -3, -0.69f}, {3, 0.019f, 1.5f}, {5, -1, -1}, {11, 2, -1}});
  ComputerOpponent::takeTable();
  ASSERT_EQ(legalList(), indexes({3, 5, 11}));
  bool potted = false;
  ShotLog::setRecorder([&](const ShotEvent& e) {
    if (e.kind != ShotEvent::Kind::Pot || e.ball != 3) return;
    potted = true;
  });
  gm().balls[3]->getComponent<rt::Rigidbody>()->setVelocity({0, 6, 0});
  cue->ballsInMovement = true;
  ASSERT_TRUE(runUntil([&] { return potted; }, 120));
  ShotLog::setRecorder({});
  // the very frame of the drop, long before the balls rest
  EXPECT_EQ(legalList(), indexes({5, 11}));
  EXPECT_TRUE(cue->ballsInMovement);
}

TEST(AILogicUtil, TagTablesAndListHelpers) {
  EXPECT_EQ(AILogicUtil::GetIndexBallByTag("Ball1"), 0);
  EXPECT_EQ(AILogicUtil::GetIndexBallByTag("Ball15"), 14);
  EXPECT_EQ(AILogicUtil::GetIndexBallByTag("Pot3"), 0) << "any other tag reads as ball 1";
  EXPECT_EQ(AILogicUtil::GetIndexBallByTag("WhiteBall"), 0);
  EXPECT_EQ(AILogicUtil::GetIndexBallByTag("Ball16"), 0);
  EXPECT_TRUE(AILogicUtil::IsBumper("bumper"));
  EXPECT_FALSE(AILogicUtil::IsBumper("Pot1"));
  EXPECT_EQ(AILogicUtil::_dictIsPot().size(), 6u);
  EXPECT_EQ(AILogicUtil::_dictIsBall().size(), 15u);
  EXPECT_EQ(AILogicUtil::GetBallType(6), BallType::Solid);
  EXPECT_EQ(AILogicUtil::GetBallType(8), BallType::Stripe);
  EXPECT_TRUE(AILogicUtil::IsBallEight(7));

  std::vector<int> list{0, 7, 8, 3, 14, 7};
  AILogicUtil::RemoveBallType(list, BallType::Stripe);
  EXPECT_EQ(list, (std::vector<int>{7, 8, 14, 7})) << "the named group and every eight stay";
  AILogicUtil::RemoveBallEight(list);
  EXPECT_EQ(list, (std::vector<int>{8, 14, 7})) << "only the first eight goes";
  AILogicUtil::RemoveBallInList(list, 3);
  EXPECT_EQ(list, (std::vector<int>{8, 14, 7})) << "a ball not in the list changes nothing";
  AILogicUtil::RemoveBallInList(list, 14);
  EXPECT_EQ(list, (std::vector<int>{8, 7}));
}

TEST(RadiusBallController, HalfOrThinnerByTheTablesOddsAndNothingOffTheTables) {
  struct Row {
    RoomName room;
    float threshold;
    float divisor;
  };
  const float base = 0.19f;
  for (Row row : {Row{RoomName::MaCao, 0.75f, 3.5f}, Row{RoomName::Paris, 0.8f, 3.0f},
                  Row{RoomName::NewYork, 0.85f, 2.5f}, Row{RoomName::Cairo, 0.9f, 2.5f}}) {
    rt::Random::seed(11);
    int half = 0, thin = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
      float r = RadiusBallController::Instance().GetRadiusAI(row.room, base);
      if (r == base * 0.5f) {
        ++half;
      } else {
        EXPECT_FLOAT_EQ(r, base / row.divisor) << static_cast<int>(row.room);
        ++thin;
      }
    }
    EXPECT_NEAR(static_cast<double>(half) / draws, row.threshold, 0.015) << static_cast<int>(row.room);
    EXPECT_GT(thin, 0);
  }
  EXPECT_EQ(RadiusBallController::Instance().GetRadiusAI(static_cast<RoomName>(4), base), 0.0f);
  EXPECT_EQ(RadiusBallController::Instance().GetRadiusAI(static_cast<RoomName>(-1), base), 0.0f);
}

}  // namespace
