// The Pro level at the real table: its turn sways the cue while it thinks,
// places the cue ball in hand, and plays the shot it planned through the
// match's own strike and rules.

#include "ai/pro_opponent.h"

#include <set>

#include "ai_fixture.h"
#include "autoplay_command.h"
#include "match/shot_on_table.h"
#include "match/static_strings.h"

namespace {

class ProSeat : public AIFixture {
 protected:
  void SetUp() override {
    AIFixture::SetUp();
    gm().computerLevels[1] = ComputerLevel::Pro;
    ProOpponent::setFixedThinking(true);
  }
  void TearDown() override {
    ProOpponent::setFixedThinking(false);
    gm().computerLevels[1] = ComputerLevel::Standard;
    AIFixture::TearDown();
  }

  // The person's shot along the direction, played to its end.
  void personShoots(float degrees, int steps) {
    gm().setHasCueInHand(false);
    cue->showBallHand(false, false);
    aimDegrees(degrees);
    cue->steps = steps;
    gm().IsFirstCue = true;  // as the meter's release marks it
    cue->shouldShot = true;
    ASSERT_TRUE(runUntil([&] { return cue->dataSent; }, 10));
    ASSERT_TRUE(runUntil([&] { return !cue->dataSent; }, 60 * 60));
  }

  // Runs the Pro's turn to the end of its shot; the record of that shot.
  nlohmann::ordered_json proPlays(std::set<int>* angles = nullptr) {
    ShotRecorder record(1);
    record.afterFrame(cue);
    std::optional<nlohmann::ordered_json> shot;
    runUntil([&] {
      if (angles && cue->isAITurn && cue->cue) angles->insert(static_cast<int>(cue->cue->transform().rotation().eulerAngles().z * 4));
      if (!shot) shot = record.afterFrame(cue);
      return shot.has_value();
    }, 60 * 90);
    return shot.value_or(nlohmann::ordered_json{});
  }
};

TEST_F(ProSeat, AfterASoftBreakItPlansItsOwnShotAndMeetsTheBalls) {
  // the person's break barely reaches the rack: an invalid strike, and the Pro plays from the head spot
  personShoots(0, 8);
  ASSERT_EQ(gm().offlinePlayerTurn, 2);
  std::set<int> angles;
  nlohmann::ordered_json shot = proPlays(&angles);
  ASSERT_FALSE(shot.is_null()) << "the Pro struck and its shot was judged";
  EXPECT_EQ(shot["seat"], 2) << shot.dump();
  EXPECT_GT(angles.size(), 4u) << "the cue is seen moving while it thinks";
  ASSERT_FALSE(ProOpponent::turns().empty());
  // the person's soft shot stopped short of the ball it was aimed at, so it
  // never reached the first-contact correction: the next strike must still
  // meet the balls
  EXPECT_NE(shot["foul"], StaticStrings::faultCueBallDidntStrike) << shot.dump();
  EXPECT_EQ(cue->gameObject().layer(), CueController::kCueBallLayer);
}

TEST_F(ProSeat, PotsAnOpenBallOnTheRealTable) {
  gm().ballsStriked = true;
  gm().setIsFirstCueDone(true);
  gm().IsFirstCue = true;
  // the person fouls by hitting nothing; the Pro gets the table with the 3 open in front of a corner
  placeBalls({{0, -3.0f, -2.6f}, {3, 4.2f, 1.3f}, {8, -3.5f, 1.0f}, {12, -1.0f, -2.5f}, {9, 1.0f, -2.9f}});
  personShoots(90, 4);
  ASSERT_EQ(gm().offlinePlayerTurn, 2);
  ASSERT_TRUE(gm().hasCueInHand()) << "the Pro has the cue ball in hand after the person's foul";
  nlohmann::ordered_json shot = proPlays();
  ASSERT_FALSE(shot.is_null());
  EXPECT_TRUE(shot["foul"].is_null()) << shot.dump();
  EXPECT_FALSE(shot["potted"].empty()) << shot.dump();
  EXPECT_EQ(shot["next"], 2) << "a pot keeps the Pro at the table";
}

}  // namespace
