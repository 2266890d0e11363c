#include "ai/cue_controller_ai.h"

#include <cmath>

#include "ai/aim_judge.h"
#include "ai_fixture.h"
#include "match/bot_info.h"
#include "match/shot_power_script.h"
#include "runtime/time.h"

namespace {

class ComputerTurn : public AIFixture {
 protected:
  rt::GameObject* ball(int number) { return gm().balls[static_cast<std::size_t>(number)]; }
  float shotDegrees() { return std::fmod(AimJudge::cueAngles(*cue).z + 180.0f, 360.0f); }
  double now() { return engine->time().time; }

  /// Starts a computer turn as the cue controller does on a request.
  void startTurn() {
    cue->isAITurn = true;
    CueControllerAI::startTurn(*cue);
  }
  bool released() { return CueControllerAI::releaseRunning() || cue->shouldShot || cue->dataSent; }
};

TEST_F(ComputerTurn, TheBreakIsReleasedHalfASecondAfterTheFirstBallMet) {
  // the eight is the first ball the sweep meets, turning up from straight along +x
  placeBalls({{0, -3.0f, -0.69f}, {8, 0.0f, 1.0f}, {1, 0.0f, -2.5f}});
  ComputerOpponent::takeTable();
  ASSERT_FALSE(gm().IsFirstCue);
  aimDegrees(0);
  startTurn();
  double firstMet = -1;
  ASSERT_TRUE(runUntil([&] {
    if (firstMet < 0 && cue->objectHitting == ball(8)) firstMet = now();
    return released();
  }));
  ASSERT_GE(firstMet, 0);
  EXPECT_EQ(cue->objectHitting, ball(8)) << "released on the eight, which is not even legal";
  EXPECT_NEAR(now() - firstMet, 0.5, 0.03);
  EXPECT_FALSE(cue->isAITurn);
  // the step before met no ball: this is the first direction that did
  float at = AimJudge::cueAngles(*cue).z;
  rt::GameObject* before = nullptr;
  {
    rt::Vec3 e = AimJudge::cueAngles(*cue);
    AimJudge::setCueAngles(*cue, {e.x, e.y, at - 0.25f});
    cue->drawTargetLines();
    before = cue->objectHitting;
    AimJudge::setCueAngles(*cue, e);
    cue->drawTargetLines();
  }
  EXPECT_NE(before, ball(8));
  EXPECT_NE(before, ball(1));
  ASSERT_TRUE(runUntil([&] { return cue->dataSent; }));
  EXPECT_EQ(cue->steps, ShotPowerScript::kFullSteps);
  EXPECT_EQ(cue->trickShotAdd, rt::Vec3{});
}

TEST_F(ComputerTurn, ATurnThatFindsBallsMovingEndsAtOnceWithoutAShot) {
  placeBalls({{0, -3.0f, -0.69f}, {1, 0.0f, 0.0f}});
  ComputerOpponent::takeTable();
  for (bool callPocketTurn : {false, true}) {
    gm().callPocketBlack = callPocketTurn;
    gm().setIsTurnCallPocket(callPocketTurn);
    AILogicManager::Instance().ListEulerAngleOfCue() = {{0, 0, 5}};
    cue->ballsInMovement = true;
    cue->canCheckAnotherCueRotation = false;
    startTurn();
    // the call-pocket turn looks after its first pause
    runUntil([&] { return !cue->isAITurn; }, 120);
    EXPECT_FALSE(cue->isAITurn) << "the cue goes back to the player's controls";
    EXPECT_TRUE(cue->canCheckAnotherCueRotation);
    EXPECT_TRUE(AILogicManager::Instance().ListEulerAngleOfCue().empty());
    engine->runFrames(120);
    EXPECT_FALSE(released()) << "no shot";
    cue->ballsInMovement = false;
  }
}

TEST_F(ComputerTurn, AGiveUpTargetAboveTheCueLeavesItWhereTheSweepStopped) {
  gm().IsFirstCue = true;
  placeBalls({{0, -3.0f, -0.69f}, {9, 2.0f, 1.0f}});
  bool sawAbove = false, sawBelow = false;
  for (std::uint64_t seed = 1; seed <= 12 && !(sawAbove && sawBelow); ++seed) {
    // no legal ball at all: the first wrong direction (the cushion at +x) ends the search
    AILogicManager::Instance().BallInTable().clear();
    AILogicManager::Instance().ListEulerAngleOfCue().clear();
    aimDegrees(0);
    float stopped = AimJudge::cueAngles(*cue).z + 0.25f;
    rt::Random::seed(seed);
    float target = rt::Random::range(0.0f, 360.0f);
    rt::Random::seed(seed);
    startTurn();
    ASSERT_TRUE(runUntil([&] { return CueControllerAI::releaseRunning(); }));
    float z = AimJudge::cueAngles(*cue).z;
    if (target > stopped) {
      sawAbove = true;
      EXPECT_NEAR(z, stopped, 1e-3) << "seed " << seed << ": the cue does not move";
    } else {
      sawBelow = true;
      EXPECT_NEAR(z, target, 0.26f) << "seed " << seed << ": turned down to the target";
      EXPECT_GE(z, target - 1e-3f);
    }
    // take the release back before the next seed
    cue->ShotPowerIndicator->stopAllCoroutines();
    cue->ShotPowerIndicator->AI = false;
    cue->ShotPowerIndicator->mouseDown = false;
    ASSERT_FALSE(cue->shouldShot);
  }
  EXPECT_TRUE(sawAbove && sawBelow);
}

TEST_F(ComputerTurn, AWholeTurnWithoutAPotLineBacksUpToTheFirstLegalBall) {
  gm().IsFirstCue = true;
  // ball 1 caged by stripes on its far side (no path from it reaches a pocket),
  // ball 2 hidden behind the cage, so the give-up rule never holds
  const float px = -1.5f, py = -0.69f, d = 0.385f;
  auto at = [&](float deg) { return rt::Vec2{px + d * std::cos(deg * rt::kDeg2Rad), py + d * std::sin(deg * rt::kDeg2Rad)}; };
  rt::Vec2 r0 = at(0), r1 = at(60), r2 = at(-60);
  placeBalls({{0, -3.0f, py}, {1, px, py}, {9, r0.x, r0.y}, {10, r1.x, r1.y}, {11, r2.x, r2.y}, {2, px + 1.2f, py}});
  AILogicManager::Instance().BallInTable() = {0, 1};
  AILogicManager::Instance().ListEulerAngleOfCue().clear();
  aimDegrees(0);
  ASSERT_EQ(cue->objectHitting, ball(1));
  float start = AimJudge::cueAngles(*cue).z;
  double began = now();
  startTurn();
  ASSERT_TRUE(runUntil([&] { return CueControllerAI::releaseRunning(); }, 60 * 120));
  EXPECT_GT(now() - began, 180 / 60.0) << "a full sweep pauses at least 180 times";
  EXPECT_EQ(cue->objectHitting, ball(1));
  float back = std::fmod(start - AimJudge::cueAngles(*cue).z + 360.0f, 360.0f);
  EXPECT_NEAR(back, 0.25f, 0.01f) << "one step back from where the full turn ended";
}

class CallPocketTurn : public ComputerTurn {
 protected:
  int table() const override { return 3; }
  void SetUp() override {
    ComputerTurn::SetUp();
    ASSERT_TRUE(gm().callPocketBlack);
    // the computer (stripes) has cleared its group: the eight, called
    gm().IsFirstCue = true;
    gm().playersHaveTypes = true;
    gm().offlinePlayerTurn = 2;
    gm().offlinePlayer1OwnSolid = true;
    gm().setOwnSolids(false);
    gm().stripedPoted = 7;
    gm().setIsTurnCallPocket(true);
    gm().calledPocket = false;
    gm().calledPocketID = 0;
  }
};

TEST_F(CallPocketTurn, WithoutAPotLineTheFirstPocketIsCalledAndTheSearchStillShoots) {
  // the eight caged by solids on its far side: nothing it is sent along reaches a pocket
  const float px = 1.0f, py = -0.69f, d = 0.385f;
  auto at = [&](float deg) { return rt::Vec2{px + d * std::cos(deg * rt::kDeg2Rad), py + d * std::sin(deg * rt::kDeg2Rad)}; };
  rt::Vec2 r0 = at(0), r1 = at(60), r2 = at(-60);
  placeBalls({{0, -2.0f, py}, {8, px, py}, {1, r0.x, r0.y}, {2, r1.x, r1.y}, {3, r2.x, r2.y}});
  ComputerOpponent::takeTable();
  ASSERT_EQ(legalList(), (std::vector<int>{7}));
  aimDegrees(0);
  startTurn();
  ASSERT_TRUE(runUntil([&] { return gm().calledPocket; }, 60 * 30));
  EXPECT_EQ(gm().calledPocketID, 1) << "pocket index 0 is the pocket tagged Pot1";
  EXPECT_TRUE(cue->isAITurn) << "the ordinary search runs on";
  ASSERT_TRUE(runUntil([&] { return released(); }, 60 * 60));
  ASSERT_TRUE(runUntil([&] { return cue->dataSent; }, 60 * 5));
  EXPECT_EQ(cue->steps, ShotPowerScript::kFullSteps);
}

TEST_F(CallPocketTurn, TheCalledPocketIsTheOneThePotLineReached) {
  // the eight below the top middle pocket, the cue ball straight below it
  placeBalls({{0, 0.019f, -2.0f}, {8, 0.019f, 0.6f}, {1, -3.0f, 1.0f}});
  ComputerOpponent::takeTable();
  aimDegrees(89.5f);  // the silent sweep turns up onto the eight, nearly full
  startTurn();
  ASSERT_TRUE(runUntil([&] { return gm().calledPocket; }, 60 * 30));
  EXPECT_EQ(gm().calledPocketID, 2);
}

TEST_F(ComputerTurn, TheReleaseHoldsThePullForADrawnTimeAndAlwaysStrikesAtFullPower) {
  gm().IsFirstCue = true;
  cue->startComputerAiming = {};  // only the release is studied here
  // both seats strike with one cue, so every strike can be compared
  BotInfo::SeatOpponentCue(false);
  std::set<int> holds;
  float firstSpeed = -1;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    placeBalls({{0, -3.0f, -0.69f}, {1, 0.0f, -2.0f}, {8, 3.0f, 1.0f}});
    aimDegrees(0);
    ASSERT_FALSE(gm().stopTimer);
    rt::Random::seed(seed);
    cue->steps = 7;
    double began = now();
    ShotPowerScript* meter = cue->ShotPowerIndicator;
    meter->startCoroutine(meter->ShotPowerFullAI());
    ASSERT_TRUE(runUntil([&] { return cue->dataSent; }, 60 * 5)) << "seed " << seed;
    double held = now() - began;
    // 50-99 pauses of 0.02 s, each lasting whole frames
    double pause = std::ceil(0.02 * 60 - 1e-9) / 60;
    EXPECT_GE(held, 50 * 0.02);
    EXPECT_LE(held, 99 * pause + 0.1);
    holds.insert(static_cast<int>(held * 20));
    EXPECT_EQ(cue->steps, ShotPowerScript::kFullSteps);
    EXPECT_EQ(cue->trickShotAdd, rt::Vec3{});
    // the same strike whatever the hold: the cue ball leaves at the same speed
    float speed = gm().balls[0]->getComponent<rt::Rigidbody>()->velocity().magnitude();
    if (firstSpeed < 0) firstSpeed = speed;
    EXPECT_NEAR(speed, firstSpeed, firstSpeed * 0.01f) << "seed " << seed;
    ASSERT_TRUE(runUntil([&] { return !cue->dataSent; }, 60 * 40));
    cue->isAITurn = false;
  }
  EXPECT_GT(firstSpeed, 20.0f);
  EXPECT_GE(holds.size(), 2u) << "the drawn drag length changes how long the pull is held";
}

}  // namespace
