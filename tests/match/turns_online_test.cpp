#include "match/cue_controller.h"

#include "match/call_pocket.h"
#include "match/poted_balls_gui_controller.h"
#include "rules_scenario.h"

// The online turns on the shooting device: the judging keeps the table for a
// legal pot and hands it over otherwise; the local player's turn waits for a
// called pocket where the table asks for one.

namespace {

class OnlineTurns : public RulesTable {
 protected:
  void SetUp() override {
    RulesTable::SetUp();
    online();
    afterBreak();
    place({{0, -2, -0.69f}, {1, 0, -0.69f}, {2, 1, 1}, {8, -4, 1}});
    turnStart();
  }
};

TEST_F(OnlineTurns, ALegalPotKeepsTheTableWithoutATurnMessage) {
  quietBubble();
  touch(0, 1);
  pot(1, 2);
  cue->checkShot();
  engine->runFrames(60);
  EXPECT_TRUE(cue->isServer);
  EXPECT_EQ(clock().currentImage, 1);
  EXPECT_FALSE(gm().stopTimer) << "the local clock runs again";
  EXPECT_FALSE(gm().validPot()) << "a new shot record";
  EXPECT_TRUE(cue->cue->activeSelf()) << "cue and aim are back";
  // the first legal pot takes the groups: that is said, but no word of a turn
  EXPECT_EQ(clock().bubbleText(), PotedBallsGUIController::groupAnnouncement(true));
}

TEST_F(OnlineTurns, NoPotHandsTheTableOver) {
  touch(0, 1);
  toCushion(1);
  cue->checkShot();
  EXPECT_FALSE(cue->isServer);
  EXPECT_EQ(clock().currentImage, 2) << "the opponent's clock";
  EXPECT_FALSE(gm().wasFault());
  EXPECT_EQ(timesPlayed("sounds/foul.wav"), 0);
}

TEST_F(OnlineTurns, EveryTurnCallsAPocketOnTablesThatCallEveryShot) {
  quietBubble();
  gm().callPocketAll = true;
  cue->startCoroutine(cue->setMyTurn(true));
  EXPECT_FALSE(gm().calledPocket);
  EXPECT_EQ(clock().bubbleText(), StaticStrings::callPocket);
  engine->runFrames(60);
  EXPECT_FALSE(cue->cue->activeSelf()) << "the turn waits for the call";
  cue->_CallPocketManager->CallPocket(0);
  EXPECT_EQ(gm().calledPocketID, 1);
  engine->runFrames(40);
  EXPECT_TRUE(cue->cue->activeSelf());
  EXPECT_TRUE(cue->calledPockets[0]->activeSelf());
}

TEST_F(OnlineTurns, AClearedGroupOnCairoCallsInsteadOfHearingItsTurn) {
  struct Row {
    bool cairo;
    bool cleared;
    bool turnMessage;
    bool call;
  };
  for (const Row& r : {Row{false, false, true, false}, Row{false, true, false, false}, Row{true, true, false, true},
                       Row{true, false, true, false}}) {
    SCOPED_TRACE(std::string(r.cairo ? "Cairo" : "MaCao") + (r.cleared ? ", cleared" : ""));
    gm().callPocketBlack = r.cairo;
    groups(true, r.cleared ? 7 : 4, 2);
    quietBubble();
    cue->startCoroutine(cue->setMyTurn(true));
    EXPECT_EQ(gm().calledPocket, !r.call);
    std::vector<std::string> shown = bubbleTexts(2);
    bool sawTurn = std::find(shown.begin(), shown.end(), "It's your turn") != shown.end();
    bool sawCall = std::find(shown.begin(), shown.end(), StaticStrings::callPocket) != shown.end();
    EXPECT_EQ(sawTurn, r.turnMessage);
    EXPECT_EQ(sawCall, r.call);
    if (r.call) cue->_CallPocketManager->CallPocket(2);
    engine->runFrames(30);
  }
}

}  // namespace
