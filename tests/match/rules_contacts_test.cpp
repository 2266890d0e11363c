#include "match/lock_z_position.h"

#include "match/cue_controller.h"
#include "match/shot_log.h"
#include "rules_scenario.h"

// What a ball does at each contact and pocket report: its sounds, the
// counts it keeps, and which decisions only the shooting device makes.

namespace {

class Contacts : public RulesTable {
 protected:
  void setVelocity(int k, rt::Vec3 v) {
    auto* body = ball(k).getComponent<rt::Rigidbody>();
    body->wakeUp();
    body->setVelocity(v);
  }
  /// The volume of the last sound of this clip the ball played, or -1.
  float lastVolume(int k, const char* clip) {
    float v = -1;
    std::string path = ball(k).name();
    for (const auto& s : rt::Audio::live()->played()) {
      if (s.clip == clip && s.source.find(path) != std::string::npos) v = s.volume;
    }
    return v;
  }
};

TEST_F(Contacts, SoundsFollowTheSpeedsOfTheBalls) {
  afterBreak();
  place({{0, -2, -0.69f}, {1, 0, -0.69f}, {2, 1, 1}, {8, -4, 1}});
  turnStart();
  rt::Audio::live()->clearPlayed();
  setVelocity(1, {2, -1, 0});
  setVelocity(2, {0.5f, 1, 0});
  toCushion(1);
  EXPECT_NEAR(lastVolume(1, "sounds/cushion.wav"), 3.0f / 20, 1e-4) << "the cushion: the ball's |vx|+|vy|+|vz| over 20";
  touch(1, 2);
  EXPECT_NEAR(lastVolume(1, "sounds/ball_clack.wav"), 1.5f / 3, 1e-4) << "the click: the slower ball's speed over 3";
  pot(1, 2);
  EXPECT_NEAR(lastVolume(1, "sounds/pocket_drop.wav"), 0.4f, 1e-4);
  // on the return rail a ball hit by the next one clicks once, softly, then stays quiet
  rt::Audio::live()->clearPlayed();
  touch(1, 2);
  EXPECT_NEAR(lastVolume(1, "sounds/ball_clack.wav"), 0.6f, 1e-4);
  rt::Audio::live()->clearPlayed();
  touch(1, 2);
  EXPECT_EQ(lastVolume(1, "sounds/ball_clack.wav"), -1.0f);
}

TEST_F(Contacts, CushionsCountOnlyAfterTheFirstContactAndAPotCountsAsOne) {
  afterBreak();
  place({{0, -2, -0.69f}, {1, 0, -0.69f}, {2, 1, 1}, {8, -4, 1}});
  turnStart();
  toCushion(0);
  toCushion(2);
  EXPECT_EQ(gm().ballTouchedBand, 0) << "before the first contact nothing counts";
  touch(0, 1);
  EXPECT_TRUE(gm().firstBallTouched);
  EXPECT_EQ(lock(0).ballNumber, 1);
  toCushion(0);
  EXPECT_EQ(gm().ballTouchedBand, 1) << "the cue ball's cushions count too";
  // a fresh shot: the only ball to move goes into a pocket, no cushion at all
  turnStart();
  place({{0, -2, -0.69f}, {1, 0, -0.69f}, {2, 1, 1}, {8, -4, 1}});
  touch(0, 1);
  pot(1, 3);
  EXPECT_EQ(gm().ballTouchedBand, 1);
  cue->checkShot();
  EXPECT_FALSE(gm().wasFault()) << "a pot stands for the cushion";
}

TEST_F(Contacts, TheWatchingDeviceCountsPotsButDecidesNothing) {
  online();
  afterBreak();
  groups(true, 2, 2);
  place({{0, -2, -0.69f}, {9, 0, -0.69f}, {3, 1, 1}, {8, -4, 1}});
  turnStart();
  cue->isServer = false;
  gm().setPlayerTurn(Player::_2);  // the opponent's clock runs
  touch(0, 9);
  EXPECT_FALSE(gm().firstBallTouched) << "first contacts are the shooter's";
  EXPECT_FALSE(gm().wasFault());
  pot(3, 1);
  EXPECT_FALSE(lock(3).poted) << "while it watches, this table's pockets take nothing";
  EXPECT_EQ(gm().solidPoted, 2);
  // the shooter's snapshot shows the ball gone: it goes down here too
  lock(3).potFromShooter();
  EXPECT_EQ(gm().solidPoted, 3) << "counted";
  EXPECT_FALSE(gm().validPot()) << "but never a legal pot";
  EXPECT_TRUE(lock(3).poted);
  lock(0).potFromShooter();
  EXPECT_TRUE(gm().GetNewWhiteBallPosition()) << "the cue ball waits to be placed again";
  EXPECT_FALSE(gm().wasFault()) << "the watcher does not mark the shooter's foul";
  lock(8).potFromShooter();
  EXPECT_TRUE(lock(8).poted);
  EXPECT_FALSE(gm().rawLost() || gm().rawWon()) << "a result comes only from the shooter";
}

TEST_F(Contacts, WhenEveryShotIsCalledABallInTheWrongPocketIsNoLegalPotAndNoFoul) {
  gm().callPocketAll = true;
  gm().calledPocketID = 5;
  afterBreak();
  groups(true, 2, 2);
  place({{0, -2, -0.69f}, {3, 0, -0.69f}, {4, 1, 1}, {12, 2, 1}, {8, -4, 1}});
  turnStart();
  touch(0, 3);
  pot(3, 1);
  EXPECT_EQ(gm().solidPoted, 3) << "counted";
  EXPECT_FALSE(gm().validPot());
  EXPECT_FALSE(gm().wasFault());
  pot(4, 5);
  EXPECT_TRUE(gm().validPot()) << "the called pocket";
  EXPECT_EQ(gm().validPotsCount, 1);
  pot(12, 5);
  EXPECT_EQ(gm().validPotsCount, 1) << "the other group is never a legal pot";
  EXPECT_EQ(gm().stripedPoted, 3);
}

TEST_F(Contacts, OnlyTheGroupOfTheFirstBallPottedIsRecorded) {
  afterBreak();
  place({{0, -2, -0.69f}, {3, 0, -0.69f}, {12, 2, 1}, {8, -4, 1}});
  turnStart();
  touch(0, 3);
  pot(3, 1);
  pot(12, 2);
  EXPECT_TRUE(gm().noTypesPotedSolid);
  EXPECT_FALSE(gm().noTypesPotedStriped);
  EXPECT_EQ(gm().validPotsCount, 2) << "any ball is a legal pot on an open table";
}

}  // namespace

namespace {

// A cue ball struck hard into a pocket bounces about below the table on its
// way out of play and may pass through the pocket's trigger again.
TEST_F(Contacts, APottedCueBallIsPottedOnce) {
  afterBreak();
  std::vector<int> potted;
  ShotLog::setRecorder([&](const ShotEvent& e) {
    if (e.kind == ShotEvent::Kind::Pot) potted.push_back(e.ball);
  });
  for (int power : {25, 40, 50}) {
    SCOPED_TRACE(power);
    potted.clear();
    place({{0, 0.019f, 1.0f}, {1, -3, -1.5f}, {8, -4, -2}});
    turnStart();
    int disabled = 0;
    rt::LogCapture capture;
    strike(90, power);
    for (const auto& line : capture.lines()) disabled += line.text.find("Disable White ball") != std::string::npos;
    EXPECT_EQ(potted, std::vector<int>{0});
    EXPECT_EQ(disabled, 1) << "taken off the table once";
  }
  ShotLog::setRecorder({});
}

}  // namespace
