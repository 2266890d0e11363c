#include "match/game_manager.h"

#include <gtest/gtest.h>

#include "match/data_game_manager.h"
#include "match/static_strings.h"
#include "runtime/log.h"

namespace {

class GameManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameManager::ResetInstance();
    DataGameManager::ResetInstance();
  }
  static GameManager& gm() { return GameManager::Instance(); }
};

TEST_F(GameManagerTest, FreshRecordDefaultsAndResetKeepsTheMatchSetUp) {
  EXPECT_EQ(gm().playerTime, 60);
  EXPECT_EQ(gm().payoutCoins, 15000000);
  EXPECT_EQ(gm().offlinePlayerTurn, 1);
  EXPECT_TRUE(gm().opponentActive);
  EXPECT_EQ(gm().BallInPotFirst(), -1);

  gm().setGameMode(GameMode::Practice);
  gm().setRoomName(RoomName::Cairo);
  gm().tableNumber = 3;
  gm().payoutCoins = 20000;
  gm().cuePower = 7;
  gm().offlineMode = true;
  gm().offlinePlayerTurn = 2;
  gm().faultMessage = "x";
  gm().ballTouchBeforeStrike = {"Ball1"};
  gm().setWasFault(true);
  gm().resetAllData();
  EXPECT_EQ(gm().GameMode(), GameMode::Practice);
  EXPECT_EQ(gm().RoomName(), RoomName::Cairo);
  EXPECT_EQ(gm().tableNumber, 3);
  EXPECT_EQ(gm().payoutCoins, 20000);
  EXPECT_EQ(gm().cuePower, 7);
  EXPECT_FALSE(gm().offlineMode);
  EXPECT_EQ(gm().offlinePlayerTurn, 1);
  EXPECT_TRUE(gm().faultMessage.empty());
  EXPECT_TRUE(gm().ballTouchBeforeStrike.empty());
  EXPECT_FALSE(gm().wasFault());
  EXPECT_EQ(gm().BallInPotFirst(), 0);
}

// The outcome rules, as a table: starting flags, the operation, the flags after.
struct OutcomeCase {
  const char* name;
  bool wasFault, offline, canWin, callBlack, wonBefore, lostBefore;
  enum Op { WriteWon, ReadWon, WriteLost, ReadLost } op;
  bool value;  // written value (write operations)
  bool wonAfter, lostAfter;
  friend void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }
};

class OutcomeTest : public GameManagerTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(OutcomeTest, FollowsTheRules) {
  const OutcomeCase& c = GetParam();
  gm().setWasFault(false);
  gm().offlineMode = false;
  gm().setIsCanWin(false);
  gm().callPocketBlack = true;
  // set the starting flags without the rules getting in the way
  gm().setIWon(c.wonBefore);
  gm().setILost(c.lostBefore);
  gm().setWasFault(c.wasFault);
  gm().offlineMode = c.offline;
  gm().setIsCanWin(c.canWin);
  gm().callPocketBlack = c.callBlack;
  switch (c.op) {
    case OutcomeCase::WriteWon: gm().setIWon(c.value); break;
    case OutcomeCase::ReadWon: (void)gm().iWon(); break;
    case OutcomeCase::WriteLost: gm().setILost(c.value); break;
    case OutcomeCase::ReadLost: (void)gm().iLost(); break;
  }
  EXPECT_EQ(gm().rawWon(), c.wonAfter);
  EXPECT_EQ(gm().rawLost(), c.lostAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OutcomeTest,
    ::testing::Values(
        OutcomeCase{"win_written_after_foul_is_dropped", true, false, false, true, false, false,
                    OutcomeCase::WriteWon, true, false, false},
        OutcomeCase{"win_before_foul_becomes_loss_on_write", true, false, false, true, true, false,
                    OutcomeCase::WriteWon, true, false, true},
        OutcomeCase{"win_before_foul_becomes_loss_on_read", true, false, false, true, true, false,
                    OutcomeCase::ReadWon, false, false, true},
        OutcomeCase{"offline_win_without_can_win_is_a_loss_on_read", false, true, false, true, true, false,
                    OutcomeCase::ReadWon, false, false, true},
        OutcomeCase{"offline_win_with_can_win_stands", false, true, true, true, true, false, OutcomeCase::ReadWon,
                    false, true, false},
        OutcomeCase{"plain_win_written", false, false, false, true, false, false, OutcomeCase::WriteWon, true,
                    true, false},
        OutcomeCase{"loss_blocked_when_can_win_without_called_eight", false, false, true, false, false, false,
                    OutcomeCase::WriteLost, true, false, false},
        OutcomeCase{"loss_stands_when_eight_must_be_called", false, false, true, true, false, false,
                    OutcomeCase::WriteLost, true, false, true},
        OutcomeCase{"fouled_win_turns_into_loss_through_lost_setter", true, false, false, false, true, false,
                    OutcomeCase::WriteLost, false, false, true},
        OutcomeCase{"read_lost_clears_fouled_win", true, false, false, true, true, true, OutcomeCase::ReadLost,
                    false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, TurnToComputerAndNameOfTheShooter) {
  gm().setToTurnAI(true);
  gm().setGameMode(GameMode::Practice);
  EXPECT_FALSE(gm().ToTurnAI());
  gm().setGameMode(GameMode::_8Ball);
  EXPECT_FALSE(gm().ToTurnAI()) << "the practice read cleared the request";
  gm().setToTurnAI(true);
  EXPECT_TRUE(gm().ToTurnAI());

  StaticStrings::offlineModePlayer2Name = "Дмитрий";
  EXPECT_EQ(gm().GetNameCurrentTurn(), "You");
  gm().offlinePlayerTurn = 2;
  EXPECT_EQ(gm().GetNameCurrentTurn(), "Дмитрий");
  EXPECT_EQ(gm().GetNameCurrentTurn() + StaticStrings::potedCueBallOffline, "Дмитрий potted cue ball");
  StaticStrings::offlineModePlayer2Name = "Player 2";
}

TEST_F(GameManagerTest, ProfilePassThrough) {
  struct Profile : ProfileAccess {
    std::string n = "Ann", cues = "\"0\"";
    std::int32_t g = 1000;
    std::string name() const override { return n; }
    void setName(const std::string& v) override { n = v; }
    std::string ownedCues() const override { return cues; }
    void setOwnedCues(const std::string& v) override { cues = v; }
    std::int32_t gold() const override { return g; }
    void setGold(std::int32_t v) override { g = v; }
  } profile;
  EXPECT_EQ(gm().nameMy(), "") << "no profile yet";
  gm().setProfileAccess(&profile);
  EXPECT_EQ(gm().nameMy(), "Ann");
  gm().setCoinsCount(250);
  EXPECT_EQ(profile.g, 250);
  gm().setProfileAccess(nullptr);
}

TEST_F(GameManagerTest, CueRegisterAndBallIcons) {
  DataGameManager& d = DataGameManager::Instance();
  EXPECT_FALSE(d.GetCueProperties(4).has_value());
  d.AddCuePropertype({4, 1, 2, 3, 4});
  d.AddCuePropertype({4, 9, 9, 9, 9});
  ASSERT_TRUE(d.GetCueProperties(4));
  EXPECT_EQ(d.GetCueProperties(4)->Force, 9) << "the second record replaces the first";

  rt::LogCapture log;
  rt::log::setQuiet(true);
  auto* icon = reinterpret_cast<rt::GameObject*>(0x1000);  // used as a key only
  d.AddBallUIToIndex(icon, 3);
  EXPECT_EQ(d.GetIndexBallUI(icon), 3);
  EXPECT_EQ(d.GetIndexBallUI(nullptr), 0);
  d.Reset();
  EXPECT_EQ(d.GetIndexBallUI(icon), 0);
  EXPECT_TRUE(d.GetCueProperties(4)) << "the cue register survives a reset";
  rt::log::setQuiet(false);
}

TEST(StaticStringsTest, ChatTablesLineUp) {
  EXPECT_EQ(StaticStrings::chatMessages.size(), 10u);
  ASSERT_EQ(StaticStrings::chatNames.size(), 8u);
  EXPECT_EQ(StaticStrings::chatPrices.size(), 8u);
  EXPECT_EQ(StaticStrings::chatMessagesExtended.size(), 8u);
  EXPECT_EQ(StaticStrings::chatMessagesExtended[0].size(), 4u);
  EXPECT_EQ(StaticStrings::chatMessagesExtended[7].back(), "Of course");
  EXPECT_EQ(StaticStrings::PhotonAppID.size(), 36u);
  EXPECT_EQ(StaticStrings::PlayFabTitleID.size(), 5u);
}

}  // namespace
