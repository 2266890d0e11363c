#include "match/game_controller_script.h"

#include <algorithm>

#include "match/call_pocket.h"
#include "match/game_ui_manager.h"
#include "match/poted_balls_gui_controller.h"
#include "rules_scenario.h"
#include "runtime/input/scripted_input.h"
#include "runtime/render/image.h"
#include "ui/base_popup.h"
#include "ui/popup_manager.h"

// The shot clocks, the bubble's spacing, the turn messages, the called
// pocket and the rings, on the game table with its real clock.

namespace {

constexpr const char* kWarning = "sounds/clock_warning.wav";

struct ClockRow {
  const char* name;
  bool online;
  int cueTime;
  float length;
};

class ShotClock : public RulesTable, public ::testing::WithParamInterface<ClockRow> {};

TEST_P(ShotClock, RunningOutIsAFoulAndTheWarningPlaysOnce) {
  const ClockRow& r = GetParam();
  if (r.online) online();
  afterBreak();
  place({{0, -2.9f, -0.69f}, {1, 0, 1}, {8, 2, -0.69f}});
  gm().cueTime = r.cueTime;
  turnStart();
  EXPECT_FLOAT_EQ(clock().clockLength(), r.length);
  double start = now();
  rt::Audio::live()->clearPlayed();
  while (now() - start < r.length - 0.5) engine->runFrame();
  EXPECT_FALSE(gm().stopTimer) << "still running half a second before the end";
  EXPECT_GT(clock().clockFill(1), 0.0f);
  EXPECT_EQ(gm().offlinePlayerTurn, 1);
  while (now() - start < r.length + 0.5) engine->runFrame();

  ASSERT_EQ(timesPlayed(kWarning), 1);
  for (const auto& s : rt::Audio::live()->played()) {
    if (s.clip == kWarning) {
      EXPECT_NEAR(s.time - start, 0.75 * r.length, 0.1) << "a quarter of the time left";
    }
  }
  if (r.online) {
    EXPECT_EQ(gm().faultMessage, StaticStrings::runOutOfTime);
    EXPECT_FALSE(cue->isServer) << "the opponent takes the table";
    EXPECT_EQ(clock().currentImage, 2);
  } else {
    EXPECT_EQ(gm().offlinePlayerTurn, 2) << "the other player shoots";
    EXPECT_TRUE(gm().hasCueInHand()) << "with the cue ball in hand";
    EXPECT_FALSE(gm().stopTimer) << "and the other clock runs";
  }
  std::string who = "You";
  std::vector<std::string> seen = bubbleTexts(20);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), who + " " + StaticStrings::runOutOfTime) << "the time-out is the first news of it";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), StaticStrings::faultCueBallDidntStrike), 0)
      << "no shot was struck, so none missed";
}

INSTANTIATE_TEST_SUITE_P(Table, ShotClock,
                         ::testing::Values(ClockRow{"Offline", false, 0, 60}, ClockRow{"OfflineTimeFive", false, 5, 70},
                                           ClockRow{"OnlineIgnoresTheCue", true, 5, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTable, OnlineTheOpponentsClockNeitherWarnsNorFoulsHere) {
  online();
  afterBreak();
  place({{0, -2.9f, -0.69f}, {1, 0, 1}, {8, 2, -0.69f}});
  cue->setOpponentTurn();
  rt::Audio::live()->clearPlayed();
  double start = now();
  while (now() - start < 61) engine->runFrame();
  EXPECT_EQ(timesPlayed(kWarning), 0);
  EXPECT_TRUE(gm().stopTimer);
  EXPECT_FALSE(gm().wasFault()) << "the opponent's device sends its own time-out";
  EXPECT_TRUE(bubbleShows(gm().nameOpponent() + " " + StaticStrings::runOutOfTime));
}

TEST_F(RulesTable, BubbleMessagesKeepSixSecondsApartAndHideAfterFive) {
  quietBubble();
  double t0 = now();
  clock().showMessage("first");
  engine->runFrames(60);
  clock().showMessage("second");
  engine->runFrames(60);
  clock().showMessage("third");
  EXPECT_EQ(clock().bubbleText(), "first");
  double shownSecond = -1, shownThird = -1, hidden = -1;
  while (now() - t0 < 20) {
    engine->runFrame();
    std::string text = clock().bubbleText();
    if (hidden < 0 && text.empty()) hidden = now() - t0;
    if (shownSecond < 0 && text == "second") shownSecond = now() - t0;
    if (shownThird < 0 && text == "third") shownThird = now() - t0;
  }
  EXPECT_NEAR(hidden, 5, 0.05) << "the first hides after 5 s";
  EXPECT_NEAR(shownSecond, 6, 0.05) << "sent 1 s later, shown 6 s after the first";
  EXPECT_NEAR(shownThird, 12, 0.05) << "a third waits its own turn behind the second";
}

// Two fouls in quick succession: the first foul's news and the turn it gave
// are past by the time their slots come, so they are never shown.
TEST_F(RulesTable, ATurnChangeDropsTheMessagesStillWaitingFromTheTurnBefore) {
  afterBreak();
  place({{0, -2.9f, -0.69f}, {1, 0, 1}, {8, 2, -0.69f}});
  turnStart();
  quietBubble();
  clock().showMessage("news of the last shot");
  engine->runFrames(60);  // the next message waits for its slot, 6 s after this one
  auto foul = [&](const std::string& message) {
    gm().setWasFault(true);
    gm().faultMessage = message;
    gm().ballsStriked = true;
    gm().firstBallTouched = true;
    gm().ballTouchedBand = 1;
    cue->setTurnOffline(true);
  };
  foul("first foul");
  std::string secondSeat = StaticStrings::offlineModePlayer2Name + "'s turn";
  engine->runFrames(60);
  foul("second foul");
  std::vector<std::string> seen = bubbleTexts(20);
  std::string firstSeat = StaticStrings::offlineModePlayer1Name + "'s turn";
  EXPECT_EQ(seen, (std::vector<std::string>{"second foul", firstSeat}))
      << "the first foul and " << secondSeat << " spoke of a turn already over";
}

TEST_F(RulesTable, TheNewestTurnMessageReplacesAnOlderOneStillWaiting) {
  quietBubble();
  clock().showMessage("news");
  clock().showMessage("Ann's turn", GameControllerScript::MessageKind::Turn);
  clock().showMessage("Bob's turn", GameControllerScript::MessageKind::Turn);
  EXPECT_EQ(bubbleTexts(14), (std::vector<std::string>{"news", "Bob's turn"}));
}

TEST_F(RulesTable, TheWaitingCountdownDropsByOneEveryTwoSeconds) {
  quietBubble();
  gm().opponentActive = false;
  clock().showMessage(StaticStrings::waitingForOpponent);
  EXPECT_FLOAT_EQ(clock().waitingOpponentTime, 45);
  engine->runFrames(60 * 2 + 2);
  EXPECT_EQ(clock().bubbleText(), StaticStrings::waitingForOpponent + " 44");
  engine->runFrames(60 * 2);
  EXPECT_EQ(clock().bubbleText(), StaticStrings::waitingForOpponent + " 43");
  engine->runFrames(60 * 8);
  EXPECT_TRUE(clock().bubbleShown()) << "the countdown does not hide the bubble";
}

// ---------------------------------------------------------------- turn changes

struct TurnRow {
  const char* name;
  std::vector<BallAt> balls;
  float degrees;
  int power;
  int nextShooter;
  bool turnMessage;
};

class TurnChange : public RulesTable, public ::testing::WithParamInterface<TurnRow> {};

TEST_P(TurnChange, ALegalPotKeepsTheTurnWithoutAMessage) {
  const TurnRow& r = GetParam();
  afterBreak();
  place(r.balls);
  turnStart();
  quietBubble();
  int turnSounds = playedFrom("SceneSounds/YourTurn");
  strike(r.degrees, r.power);
  EXPECT_EQ(playedFrom("SceneSounds/YourTurn"), turnSounds + 1) << "the turn sound";
  EXPECT_EQ(gm().offlinePlayerTurn, r.nextShooter);
  EXPECT_FALSE(gm().hasCueInHand()) << "no foul, no ball in hand";
  EXPECT_FALSE(gm().wasFault());
  std::vector<std::string> shown = bubbleTexts(8);
  // a first legal pot takes the groups, which is said; it is no word of a turn
  std::erase_if(shown, [](const std::string& t) {
    return t == PotedBallsGUIController::groupAnnouncement(true) || t == PotedBallsGUIController::groupAnnouncement(false);
  });
  if (r.turnMessage) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], StaticStrings::offlineModePlayer2Name + "'s turn");
  } else {
    EXPECT_TRUE(shown.empty()) << shown.front();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TurnChange,
    ::testing::Values(TurnRow{"StraightInKeepsTheTurn", {{0, 0.019f, -2.5f}, {1, 0.019f, -1.0f}, {8, 3, -0.69f}}, 90, 25, 1, false},
                      TurnRow{"NoPotPassesTheTurn", {{0, -2, -0.69f}, {1, 0, -0.69f}, {8, 3, 1}}, 0, 30, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTable, OnTheCairoTableAClearedGroupCallsAPocketInsteadOfATurnMessage) {
  gm().setRoomName(RoomName::Cairo);
  gm().callPocketBlack = true;
  afterBreak();
  groups(false, 3, 7);  // player 1 owns the stripes, all of them down
  place({{0, -2, -0.69f}, {8, 1, -0.69f}, {2, 3, 1}});
  turnStart();
  // player 2 misses: player 1, group cleared, comes to the table
  gm().offlinePlayerTurn = 2;
  gm().setOwnSolids(true);
  quietBubble();
  touch(0, 2);
  toCushion(2);
  shotOver();
  ASSERT_EQ(gm().offlinePlayerTurn, 1);
  EXPECT_TRUE(gm().IsTurnCallPocket());
  EXPECT_FALSE(gm().calledPocket);
  EXPECT_EQ(clock().bubbleText(), StaticStrings::callPocket);
  for (rt::GameObject* b : cue->callPocketsButtons) EXPECT_TRUE(b->activeSelf());
  engine->runFrames(60);
  EXPECT_FALSE(cue->cue->activeSelf()) << "no cue until a pocket is called";
  std::vector<std::string> shown = bubbleTexts(7);
  for (const auto& t : shown) EXPECT_EQ(t.find("'s turn"), std::string::npos) << t;

  cue->_CallPocketManager->CallPocket(2);
  EXPECT_EQ(gm().calledPocketID, 3);
  EXPECT_TRUE(gm().calledPocket);
  EXPECT_TRUE(cue->calledPockets[2]->activeSelf()) << "the marker on the called pocket";
  for (rt::GameObject* b : cue->callPocketsButtons) EXPECT_FALSE(b->activeSelf());
  EXPECT_FALSE(clock().bubbleShown());
  EXPECT_TRUE(cue->cue->activeSelf()) << "the cue is back";
}

TEST_F(RulesTable, RingsMarkTheBallsTheShooterMayPlay) {
  afterBreak();
  groups(true, 5, 2);
  place({{0, -2, -0.69f}, {6, 0, 1}, {7, 1, 1}, {8, 2, -0.69f}, {9, 3, 1}});
  turnStart();
  auto& rings = DataGameManager::Instance().CircleHighlighBall();
  auto shownRings = [&] {
    std::vector<int> on;
    for (int k = 1; k <= 15; ++k) {
      if (rings[static_cast<std::size_t>(k - 1)] && rings[static_cast<std::size_t>(k - 1)]->activeSelf()) on.push_back(k);
    }
    return on;
  };
  EXPECT_EQ(shownRings(), (std::vector<int>{6, 7}));
  clock().HideCircleHighlightBall();
  EXPECT_TRUE(shownRings().empty());
  place({{0, -2, -0.69f}, {8, 2, -0.69f}, {9, 3, 1}});
  gm().solidPoted = 7;
  clock().UpdateCircleHighlightBall(true);
  EXPECT_EQ(shownRings(), (std::vector<int>{8})) << "group cleared: the eight";
  clock().UpdateCircleHighlightBall(false);
  EXPECT_EQ(shownRings(), (std::vector<int>{9}));
}

}  // namespace

// ---------------------------------------------------------------- the back key

namespace {

TEST_F(RulesTable, TheBackKeyClosesThePopupOnTopOrAsksToLeave) {
  auto& exitObject = engine->createObject("ExitPopup");
  auto& exitPopup = exitObject.addComponent<BasePopup>();
  auto& other = engine->createObject("OtherPopup").addComponent<BasePopup>();
  // the game scene's own back-key handler, pointed at this test's popup
  auto& ui = *engine->find("GameUI")->getComponent<GameUIManager>();
  ui._NoticeExitGamePlayPopup = &exitObject;
  engine->runFrames(2);
  ASSERT_FALSE(exitPopup.showing());

  rt::ScriptedInput keys(*engine);
  keys.back().wait(30);
  keys.run();
  EXPECT_TRUE(exitPopup.showing()) << "nothing open: the exit question";
  EXPECT_EQ(PopupManager::Instance().popupShowing().front(), &exitPopup);

  keys.back().wait(30);
  keys.run();
  EXPECT_FALSE(exitPopup.showing()) << "the next press closes it";

  other.Show(true);
  keys.back().wait(2).back().wait(30);
  keys.run();
  EXPECT_FALSE(other.showing()) << "the popup on top closes";
  EXPECT_FALSE(exitPopup.showing()) << "the second press came within 0.2 s and is ignored";
}

}  // namespace
