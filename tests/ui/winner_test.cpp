#include "ui/winner_controller_script.h"

#include "economy/gold_format.h"
#include "economy/local_ads.h"
#include "match/static_strings.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/screen.h"
#include "runtime/tween/animator.h"
#include "shell_fixture.h"
#include "ui/extra_reward.h"
#include "ui/winner_popups.h"

// The winner scene after a match against the computer: what it pays, what
// it counts, the extra reward and the way back to the menu.

namespace {

class WinnerScene : public ShellFixture {
 protected:
  const char* startScene() const override { return "Winner"; }
  void beforeScene() override {
    gm().offlineMode = true;
    gm().setGameMode(GameMode::_8Ball);
    gm().payoutCoins = payout;
    gm().setRoomName(RoomName::Paris);
    gm().cueBonus = 10;
    gm().PlayerWon = playerWon;
    StaticStrings::offlineModePlayer1Name = "Mia";
    StaticStrings::offlineModePlayer2Name = "Lukas";
    DataManager::Instance().GoldHave(startGold);
  }
  WinnerControllerScript& winner() { return component<WinnerControllerScript>("Winner"); }
  std::string shown(const std::string& path) { return component<rt::Text>(path).text; }

  int payout = 1000;
  Player playerWon = Player::_1;
  std::uint64_t startGold = 3000;
};

TEST_F(WinnerScene, AWinPaysTheStakeAndTheCueBonus) {
  EXPECT_EQ(WinnerControllerScript::OfflineBonus(1000, 10), 50u);
  EXPECT_EQ(profile().GoldHave(), startGold + 1050);
  EXPECT_EQ(shown("Canvas/MyPanel/Name"), "Mia");
  EXPECT_EQ(shown("Canvas/OppoPanel/Name"), "Lukas");
  EXPECT_EQ(shown("Canvas/MyPanel/Bonus/Amount"), "50");
  EXPECT_EQ(shown("Canvas/Prize/Value/Amount"), "1000");
  EXPECT_EQ(shown("Canvas/MyPanel/Gold/Amount"), "3000") << "the gold before the win, until the count-up";
  EXPECT_TRUE(object("Canvas/Buttons/MoreReward").activeSelf()) << "a win is offered the extra reward";
  EXPECT_TRUE(object("Canvas/MyPanel/Bonus").activeSelf());
  EXPECT_FALSE(object("Canvas/OppoPanel/Bonus").activeSelf());
  EXPECT_FALSE(object("Canvas/Rematch").activeSelf()) << "no rematch against the computer";
  EXPECT_EQ(component<rt::Animator>("Canvas/MyPanel").currentState(), "WinnerOpponentAnimation");
  // the two buttons sit side by side around the middle
  engine->runFrame();
  rt::ScreenRect more = component<rt::RectTransform>("Canvas/Buttons/MoreReward").screenRect();
  rt::ScreenRect next = component<rt::RectTransform>("Canvas/Buttons/Continue").screenRect();
  EXPECT_LT(more.x + more.width, next.x);
  EXPECT_NEAR((more.x + next.x + next.width) / 2, rt::Screen::width() / 2.0f, 1.0f);

  // the count-ups: after a second the prize runs down and the gold up from before the win
  engine->runFrames(90);
  EXPECT_NE(shown("Canvas/MyPanel/Gold/Amount"), GoldFormatUtils::GoldFormat(startGold + 1050)) << "still counting";
  engine->runFrames(90);
  EXPECT_EQ(shown("Canvas/Prize/Value/Amount"), "0");
  EXPECT_EQ(shown("Canvas/MyPanel/Gold/Amount"), GoldFormatUtils::GoldFormat(startGold + 1050));
  EXPECT_FALSE(DataGameManager::Instance().ShowGiftPopup());

  // the frames turn slowly, both the same way
  float z = object("Canvas/MyPanel/GoldFrame").transform().localRotation().eulerAngles().z;
  EXPECT_NE(z, 0.0f);
}

class WinnerSceneAfterALoss : public WinnerScene {
 protected:
  void beforeScene() override {
    playerWon = Player::_2;
    startGold = 150;
    payout = 200;
    WinnerScene::beforeScene();
  }
};

TEST_F(WinnerSceneAfterALoss, NothingChangesAndTheComputersGoldCountsUp) {
  EXPECT_EQ(profile().GoldHave(), 150u) << "nothing is added or taken";
  std::uint64_t bot = winner()._GoldOfBot;
  EXPECT_GE(bot, 3u * 200);
  EXPECT_LT(bot, 19u * 200);
  EXPECT_EQ(bot % 200, 0u);
  EXPECT_EQ(shown("Canvas/OppoPanel/Gold/Amount"), GoldFormatUtils::GoldFormat(bot));
  EXPECT_FALSE(object("Canvas/Buttons/MoreReward").activeSelf());
  EXPECT_EQ(component<rt::Animator>("Canvas/OppoPanel").currentState(), "WinnerOpponentAnimation");
  engine->runFrames(180);
  EXPECT_EQ(shown("Canvas/OppoPanel/Gold/Amount"), GoldFormatUtils::GoldFormat(bot + 200));
  EXPECT_EQ(shown("Canvas/MyPanel/Gold/Amount"), "150");
  EXPECT_TRUE(DataGameManager::Instance().ShowGiftPopup()) << "199 gold or less: the menu offers the gift";

  // CONTINUE alone stands in the middle of the screen
  rt::ScreenRect continueRect = component<rt::RectTransform>("Canvas/Buttons/Continue").screenRect();
  EXPECT_NEAR(continueRect.center().x, rt::Screen::width() / 2.0f, 1.0f);

  // the back key leaves for the menu
  back();
  ASSERT_TRUE(runUntilScene("Menu"));
  EXPECT_TRUE(component<BasePopup>("Popups/GiftPopup").showing());
}

TEST_F(WinnerScene, TheExtraRewardIsShownAndPaidForAWatchedVideo) {
  auto& w = winner();
  auto range = *ExtraRewardRangeOf(RoomName::Paris);
  EXPECT_GE(w.goldReward, static_cast<std::uint64_t>(range.goldMin));
  EXPECT_LT(w.goldReward, static_cast<std::uint64_t>(range.goldMax));
  EXPECT_EQ(shown("Popups/MoreInfoPopup/Panel/Gold/Value"), "+" + std::to_string(w.goldReward));
  EXPECT_EQ(component<rt::Image>("Popups/MoreInfoPopup/Panel/Piece/Rank").spriteName(),
            "textures/rank_" + std::string(1, "CBAS"[static_cast<int>(w.rank)]) + ".png");

  tap("Canvas/Buttons/MoreReward");
  auto& more = component<MoreInfoPopup>("Popups/MoreInfoPopup");
  EXPECT_TRUE(more.showing());
  engine->runFrames(30);
  // no video to show
  LocalAds::SetMode(AdsMode::NoFill);
  tap("Popups/MoreInfoPopup/Panel/Watch");
  auto& notice = component<NoticeWinnerPopup>("Popups/NoticeWinnerPopup");
  EXPECT_TRUE(notice.showing());
  EXPECT_FALSE(videoPlaying());
  EXPECT_EQ(shown("Popups/NoticeWinnerPopup/Panel/Title"), StaticStrings::NOADSAVAILABLE);
  EXPECT_EQ(shown("Popups/NoticeWinnerPopup/Panel/Message"), StaticStrings::noAdsAvailableSorry);
  tap("Popups/NoticeWinnerPopup/Panel/Ok");
  engine->runFrames(30);

  // a video that stops half-way pays nothing
  std::uint64_t gold = profile().GoldHave(), gems = profile().GemHave();
  std::int32_t pieces = profile().GetPieceQuantity(w.nameCueReward);
  LocalAds::SetMode(AdsMode::Aborted);
  tap("Popups/MoreInfoPopup/Panel/Watch");
  watchVideoToItsEnd();
  EXPECT_EQ(shown("Popups/NoticeWinnerPopup/Panel/Title"), StaticStrings::SORRY);
  EXPECT_EQ(profile().GoldHave(), gold);
  tap("Popups/NoticeWinnerPopup/Panel/Ok");
  engine->runFrames(30);

  // watched to the end
  LocalAds::SetMode(AdsMode::Ready);
  tap("Popups/MoreInfoPopup/Panel/Watch");
  watchVideoToItsEnd();
  EXPECT_EQ(profile().GoldHave(), gold + w.goldReward);
  EXPECT_EQ(profile().GemHave(), gems + w.gemReward);
  EXPECT_EQ(profile().GetPieceQuantity(w.nameCueReward), pieces + 1);
  EXPECT_FALSE(more.showing());
  EXPECT_FALSE(object("Canvas/Buttons/MoreReward").activeSelf()) << "the offer is used up";
  EXPECT_TRUE(object("Popups/NoticeWinnerPopup/Panel/Reward").activeSelf());
  EXPECT_FALSE(object("Popups/NoticeWinnerPopup/Panel/Message").activeSelf());
  EXPECT_EQ(shown("Popups/NoticeWinnerPopup/Panel/Title"), StaticStrings::CONGRATULATIONS);
  EXPECT_EQ(shown("Popups/NoticeWinnerPopup/Panel/Reward/Gems/Value"), "+" + std::to_string(w.gemReward));
}

TEST(ExtraReward, EachRoomDrawsInsideItsRanges) {
  struct Case {
    RoomName room;
    float u, v;
    std::uint64_t gems;
    RankCue rank;
  };
  const Case cases[] = {
      {RoomName::MaCao, 0.69f, 0.99f, 1, RankCue::C},    {RoomName::MaCao, 0.70f, 0.0f, 1, RankCue::B},
      {RoomName::Paris, 0.49f, 0.69f, 1, RankCue::C},    {RoomName::Paris, 0.5f, 0.7f, 2, RankCue::B},
      {RoomName::Paris, 0.9f, 1.0f, 2, RankCue::A},      {RoomName::NewYork, 0.39f, 0.79f, 2, RankCue::C},
      {RoomName::NewYork, 0.8f, 0.8f, 3, RankCue::A},    {RoomName::NewYork, 0.95f, 0.5f, 2, RankCue::S},
      {RoomName::Cairo, 0.34f, 0.59f, 3, RankCue::C},    {RoomName::Cairo, 0.75f, 0.6f, 4, RankCue::A},
      {RoomName::Cairo, 0.9f, 0.8f, 5, RankCue::S},      {RoomName::Cairo, 0.74f, 0.79f, 4, RankCue::B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.room)) + " u " + std::to_string(c.u) + " v " + std::to_string(c.v));
    auto r = ExtraRewardFor(c.room, c.u, c.v, 42);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->gems, c.gems);
    EXPECT_EQ(r->rank, c.rank);
  }
  EXPECT_FALSE(ExtraRewardFor(static_cast<RoomName>(7), 0.5f, 0.5f, 1));

  // many draws stay inside each room's gold range and ranks
  for (int room = 0; room < 4; ++room) {
    auto range = *ExtraRewardRangeOf(static_cast<RoomName>(room));
    std::uint64_t lowest = ~0ull, highest = 0;
    for (int i = 0; i < 2000; ++i) {
      auto r = *DrawExtraReward(static_cast<RoomName>(room));
      lowest = std::min(lowest, r.gold);
      highest = std::max(highest, r.gold);
      EXPECT_GE(static_cast<int>(r.gems), range.gemMin);
      EXPECT_LE(static_cast<int>(r.gems), range.gemMax);
      int percent[] = {range.percentC, range.percentB, range.percentA, range.percentS};
      EXPECT_GT(percent[static_cast<int>(r.rank)], 0) << "room " << room << " cannot give rank " << static_cast<int>(r.rank);
    }
    EXPECT_EQ(lowest, static_cast<std::uint64_t>(range.goldMin));
    EXPECT_EQ(highest, static_cast<std::uint64_t>(range.goldMax - 1)) << "the upper end is excluded";
  }
}

}  // namespace
