/*
 * Tests how the computer player judges the aim of its cue. Each case sets the legal list in the
 * shared AILogicManager, points the cue at something by hand or through the physics table, and
 * then asks AimJudge for a verdict, a pot line or a fallback angle. An AISearch carries the legal
 * balls seen from one judgement to the next, and a candidate verdict also leaves an orientation in
 * the manager's list. That list and the legal list are shared state, so cases set or clear them
 * before judging.
 */
#include "ai/aim_judge.h"

#include "ai/ai_logic_manager.h"
#include "ai_fixture.h"
#include "match/cue_controller.h"

namespace {

class Verdict : public AIFixture {
 protected:
  void SetUp() override {
    AIFixture::SetUp();
    gm().IsFirstCue = true;  // past the break unless a case says otherwise
    AILogicManager::Instance().ListEulerAngleOfCue().clear();
  }
  // Indexed by the ball's own number, with the cue ball at 0, whereas the legal lists hold the
  // number less one.
  rt::GameObject* ball(int number) { return gm().balls[static_cast<std::size_t>(number)]; }
  rt::GameObject* pocket() { return DataGameManager::Instance().pots[0]; }
  rt::GameObject* cushion() { return rt::GameObject::findWithTag("bumper"); }
  rt::GameObject* untagged() { return &engine->createObject("Lamp"); }
};

TEST_F(Verdict, WhatTheAimMetFirstDecides) {
  ASSERT_NE(pocket(), nullptr);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(pocket()->tag().name().rfind("Pot", 0), 0u);
  ASSERT_NE(cushion(), nullptr);
  rt::GameObject* lamp = untagged();
  struct Case {
    const char* what;
    rt::GameObject* first;
    std::vector<int> legal;
    AimVerdict expected;
  };
  // Legal entries are ball numbers less one: {0, 2, 4} means balls 1, 3 and 5, and {7} is the
  // eight. Entry 0 matters for pockets and untagged objects, where it turns Wrong into None; a
  // cushion is Wrong with or without it.
  const std::vector<Case> cases = {
      {"a legal ball", ball(3), {0, 2, 4}, AimVerdict::Candidate},
      {"a ball of the other group", ball(10), {0, 2, 4}, AimVerdict::Wrong},
      {"the eight while not legal", ball(8), {0, 2, 4}, AimVerdict::Wrong},
      {"the eight alone", ball(8), {7}, AimVerdict::Candidate},
      {"a cushion", cushion(), {0, 2, 4}, AimVerdict::Wrong},
      {"a cushion with ball 1 legal", cushion(), {0}, AimVerdict::Wrong},
      {"a pocket trigger with ball 1 legal", pocket(), {0, 2}, AimVerdict::None},
      {"a pocket trigger without ball 1", pocket(), {2, 4}, AimVerdict::Wrong},
      {"an untagged object with ball 1 legal", lamp, {0, 9}, AimVerdict::None},
      {"an untagged object without ball 1", lamp, {9}, AimVerdict::Wrong},
      {"nothing met", nullptr, {0}, AimVerdict::None},
  };
  for (const Case& c : cases) {
    AILogicManager::Instance().BallInTable() = c.legal;
    // A candidate adds an orientation, so without this clear the size check below would also count
    // earlier cases.
    AILogicManager::Instance().ListEulerAngleOfCue().clear();
    cue->objectHitting = c.first;
    cue->objectHitingSmallestRadius = c.first;
    AISearch search = AISearch::begin();
    EXPECT_EQ(AimJudge::judge(*cue, search, true), c.expected) << c.what;
    std::size_t recorded = c.expected == AimVerdict::Candidate ? 1 : 0;
    EXPECT_EQ(AILogicManager::Instance().ListEulerAngleOfCue().size(), recorded) << c.what;
  }
}

TEST_F(Verdict, OnlyLegalBallsCountAsSeenAndEachOnce) {
  AILogicManager::Instance().BallInTable() = {2, 4};
  AISearch search = AISearch::begin();
  EXPECT_EQ(search.rightBallLeft, 2);
  // Ball 3 is entry 2 and counts once despite coming twice; balls 10 and 8 are entries 9 and 7,
  // outside {2, 4}, so seen stays {2}.
  for (int n : {3, 3, 10, 8}) {
    cue->objectHitting = ball(n);
    cue->objectHitingSmallestRadius = ball(n);
    AimJudge::judge(*cue, search, false);
    EXPECT_EQ(cue->objectHitingSmallestRadius, nullptr) << "read once, then cleared";
  }
  EXPECT_EQ(search.seen, (std::set<int>{2}));
  EXPECT_FALSE(AimJudge::shouldGiveUp(search, 10));
  EXPECT_TRUE(AimJudge::shouldGiveUp(search, 1401)) << "past 1400 steps the search ends";
  // Ball 5 is entry 4, the last one unseen, so the search may now end after only 10 steps.
  cue->objectHitting = ball(5);
  cue->objectHitingSmallestRadius = ball(5);
  AimJudge::judge(*cue, search, false);
  EXPECT_TRUE(AimJudge::shouldGiveUp(search, 10)) << "every legal ball has been seen";
}

TEST_F(Verdict, TheBreakGoesAtTheFirstBallOfAnyKind) {
  // False means the break is still to be played, despite how the name reads.
  gm().IsFirstCue = false;
  AILogicManager::Instance().BallInTable() = {0, 1, 2};
  AISearch search = AISearch::begin();
  // The eight is entry 7, not in {0, 1, 2}, so only the break rule can make it playable.
  cue->objectHitting = ball(8);
  EXPECT_EQ(AimJudge::judge(*cue, search, true), AimVerdict::ShootNow) << "even a ball that is not legal";
  EXPECT_EQ(AimJudge::judge(*cue, search, false), AimVerdict::Wrong) << "the silent search has no break rule";
  cue->objectHitting = cushion();
  EXPECT_EQ(AimJudge::judge(*cue, search, true), AimVerdict::Wrong);
  gm().IsFirstCue = true;
  cue->objectHitting = ball(8);
  EXPECT_EQ(AimJudge::judge(*cue, search, true), AimVerdict::Wrong) << "after the first release the rule is gone";
}

TEST_F(Verdict, APotLineEndsInAPocketAndABallInTheWayBreaksIt) {
  // ball 1 straight below the top middle pocket, the cue ball straight below it
  std::vector<BallAt> clear{{0, 0.019f, -2.0f}, {1, 0.019f, 0.6f}, {12, 3, -2}};
  std::vector<BallAt> blocked = clear;
  blocked.push_back({10, 0.019f, 1.35f});
  for (int room = 0; room < 4; ++room) {
    gm().setRoomName(static_cast<RoomName>(room));
    for (int draw = 0; draw < 6; ++draw) {  // both radii of the table's draw come up
      placeBalls(clear);
      ComputerOpponent::takeTable();
      aimDegrees(90);
      // Confirms the aim reaches ball 1 first, so a missing pot line further down can't be blamed
      // on a missed ball.
      ASSERT_EQ(cue->objectHitting, ball(1));
      auto line = AimJudge::potLine(*cue);
      ASSERT_TRUE(line.has_value()) << "room " << room;
      EXPECT_EQ(*line, "Pot2");
      EXPECT_EQ(AimJudge::pocketIndexOfTag(*line), 1);

      placeBalls(blocked);
      ComputerOpponent::takeTable();
      aimDegrees(90);
      ASSERT_EQ(cue->objectHitting, ball(1));
      EXPECT_FALSE(AimJudge::potLine(*cue).has_value()) << "ball 10 lies between ball 1 and the pocket, room " << room;
    }
  }
  // the path runs into the side cushion: no pocket there
  placeBalls({{0, -2.0f, -0.69f}, {1, 0.0f, -0.69f}});
  ComputerOpponent::takeTable();
  aimDegrees(0);
  ASSERT_EQ(cue->objectHitting, ball(1));
  EXPECT_FALSE(AimJudge::potLine(*cue).has_value());
}

TEST_F(Verdict, GivingUpTurnsToARecordedOrientationOrARandomOne) {
  auto& list = AILogicManager::Instance().ListEulerAngleOfCue();
  list.clear();
  std::set<int> seenDegrees;
  for (int i = 0; i < 40; ++i) {
    rt::Vec3 t = AimJudge::giveUpTarget();
    EXPECT_EQ(t.x, 0.0f);
    EXPECT_EQ(t.y, 0.0f);
    EXPECT_GE(t.z, 0.0f);
    EXPECT_LE(t.z, 360.0f);
    // Sorts the angles into 45-degree bins, so 100 lands in bin 2; asking for six bins leaves room
    // for an unlucky draw.
    seenDegrees.insert(static_cast<int>(t.z / 45));
  }
  EXPECT_GE(seenDegrees.size(), 6u) << "the random angle spreads over the whole turn";
  list = {{0, 0, 10}, {0, 0, 200}};
  for (int i = 0; i < 20; ++i) {
    float z = AimJudge::giveUpTarget().z;
    EXPECT_TRUE(z == 10.0f || z == 200.0f) << z;
  }
  list.clear();
}

// A tag without a usable number gives -1, which callers must not use as an index.
TEST(PocketIndex, TheTagsNumberLessOne) {
  EXPECT_EQ(AimJudge::pocketIndexOfTag("Pot1"), 0);
  EXPECT_EQ(AimJudge::pocketIndexOfTag("Pot6"), 5);
  EXPECT_EQ(AimJudge::pocketIndexOfTag("Pot"), -1);
  EXPECT_EQ(AimJudge::pocketIndexOfTag("PotX"), -1);
}

}  // namespace
