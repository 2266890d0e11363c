#include "match/game_controller_script.h"

#include "economy/gold_format.h"
#include "rules_scenario.h"
#include "runtime/render/text.h"

// How a table starts: who breaks, the greeting, the names and the prize; and
// the ball in hand the computer gets after a foul.

namespace {

std::string textOf(const char* path) {
  rt::GameObject* o = rt::GameObject::find(path);
  auto* t = o ? o->getComponent<rt::Text>() : nullptr;
  return t ? t->text : std::string("<none>");
}

TEST_F(RulesTable, TheBreakerIsGreetedAndThePracticePrizeIsShown) {
  EXPECT_EQ(clock().bubbleText(), StaticStrings::youAreBreaking);
  EXPECT_EQ(clock().currentImage, 1);
  EXPECT_EQ(textOf("Canvas/Prize/PrizeText"), "Practice");
  EXPECT_EQ(textOf("Canvas/Player1/Name1"), StaticStrings::offlineModePlayer1Name);
  EXPECT_EQ(textOf("Canvas/Player2/Name2"), StaticStrings::offlineModePlayer2Name);
  EXPECT_EQ(gm().nameOpponent(), StaticStrings::offlineModePlayer2Name);
  gm().offlineMode = false;
  cue->setPrizeText();
  EXPECT_EQ(textOf("Canvas/Prize/PrizeText"), GoldFormatUtils::GoldFormat(2 * static_cast<std::uint64_t>(gm().payoutCoins)))
      << "online the prize is both stakes";
}

class JoiningDevice : public RulesTable {
 protected:
  void prepareMatch() override {
    RulesTable::prepareMatch();
    GameManager::Instance().offlineMode = false;
    GameManager::Instance().roomOwner = false;
    GameManager::Instance().setNameOpponent("Rival");
    GameManager::Instance().opponentStakeTaken = true;  // the opponent's table is up
  }
};

TEST_F(JoiningDevice, WatchesTheOpponentBreakOnTheSecondClock) {
  EXPECT_EQ(clock().bubbleText(), "Rival " + StaticStrings::opponentIsBreaking);
  EXPECT_EQ(clock().currentImage, 2);
  EXPECT_FALSE(cue->isServer);
  EXPECT_FALSE(gm().hasCueInHand());
  engine->runFrames(10);
  EXPECT_EQ(gm().PlayerTurn(), Player::_2);
}

class AgainstTheComputer : public RulesTable {
 protected:
  void prepareMatch() override { prepareLocalMatch(true, 0); }
};

TEST_F(AgainstTheComputer, AfterAFoulTheComputerGetsTheMarkerButNoDragging) {
  afterBreak();
  place({{0, -2, -0.69f}, {1, 1.5f, -0.69f}, {2, 1, 1}, {8, -4, 1}});
  turnStart();
  pot(0, 2);  // player 1 pots the cue ball and touches nothing
  engine->runFrames(20);
  cue->setTurnOffline(true);
  EXPECT_EQ(gm().offlinePlayerTurn, 2);
  EXPECT_TRUE(gm().ToTurnAI()) << "the computer is asked to play";
  EXPECT_FALSE(gm().hasCueInHand());
  EXPECT_TRUE(gm().ballHand->activeSelf()) << "the marker shows where the cue ball is";
  EXPECT_FALSE(gm().extraCollisionWhiteBall()->activeSelf());
  EXPECT_NEAR(at(0).x, 0, 1e-4) << "the potted cue ball is back at the centre spot";
}

}  // namespace
