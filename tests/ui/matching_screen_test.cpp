#include "online/control_avatars.h"

#include <algorithm>

#include "economy/gold_format.h"
#include "match/bot_info.h"
#include "match/data_game_manager.h"
#include "match/static_strings.h"
#include "runtime/input/input.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "shell_fixture.h"
#include "ui/main_menu_manager.h"

namespace {

constexpr const char* kScreen = "MatchingCanvas/Matching/Screen";

class Matching : public ShellFixture {
 protected:
  void openTables() {
    tap("Canvas/Lobby/MainPanel/PlayCard/Go");
    engine->runFrames(90);
  }
  void useCue(int index) {
    auto cue = DataGameManager::Instance().GetCueProperties(index);
    ASSERT_TRUE(cue);
    gm().cueIndex = cue->Index;
    gm().cuePower = cue->Force;
    gm().cueAim = cue->Aim;
    gm().cueTime = cue->Time;
    gm().cueBonus = cue->Bonus;
  }
};

struct RoomCase {
  int table;
  int stake;
  int computerCue;
};

class ComputerSeat : public Matching, public ::testing::WithParamInterface<RoomCase> {};

}  // namespace

// With no server nobody comes: at 20 s the computer takes the seat under a
// person's name and picture, with its table's cue; the player keeps the cue
// in use, the stake goes into the pot and the match starts.
TEST_P(ComputerSeat, TheComputerTakesTheSeatAtTwentySecondsWithItsTablesCue) {
  const RoomCase c = GetParam();
  profile().GoldHave(50000);
  useCue(3);
  openTables();
  tap("Canvas/Lobby/TablesPanel/Tables/Table" + std::to_string(c.table));
  ASSERT_TRUE(object(kScreen).activeInHierarchy());
  EXPECT_EQ(component<rt::Text>(std::string(kScreen) + "/MyCoins/Amount").text, GoldFormatUtils::GoldFormat(c.stake));
  engine->runFrames(static_cast<int>(19.9 * 60));
  EXPECT_FALSE(gm().controlAvatars->foundPlayer());
  engine->runFrames(12);
  ASSERT_TRUE(gm().controlAvatars->foundPlayer());

  const BotEntry& bot = BotInfo::NameAndSex()[static_cast<std::size_t>(StaticStrings::offlineModePlayer2Index)];
  EXPECT_EQ(gm().nameOpponent(), bot.name);
  const auto& pictures = bot.sex == Sex::Female ? BotInfo::ListSpriteFemale : BotInfo::ListSpriteMale;
  bool suits = std::any_of(pictures.begin(), pictures.end(), [&](int p) {
    return gm().avatarOpponent.name == "textures/avatar_" + std::to_string(p) + ".png";
  });
  EXPECT_TRUE(suits) << gm().avatarOpponent.name << " for a " << (bot.sex == Sex::Female ? "woman" : "man");
  auto cue = DataGameManager::Instance().GetCueProperties(c.computerCue);
  EXPECT_EQ(gm().opponentCueIndex, c.computerCue);
  EXPECT_EQ(gm().opponentCueForce, cue->Force);
  EXPECT_EQ(gm().opponentCueBonus, cue->Bonus);
  EXPECT_EQ(profile().GoldHave(), 50000u) << "nothing is taken before the match starts";

  ASSERT_TRUE(runUntilScene("Game", 15));
  EXPECT_EQ(gm().cueIndex, 3) << "the player's cue in use stays";
  EXPECT_EQ(gm().cuePowerUsing, gm().cuePower) << "the breaker's cue is on the table";
  EXPECT_EQ(gm().payoutCoins, 2 * c.stake);
  EXPECT_EQ(profile().GoldHave(), 50000u - static_cast<unsigned>(c.stake));
  EXPECT_EQ(component<rt::Text>("Canvas/Player2/Name2").text, bot.name);
}

INSTANTIATE_TEST_SUITE_P(Rooms, ComputerSeat,
                         ::testing::Values(RoomCase{0, 200, 0}, RoomCase{1, 1000, 1}, RoomCase{2, 5000, 5},
                                           RoomCase{3, 20000, 6}),
                         [](const auto& info) { return "Table" + std::to_string(info.param.table); });

// Cancelled before anyone came: back in the menu with nothing taken, the
// computer never comes, and the menu has the back key again.
TEST_F(Matching, CancellingBeforeAnyoneCameGoesBackToTheMenu) {
  std::uint64_t gold = profile().GoldHave();
  openTables();
  tap("Canvas/Lobby/TablesPanel/Tables/Table0");
  engine->runFrames(5 * 60);
  tap(std::string(kScreen) + "/Cancel");
  engine->runFrames(60);
  EXPECT_FALSE(object(kScreen).activeInHierarchy());
  EXPECT_FALSE(component<MainMenuManager>("Canvas/Lobby")._isAnotherTabUsing);
  engine->runFrames(25 * 60);
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_FALSE(gm().controlAvatars->foundPlayer());
  EXPECT_EQ(profile().GoldHave(), gold);
}
