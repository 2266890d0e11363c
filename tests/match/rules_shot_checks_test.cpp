#include "match/cue_controller.h"

#include "match/poted_balls_gui_controller.h"
#include "match/you_win_message.h"
#include "rules_scenario.h"
#include "runtime/render/sprite_renderer.h"

// The judging of a finished shot, fed with the contact and pocket reports a
// shot would make: which message a shot keeps, the break, the eight on the
// break, the groups, and the end of the match.

namespace {

// ---------------------------------------------------------------- messages

class ShotMessages : public RulesTable {};

TEST_F(ShotMessages, TheLaterFoulOfAShotGivesTheMessage) {
  struct Row {
    bool online;
    std::string expected;
  };
  for (const Row& r : {Row{true, StaticStrings::potedCueBall}, Row{false, "You" + StaticStrings::potedCueBallOffline}}) {
    SCOPED_TRACE(r.online ? "online" : "offline");
    gm().offlineMode = !r.online;
    if (r.online) online();
    afterBreak();
    groups(true, 2, 2);
    place({{0, -2, -0.69f}, {9, 0, -0.69f}, {3, 1, 1}, {8, -4, 1}});
    turnStart();
    touch(0, 9);  // a stripe first for the owner of the solids
    EXPECT_NE(gm().faultMessage.find("failed to hit solid ball"), std::string::npos);
    toCushion(9);
    pot(0, 2);  // then the cue ball drops
    cue->checkShot();
    EXPECT_TRUE(gm().wasFault());
    EXPECT_EQ(gm().faultMessage, r.expected);
  }
}

TEST_F(ShotMessages, EndOfShotChecksFillOnlyAnEmptyMessageButTheIllegalBreakOverwrites) {
  struct Row {
    const char* name;
    bool onTheBreak;
    std::function<void()> shot;
    std::string expected;
  };
  const std::vector<Row> rows{
      {"wrong ball first, nothing at a cushion", false, [this] { touch(0, 9); },
       StaticStrings::failedToHitSolid},
      {"cue ball potted without touching a ball", false, [this] { pot(0, 2); }, StaticStrings::potedCueBall},
      {"no cushion after the contact", false, [this] { touch(0, 3); },
       StaticStrings::invalidShotNoBandContact},
      {"nothing touched", false, [] {}, StaticStrings::faultCueBallDidntStrike},
      {"the eight first on the break", true,
       [this] {
         touch(0, 8);
         toCushion(8);
       },
       StaticStrings::invalidStrike},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    online();
    if (r.onTheBreak) {
      gm().ballsStriked = false;
      gm().playersHaveTypes = false;
      gm().IsFirstCue = true;
    } else {
      afterBreak();
      groups(true, 2, 2);
    }
    place({{0, -2, -0.69f}, {9, 0, -0.69f}, {3, 1, 1}, {8, -4, 1}});
    turnStart();
    r.shot();
    cue->checkShot();
    EXPECT_TRUE(gm().wasFault());
    EXPECT_EQ(gm().faultMessage, r.expected);
  }
}

// ---------------------------------------------------------------- the break

class Break : public RulesTable {
 protected:
  void breakShot(const std::function<void()>& shot) {
    place({{0, -2.9f, -0.69f}, {1, 2, -0.69f}, {2, 2.3f, -0.5f}, {3, 2.3f, -0.9f}, {4, 2.6f, -0.3f}, {8, 2.6f, -0.69f}});
    turnStart();
    gm().IsFirstCue = true;
    shot();
    cue->checkShot();
  }
};

TEST_F(Break, LegalWithFourDistinctBallsAtACushionOrAPot) {
  struct Row {
    const char* name;
    std::vector<int> atCushion;
    bool potOne;
    bool legal;
  };
  for (const Row& r : {Row{"three balls, one of them twice", {1, 2, 3, 1}, false, false},
                       Row{"four balls", {1, 2, 3, 4}, false, true}, Row{"a pot and one ball", {2}, true, true},
                       Row{"nothing at a cushion", {}, false, false}}) {
    SCOPED_TRACE(r.name);
    GameManager::Instance().resetAllData();
    gm().offlineMode = true;
    breakShot([&] {
      touch(0, 1);
      for (int k : r.atCushion) toCushion(k);
      if (r.potOne) pot(1, 3);
    });
    EXPECT_TRUE(gm().ballsStriked) << "the break is over, legal or not";
    EXPECT_FALSE(gm().playersHaveTypes) << "the table stays open after the break";
    EXPECT_EQ(gm().wasFault(), !r.legal);
    if (!r.legal) {
      EXPECT_EQ(gm().faultMessage, StaticStrings::invalidStrike);
      EXPECT_TRUE(gm().ballTouchBeforeStrike.empty());
      EXPECT_NEAR(at(0).x, -2.9f, 1e-4) << "the cue ball goes to the head spot";
    } else {
      EXPECT_EQ(gm().faultMessage, "");
    }
  }
}

TEST_F(Break, TheEightPottedOnTheBreakComesBackAtTheFootSpotOrShiftedTowardsTheHead) {
  struct Row {
    const char* name;
    std::vector<BallAt> balls;
    bool spotFree;
  };
  for (const Row& r : {Row{"free foot spot", {{0, -2.9f, -0.69f}, {1, 0, 1}, {8, 5, 1}}, true},
                       Row{"a ball on the foot spot", {{0, -2.9f, -0.69f}, {1, 2.34f, -0.69f}, {8, 5, 1}}, false},
                       Row{"two balls in a row there",
                           {{0, -2.9f, -0.69f}, {1, 2.34f, -0.69f}, {2, 1.96f, -0.69f}, {8, 5, 1}},
                           false}}) {
    SCOPED_TRACE(r.name);
    GameManager::Instance().resetAllData();
    gm().offlineMode = true;
    place(r.balls);
    turnStart();
    gm().IsFirstCue = true;
    gm().setIsFirstCueDone(false);
    touch(0, 1);
    for (int k : {1, 2, 3, 4}) toCushion(k);
    pot(8, 4);
    EXPECT_FALSE(lock(8).poted) << "the eight is not lost on the break";
    EXPECT_FALSE(lock(8).ballActive) << "it drops into the pocket";
    EXPECT_FALSE(gm().rawLost());
    engine->runFrames(15);
    EXPECT_FALSE(ball(8).activeSelf()) << "and waits off the table";
    cue->setTurnOffline(true);
    EXPECT_TRUE(gm().IsFirstCueDone());
    ASSERT_TRUE(ball(8).activeSelf()) << "back on the table at the next turn";
    EXPECT_TRUE(lock(8).ballActive);
    rt::Vec3 p = at(8);
    EXPECT_NEAR(p.y, -0.69f, 1e-4);
    EXPECT_LE(p.x, 2.34f + 1e-4);
    float nearest = 100;
    for (const BallAt& b : r.balls) {
      if (b.number != 8 && b.number != 0) nearest = std::min(nearest, std::hypot(b.x - p.x, b.y - p.y));
    }
    EXPECT_GE(nearest, 0.38f) << "clear of every ball";
    if (r.spotFree) {
      EXPECT_NEAR(p.x, 2.34f, 1e-4);
    } else {
      EXPECT_LT(nearest, 0.38f + 0.1f + 1e-3f) << "but no further towards the head than one step";
    }
  }
}

// ---------------------------------------------------------------- groups

struct GroupRow {
  const char* name;
  bool onTheBreak;
  int shooter;
  bool foul;
  std::vector<int> potted;  // in order
  bool assigned;
  bool p1Solids;
};

class Groups : public RulesTable, public ::testing::WithParamInterface<GroupRow> {};

TEST_P(Groups, GoToTheFirstBallPottedOnAFoulFreeShotAfterTheBreak) {
  const GroupRow& r = GetParam();
  gm().offlinePlayerTurn = r.shooter;
  gm().setOwnSolids(r.shooter == 2 ? !gm().offlinePlayer1OwnSolid : gm().offlinePlayer1OwnSolid);
  if (!r.onTheBreak) afterBreak();
  place({{0, -2.9f, -0.69f}, {3, 0, 1}, {10, 1, 1}, {5, 2, 1}, {12, 3, 1}, {8, -4, 1}});
  turnStart();
  gm().IsFirstCue = true;
  touch(0, r.foul ? 8 : r.potted[0]);
  for (int k : {3, 5, 10, 12}) toCushion(k);
  int pocketNumber = 1;
  for (int k : r.potted) pot(k, pocketNumber++);
  cue->checkShot();
  EXPECT_EQ(gm().playersHaveTypes, r.assigned);
  if (!r.onTheBreak) {
    EXPECT_FALSE(gm().noTypesPotedSolid || gm().noTypesPotedStriped) << "cleared by the group check";
  }
  auto* hud = cue->potedBallsGUI;
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(hud->potedBallsVisible, r.assigned);
  if (!r.assigned) return;
  EXPECT_EQ(gm().offlinePlayer1OwnSolid, r.p1Solids);
  EXPECT_EQ(gm().ownSolids(), r.shooter == 1 ? r.p1Solids : !r.p1Solids) << "the shooter's group";
  for (int k : r.potted) EXPECT_EQ(hud->balls[static_cast<std::size_t>(k - 1)], nullptr) << "no icon for ball " << k;
  EXPECT_NE(hud->balls[4], nullptr) << "ball 5 still has its icon";
  EXPECT_EQ(hud->balls[7], nullptr) << "the eight has no icon in the rows";
}

INSTANTIATE_TEST_SUITE_P(Table, Groups,
                         ::testing::Values(GroupRow{"StripeThenSolid", false, 1, false, {10, 3}, true, false},
                                           GroupRow{"SolidThenStripe", false, 1, false, {3, 10}, true, true},
                                           GroupRow{"PlayerTwoPotsASolid", false, 2, false, {3}, true, false},
                                           GroupRow{"PlayerTwoPotsAStripe", false, 2, false, {10}, true, true},
                                           GroupRow{"AFoulShot", false, 1, true, {3}, false, true},
                                           GroupRow{"TheBreakShot", true, 1, false, {3}, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the end of a match

enum class Outcome { None, Won, Lost };

struct EndRow {
  const char* name;
  bool cairo;
  bool online;
  int shooter;                 // offline: 1 or 2
  int solidsLeft;              // of the shooter's solids still on the table before the shot (balls 1..)
  std::vector<std::string> shot;  // "touch 8", "cushion 8", "pot 8 3", "pot 0 2", ...
  Outcome outcome;
};

class MatchEnd : public RulesTable, public ::testing::WithParamInterface<EndRow> {};

TEST_P(MatchEnd, TheEightDecidesTheMatch) {
  const EndRow& r = GetParam();
  if (r.online) {
    online();
  } else {
    gm().offlinePlayerTurn = r.shooter;
  }
  if (r.cairo) {
    gm().setRoomName(RoomName::Cairo);
    gm().callPocketBlack = true;
    gm().calledPocketID = 3;
  }
  afterBreak();
  // the shooter owns the solids
  groups(r.online || r.shooter == 1, 7 - r.solidsLeft, 3);
  std::vector<BallAt> balls{{0, -2, -0.69f}, {8, 0, -0.69f}, {12, 2, 1}, {13, 3, 1}};
  for (int k = 7; k > 7 - r.solidsLeft; --k) balls.push_back({k, -3.0f + 0.6f * static_cast<float>(k), 1.2f});
  place(balls);
  turnStart();
  if (r.online) gm().setPlayerTurn(Player::_1);
  report(r.shot);
  shotOver();
  bool won = gm().rawWon(), lost = gm().rawLost();
  auto* banner = cue->youWonMessage;
  switch (r.outcome) {
    case Outcome::None:
      EXPECT_FALSE(won);
      EXPECT_FALSE(lost);
      EXPECT_FALSE(banner->activeSelf());
      break;
    case Outcome::Won:
      EXPECT_TRUE(won);
      EXPECT_TRUE(banner->activeSelf());
      break;
    case Outcome::Lost:
      EXPECT_TRUE(lost);
      EXPECT_FALSE(won);
      EXPECT_TRUE(banner->activeSelf());
      break;
  }
  if (r.outcome == Outcome::None) return;
  EXPECT_EQ(playedFrom("SceneSounds/Impact"), 1);
  auto* picture = banner->getComponent<rt::SpriteRenderer>();
  auto* change = banner->getComponent<YouWinMessageChangeSprite>();
  if (r.online) {
    EXPECT_EQ(picture->sprite == change->other, r.outcome == Outcome::Lost) << "the loser's banner online";
    return;
  }
  bool player1Won = (r.outcome == Outcome::Won) == (r.shooter == 1);
  EXPECT_EQ(gm().PlayerWon, player1Won ? Player::_1 : Player::_2);
  EXPECT_EQ(timesPlayed(player1Won ? "sounds/win.wav" : "sounds/lose.wav"), 1);
  EXPECT_EQ(picture->sprite == change->other, !player1Won) << "player 2's win shows the other banner";
}

INSTANTIATE_TEST_SUITE_P(
    Table, MatchEnd,
    ::testing::Values(
        EndRow{"ClearedPotsTheEight", false, false, 1, 0, {"touch 8", "pot 8 1"}, Outcome::Won},
        EndRow{"ClearedPotsTheEightOnline", false, true, 1, 0, {"touch 8", "pot 8 1"}, Outcome::Won},
        EndRow{"PlayerTwoClearedPotsTheEight", false, false, 2, 0, {"touch 8", "pot 8 5"}, Outcome::Won},
        EndRow{"TheEightBeforeTheGroupIsCleared", false, false, 1, 2, {"touch 7", "cushion 7", "pot 8 1"}, Outcome::Lost},
        EndRow{"TheEightBeforeTheGroupIsClearedOnline", false, true, 1, 2, {"touch 7", "pot 8 1"}, Outcome::Lost},
        EndRow{"CairoTheEightInTheCalledPocket", true, false, 1, 0, {"touch 8", "pot 8 3"}, Outcome::Won},
        EndRow{"CairoTheEightInTheCalledPocketOnline", true, true, 1, 0, {"touch 8", "pot 8 3"}, Outcome::Won},
        EndRow{"CairoTheEightInAnotherPocket", true, false, 1, 0, {"touch 8", "pot 8 1"}, Outcome::Lost},
        EndRow{"TheCueBallFollowsTheEightDown", false, false, 1, 0, {"touch 8", "pot 8 1", "pot 0 1"}, Outcome::Lost},
        EndRow{"CairoTheCueBallFollowsTheEightDown", true, false, 1, 0, {"touch 8", "pot 8 3", "pot 0 3"}, Outcome::Lost},
        EndRow{"AFoulBeforeTheEightIsAnOrdinaryFoul", false, false, 1, 0, {"touch 12", "pot 8 1"}, Outcome::None},
        EndRow{"TheCueBallBeforeTheEightIsAnOrdinaryFoul", false, false, 1, 0, {"touch 8", "pot 0 2", "pot 8 1"},
               Outcome::None},
        EndRow{"CairoAFoulBeforeTheEightInTheCalledPocket", true, false, 1, 0, {"touch 12", "pot 8 3"}, Outcome::Lost},
        EndRow{"CairoTheCueBallBeforeTheEight", true, false, 1, 0, {"touch 8", "pot 0 2", "pot 8 3"}, Outcome::Lost},
        EndRow{"TheLastBallAndTheEightTogetherOffline", false, false, 1, 1, {"touch 7", "pot 7 2", "pot 8 1"},
               Outcome::Lost},
        EndRow{"TheLastBallAndTheEightTogetherOnline", false, true, 1, 1, {"touch 7", "pot 7 2", "pot 8 1"},
               Outcome::Won}),
    [](const auto& info) { return std::string(info.param.name); });

// Player 1 cleared the solids, then fouled and potted the eight: an ordinary
// foul, no result, the eight stays off the table. Player 2's next shot ends
// the match, whatever it is: a foul-free shot by a shooter allowed the eight
// wins, every other shot loses (the match must not go on with no eight).
struct AfterTheEightRow {
  const char* name;
  std::vector<std::string> foul;  // player 1's shot that leaves the eight down
  int stripesLeft;                // player 2's stripes on the table
  std::vector<std::string> next;  // player 2's shot
  bool player2Wins;
};

class AfterTheEight : public RulesTable, public ::testing::WithParamInterface<AfterTheEightRow> {
 protected:
  void play(const std::vector<std::string>& shot) {
    report(shot);
    shotOver();
  }
};

TEST_P(AfterTheEight, TheNextShotEndsTheMatch) {
  const AfterTheEightRow& r = GetParam();
  afterBreak();
  groups(true, 7, 7 - r.stripesLeft);
  std::vector<BallAt> balls{{0, -2, -0.69f}, {8, 0, -0.69f}};
  for (int k = 0; k < r.stripesLeft; ++k) balls.push_back({12 + k, 2.0f + 0.6f * static_cast<float>(k), 1});
  place(balls);
  turnStart();
  play(r.foul);
  ASSERT_FALSE(gm().rawWon() || gm().rawLost()) << "an ordinary foul";
  EXPECT_FALSE(lock(8).ballActive) << "the eight stays down";
  ASSERT_EQ(gm().offlinePlayerTurn, 2);
  engine->runFrame();
  EXPECT_EQ(gm().IsCanWin(), r.stripesLeft == 0);
  play(r.next);
  EXPECT_TRUE(gm().rawWon() != gm().rawLost()) << "decided";
  EXPECT_TRUE(cue->youWonMessage->activeSelf());
  EXPECT_EQ(gm().PlayerWon, r.player2Wins ? Player::_2 : Player::_1);
}

INSTANTIATE_TEST_SUITE_P(
    Break, AfterTheEight,
    ::testing::Values(
        AfterTheEightRow{"NotAllowedTheEightALegalShot", {"touch 12", "pot 8 1"}, 2, {"touch 12", "cushion 12"}, false},
        AfterTheEightRow{"NotAllowedTheEightAScratch", {"touch 12", "pot 8 1"}, 2, {"touch 12", "pot 0 2"}, false},
        AfterTheEightRow{"NotAllowedTheEightAfterTheCueBallFellFirst", {"touch 12", "pot 0 2", "pot 8 1"}, 2,
                         {"touch 13", "cushion 13"}, false},
        // player 2 cleared too: nothing but the cue ball is left
        AfterTheEightRow{"AllowedTheEightAFoulFreeShot", {"cushion 0", "pot 0 2", "pot 8 1"}, 0, {"cushion 0"}, true},
        AfterTheEightRow{"AllowedTheEightAScratch", {"cushion 0", "pot 0 2", "pot 8 1"}, 0, {"cushion 0", "pot 0 4"},
                         false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
