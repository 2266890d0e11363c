#include "ui/init_menu_script.h"

#include <algorithm>

#include "economy/gold_format.h"
#include "match/static_strings.h"
#include "runtime/render/text.h"
#include "shell_fixture.h"
#include "ui/audio_controller.h"
#include "ui/main_menu_manager.h"
#include "online/control_avatars.h"
#include "ui/winner_controller_script.h"

// The whole offline loop from the menu, pressed through the real buttons:
// a table against the computer, the winner scene paying the prize, back to
// the menu; and practice, which comes straight back to the menu.

namespace {

class OfflineLoop : public ShellFixture {};

TEST_F(OfflineLoop, MenuTableMatchWinnerSceneAndBack) {
  std::uint64_t gold = profile().GoldHave();
  ASSERT_EQ(gold, 1000u) << "a new player's gold";
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/GoldPill/Gold").text, "1000");

  // renamed in the menu, the player carries that one name into the match and the winner scene
  tap("Canvas/TopBar/Profile/Rename");
  engine->runFrames(30);
  tap("Popups/ChangeNameDialog/Panel/NameField");
  for (std::size_t i = 0; i < profile().NameUsing().size(); ++i) script->key(rt::Key::Backspace);
  script->type("Mia");
  script->run(1);
  tap("Popups/ChangeNameDialog/Panel/Ok");
  engine->runFrames(30);

  tap("Canvas/Lobby/MainPanel/PlayCard/Go");
  auto& lobby = component<MainMenuManager>("Canvas/Lobby");
  EXPECT_EQ(lobby.lobbyStay, LobbyName::_8Ball);
  engine->runFrames(90);  // the table lobby slides in and settles
  EXPECT_NEAR(object("Canvas/Lobby/TablesPanel").transform().localPosition().x, 0, 0.5f);
  EXPECT_NEAR(object("Canvas/Lobby/TablesPanel/Tables/Table1").transform().localPosition().x, -300, 0.5f);

  // no server: the search ends with the computer in the seat at 20 s, the
  // stake goes into the pot, and the match starts
  tap("Canvas/Lobby/TablesPanel/Tables/Table0");
  EXPECT_TRUE(object("MatchingCanvas/Matching/Screen").activeInHierarchy());
  engine->runFrames(19 * 60);
  EXPECT_EQ(engine->activeSceneName(), "Menu");
  EXPECT_FALSE(gm().controlAvatars->foundPlayer()) << "nobody is chosen before 20 s";
  ASSERT_TRUE(runUntilScene("Game", 20));
  ASSERT_NE(gm().cueController, nullptr);
  EXPECT_TRUE(gm().offlineMode);
  EXPECT_EQ(gm().GameMode(), GameMode::_8Ball);
  EXPECT_EQ(gm().payoutCoins, 400) << "the pot";
  EXPECT_EQ(gm().RoomName(), RoomName::MaCao);
  EXPECT_EQ(profile().GoldHave(), gold - 200) << "the stake is taken as the match starts";
  EXPECT_EQ(component<rt::Text>("Canvas/Player1/Name1").text, "Mia");
  EXPECT_EQ(component<rt::Text>("Canvas/Player2/Name2").text, gm().nameOpponent()) << "the computer under its name";

  eightLeftForPlayerOne();
  strikeUp();
  ASSERT_TRUE(runUntilScene("Winner", 30)) << "the banner moves on to the winner scene";
  // an advertisement comes between the match and its result, closed once it has run
  ASSERT_TRUE(videoPlaying()) << "the interstitial after a match";
  EXPECT_TRUE(videoPanel()->_closeButton->activeInHierarchy());
  watchVideoToItsEnd();
  EXPECT_FALSE(videoPlaying());
  int controllers = 0;
  for (const auto& o : engine->objects()) controllers += o->name() == "AudioController" && !o->destroyed();
  EXPECT_EQ(controllers, 1) << "one click-sound controller, kept from the menu";
  ASSERT_NE(AudioController::Instance(), nullptr);
  EXPECT_EQ(gm().PlayerWon, Player::_1);
  std::uint64_t bonus = WinnerControllerScript::OfflineBonus(400, gm().cueBonus);
  EXPECT_EQ(profile().GoldHave(), gold + 200 + bonus);
  engine->runFrames(180);  // the count-ups
  EXPECT_EQ(component<rt::Text>("Canvas/MyPanel/Gold/Amount").text, GoldFormatUtils::GoldFormat(gold + 200 + bonus));
  EXPECT_EQ(component<rt::Text>("Canvas/Prize/Value/Amount").text, "0");
  EXPECT_EQ(component<rt::Text>("Canvas/MyPanel/Name").text, "Mia");

  tap("Canvas/Buttons/Continue");
  ASSERT_TRUE(runUntilScene("Menu"));
  EXPECT_EQ(component<rt::Text>("Canvas/TopBar/GoldPill/Gold").text, GoldFormatUtils::GoldFormat(gold + 200 + bonus));
  EXPECT_FALSE(gm().offlineMode) << "the match state was reset";
}

TEST_F(OfflineLoop, PracticeComesStraightBackToTheMenu) {
  std::uint64_t gold = profile().GoldHave();
  tap("Canvas/Lobby/MainPanel/PracticeCard/Go");
  ASSERT_TRUE(runUntilScene("Game"));
  EXPECT_EQ(component<rt::Text>("Canvas/Player1/Name1").text, profile().NameUsing()) << "a new player's own name";
  EXPECT_EQ(gm().GameMode(), GameMode::Practice);
  EXPECT_EQ(gm().tableNumber, 0);
  eightLeftForPlayerOne();
  strikeUp();
  seen.clear();
  ASSERT_TRUE(runUntilScene("Menu", 30));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "Winner"), 0) << "no winner scene after practice";
  EXPECT_EQ(profile().GoldHave(), gold);
}

// The command line's match (--vs-computer, --autoplay) seats the same name.
TEST_F(OfflineLoop, AMatchSetUpWithoutTheMenuHasTheProfilesName) {
  profile().NameUsing("Ирина");
  StaticStrings::offlineModePlayer1Name = "Player 1";
  prepareLocalMatch(true, 2);
  EXPECT_EQ(StaticStrings::offlineModePlayer1Name, "Ирина");
}

}  // namespace
