/*
 * Plays the menu's shop, wheel, daily reward, videos, purchases and rating prompt by tapping
 * buttons at scene paths and running frames, then compares labels with the balances in the
 * profile. The fixtures build on the shell fixture: one adds helpers for the economy panels, and
 * two more extend it for store payments and for a rating prompt that is due. Balances and the
 * video mode are set before the tap that depends on them, and frames are run after taps that open
 * or close something. Tests that restart the game keep the stored data but build a new scripted
 * input and load the menu again.
 */
#include "economy/shop_controller.h"

#include <csignal>

#include "economy/bi_spin.h"
#include "economy/daily_reward_popup.h"
#include "economy/iap_controller.h"
#include "economy/local_store.h"
#include "economy/rating_popup.h"
#include "economy/shop_items.h"
#include "economy/shop_popup.h"
#include "match/static_strings.h"
#include "core/io_manager.h"
#include "core/web_config.h"
#include "runtime/render/text.h"
#include "runtime/stored_settings.h"
#include "runtime/ui/button.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/scroll_rect.h"
#include "shell_fixture.h"
#include "ui/main_menu_manager.h"
#include "ui/notice_popup.h"

// The economy screens of the menu, played headless through their real
// buttons: the shop, the lucky wheel, the daily reward, the videos in each of
// their modes, the store's purchases (one killed half-way), the rating
// prompt and the gift's video.

namespace {

const std::string kShop = "Canvas/Lobby/ShopPanel";
const std::string kRows = kShop + "/Body/Normal/View/Content/";
const std::string kCollection = kShop + "/Body/Collection/View/Content/";
const std::string kWheel = "Canvas/Lobby/WheelPanel";
const std::string kNotice = "Popups/NoticePopup";

// The helpers look their component up by path on each call, so they hold no reference that a
// restart of the game would leave dangling.
class EconomyScreens : public ShellFixture {
 protected:
  std::string text(const std::string& path) { return component<rt::Text>(path).text; }
  bool showing(const std::string& popup) { return component<BasePopup>(popup).showing(); }
  void openShop() {
    tap("Canvas/Lobby/MainPanel/ShopTile");
    engine->runFrames(90);
  }
  void openWheel() {
    tap("Canvas/Lobby/MainPanel/WheelTile");
    engine->runFrames(90);
  }
  // The reward popup has its button at the same Panel/Ok path, so its root can be passed here in
  // place of the notice's.
  void closeNotice(const std::string& popup = kNotice) {
    tap(popup + "/Panel/Ok");
    engine->runFrames(30);
  }
  BISpin& wheel() { return component<BISpin>(kWheel); }
  /// Presses SPIN and runs the spin to its payment.
  void spin() {
    tap(kWheel + "/Side/Spin");
    runSpinOut();
  }
  void runSpinOut() {
    // Stops after 1200 frames at the latest, so a wheel that keeps turning fails the assertion
    // below instead of hanging the run.
    for (int i = 0; i < 60 * 20 && wheel().spinning(); ++i) engine->runFrame();
    ASSERT_FALSE(wheel().spinning()) << "the wheel never stopped";
    engine->runFrames(5);
  }
  std::string underPointer() { return wheel().TagReward; }
  // Goes from the drawn index to the rules' segment table, while underPointer() reads what the
  // wheel itself reports. Comparing the two shows that the wheel rests where the draw said.
  // drawn() is dereferenced, so a spin must have been drawn first.
  std::string drawnTag() { return LuckyWheelRules::Segments()[static_cast<std::size_t>(*wheel().drawn())].tag; }
};

TEST_F(EconomyScreens, ANormalCueIsBoughtWithEnoughGoldOnlyAndUsedWithUse) {
  // One gold short of the 2500 that Cue1 costs, to test the edge of the price check.
  profile().GoldHave(2499);
  openShop();
  EXPECT_EQ(text(kRows + "Cue1/Price/Amount"), "2500");
  EXPECT_EQ(text(kRows + "Cue0/Buy/Label"), "USING") << "a new player plays with Classic";

  // short of the price: the notice, and nothing else changes
  tap(kRows + "Cue1/Buy");
  EXPECT_TRUE(showing(kNotice));
  EXPECT_EQ(text(kNotice + "/Panel/Message"), StaticStrings::noEnoughGold);
  EXPECT_EQ(profile().GoldHave(), 2499u);
  EXPECT_FALSE(profile().IsOwnedCue(1));
  closeNotice();

  // a reward arrives while the shop is open: the same button now buys
  profile().GoldHave(2500);
  // The row was drawn while the player could not pay. The press has to look at the balance of this
  // moment, not at one remembered from when the shop opened.
  tap(kRows + "Cue1/Buy");
  EXPECT_EQ(profile().GoldHave(), 0u) << "exactly the price";
  EXPECT_TRUE(profile().IsOwnedCue(1));
  EXPECT_EQ(text("Canvas/TopBar/GoldPill/Gold"), "0") << "the balance follows";
  EXPECT_FALSE(object(kRows + "Cue1/Price").activeSelf());
  EXPECT_EQ(text(kRows + "Cue1/Buy/Label"), "USE") << "buying does not choose the cue";
  EXPECT_EQ(profile().UsedCue().index, 0);

  // The same button now has its second role: the cue is owned, so the press chooses it and costs
  // nothing. The choice must reach the profile as well as the game manager, which holds the index
  // and the match power.
  tap(kRows + "Cue1/Buy");
  EXPECT_EQ(text(kRows + "Cue1/Buy/Label"), "USING");
  EXPECT_EQ(text(kRows + "Cue0/Buy/Label"), "USE") << "the cue that was in use gives way";
  EXPECT_EQ(profile().UsedCue().index, 1);
  EXPECT_EQ(gm().cueIndex, 1);
  EXPECT_EQ(gm().cuePower, 2) << "shop force 20 is match force 2";

  // the own-cues tab holds the two owned cues, the first at the top of its list
  tap(kShop + "/Tabs/MyCuesTab");
  EXPECT_EQ(object(kShop + "/Body/MyCue/View/Content/Cue0").transform().parent(),
            &object(kShop + "/Body/MyCue/View/Content").transform());
  // Rows stand 280 units apart, since 251 - 280 = -29, and the owned cues follow one another
  // without gaps.
  EXPECT_FLOAT_EQ(component<rt::RectTransform>(kShop + "/Body/MyCue/View/Content/Cue0").anchoredPosition().y, 251);
  EXPECT_FLOAT_EQ(component<rt::RectTransform>(kShop + "/Body/MyCue/View/Content/Cue1").anchoredPosition().y, -29);
  tap(kShop + "/Tabs/CuesTab");
  // Back in the shop's list Cue1 must have that list's place, 275, and not the -29 it had among
  // the owned cues.
  EXPECT_FLOAT_EQ(component<rt::RectTransform>(kRows + "Cue1").anchoredPosition().y, 275);
}

TEST_F(EconomyScreens, TheCuePopupUnlocksAndUpgradesACollectionCueWithThePiecesOnly) {
  // The unlock takes 20 of the 29 and leaves 9, one short of the first star, so a single setup
  // covers both an upgrade that is refused and, after one more piece, one that goes through.
  profile().AddPieceCue(NameCue::Blue, 29);  // unlock 20, then 10 for the first star
  openShop();
  tap(kShop + "/Tabs/CollectionTab");
  EXPECT_EQ(text(kCollection + "Cue6/Pieces/Count"), "29/20");
  EXPECT_FALSE(component<rt::Button>(kCollection + "Cue6/Use").interactable()) << "a locked cue cannot be used";

  tap(kCollection + "Cue6/Cue");
  engine->runFrames(30);
  const std::string info = "Popups/CueInfoPopup/Panel/CollectionInfo";
  ASSERT_TRUE(showing("Popups/CueInfoPopup"));
  EXPECT_TRUE(object(info).activeInHierarchy());
  EXPECT_EQ(text(info + "/Name"), "Blue");
  EXPECT_EQ(text(info + "/Upgrade/Label"), "UNLOCK");

  tap(info + "/Upgrade");
  EXPECT_TRUE(profile().IsOwnedCue(6));
  EXPECT_EQ(profile().GetPieceQuantity(NameCue::Blue), 9);
  EXPECT_EQ(profile().GetStar(NameCue::Blue), 0);
  EXPECT_EQ(text(info + "/Upgrade/Label"), "UPGRADE");
  EXPECT_EQ(text(info + "/Pieces/Count"), "9/10");
  EXPECT_FALSE(component<rt::Button>(info + "/Upgrade").interactable()) << "9 of 10 pieces";
  // Tapped although the button is not interactable: the grey state must really block the press, so
  // star and pieces are read again afterwards.
  tap(info + "/Upgrade");
  EXPECT_EQ(profile().GetStar(NameCue::Blue), 0) << "a press on the grey button does nothing";
  EXPECT_EQ(profile().GetPieceQuantity(NameCue::Blue), 9);

  // a piece from the wheel while the popup shows
  profile().AddPieceCue(NameCue::Blue, 1);
  // The piece was added straight to the profile, without a spin, so the wheel's event has to be
  // raised by hand for its listeners to hear of it.
  BISpin::OnUpdatePiece.Raise(NameCue::Blue);
  tap(info + "/Use");
  EXPECT_EQ(profile().UsedCue().index, 6);
  // Hands the popup the cue's row in the shop again before the upgrade is pressed, now with 10 of
  // 10 pieces.
  component<ShopPopupInfoCueSpecific>("Popups/CueInfoPopup").UpdateCue(
      CueType::Collection, component<CollectionCueInShopController>(kCollection + "Cue6"));
  // This spends the last 10 pieces on star 1. The cue is already in use, so its power in the
  // profile has to rise with the star and not wait until the cue is chosen again.
  tap(info + "/Upgrade");
  EXPECT_EQ(profile().GetStar(NameCue::Blue), 1);
  EXPECT_EQ(profile().GetPieceQuantity(NameCue::Blue), 0);
  EXPECT_EQ(profile().UsedCue().power, 4) << "the cue in use plays with its new star: (35 + 5) / 10";

  // the back key closes the popup, not the lobby
  back();
  engine->runFrames(30);
  EXPECT_FALSE(showing("Popups/CueInfoPopup"));
  // The back press must be used up by the popup. If it also reached the menu, the lobby would have
  // left the shop.
  EXPECT_EQ(component<MainMenuManager>("Canvas/Lobby").lobbyStay, LobbyName::Shop);
}

TEST_F(EconomyScreens, AChatPackCostsItsPriceOfflineAndIsOwnedAfterARestart) {
  // Enough for Pack1 at 500 but not for Pack2. The refused purchase comes first, and the 100 left
  // at the end shows that it took nothing.
  profile().GoldHave(600);
  openShop();
  tap(kShop + "/Tabs/ChatTab");
  engine->runFrames(2);
  const std::string packs = kShop + "/Body/Chat/Packs/";
  EXPECT_EQ(text(packs + "Pack1/Price/Amount"), "500");
  // Prices are grouped in thousands with a space, so the label is compared as text and not as a
  // number.
  EXPECT_EQ(text(packs + "Pack7/Price/Amount"), "100 000");
  tap(packs + "Pack2/Buy");
  EXPECT_EQ(text(kNotice + "/Panel/Message"), StaticStrings::noEnoughGold);
  closeNotice();
  tap(packs + "Pack1/Buy");
  EXPECT_EQ(profile().GoldHave(), 100u);
  EXPECT_EQ(text(packs + "Pack1/Buy/Label"), "OWNED");
  EXPECT_FALSE(component<rt::Button>(packs + "Pack1/Buy").interactable());
  // The game manager keeps its own list of owned chats as text, with the pack's number in quotes
  // after a semicolon. It has to follow the purchase too.
  EXPECT_EQ(gm().ownedChats, ";'1'");
}

TEST_F(EconomyScreens, EverySpinRestsOnTheSegmentItDrewAndPaysIt) {
  // One spin is free and the other 23 are paid in gems, so the balance must last for all of them
  // whatever the prizes are.
  profile().GemHave(400);
  LocalAds::SetMode(AdsMode::NoFill);  // the spins after the free one are for gems
  openWheel();
  ASSERT_EQ(wheel()._SpinButtonState, SpinButtonState::FREE);
  EXPECT_TRUE(object(kWheel + "/Side/Spin/RedDot").activeSelf());
  for (int spins = 0; spins < 24; ++spins) {
    // Read before the spin, because both the price and the prize change the balances before they
    // are compared.
    std::uint64_t gold = profile().GoldHave(), gems = profile().GemHave();
    // A copy and not a reference: it has to keep the counts from before the spin for the
    // comparison below.
    PieceCue pieces = profile().PieceCue();
    // Has to be remembered now, since the button has moved on to its next state by the time the
    // price is worked out.
    bool free = wheel()._SpinButtonState == SpinButtonState::FREE;
    spin();
    ASSERT_TRUE(wheel().drawn());
    EXPECT_EQ(underPointer(), drawnTag()) << "spin " << spins << " at " << wheel().angle() << " degrees";
    Prize prize = LuckyWheelRules::PrizeOf(*wheel().drawn());
    // The gem balance with the price taken off but no prize added. A free spin takes off nothing.
    std::uint64_t paidGems = gems - (free ? 0 : LuckyWheelRules::kGemSpinPrice);
    switch (prize.kind) {
      case Prize::Kind::Gold: EXPECT_EQ(profile().GoldHave(), gold + prize.amount); break;
      case Prize::Kind::Gem: EXPECT_EQ(profile().GemHave(), paidGems + prize.amount); break;
      default: {
        // The remaining kinds pay one cue piece. Comparing the sum over the four cues covers them
        // all in one case: whichever cue was drawn, the total grows by exactly one.
        int before = pieces.Wooden_Piece + pieces.Blue_Piece + pieces.Noble_Piece + pieces.GreenMagic_Piece;
        const PieceCue& p = profile().PieceCue();
        EXPECT_EQ(p.Wooden_Piece + p.Blue_Piece + p.Noble_Piece + p.GreenMagic_Piece, before + 1);
      }
    }
    // A gem prize was checked above together with its amount. For other prizes the gems may have
    // changed by the price alone.
    if (prize.kind != Prize::Kind::Gem) {
      EXPECT_EQ(profile().GemHave(), paidGems);
    }
    ASSERT_TRUE(showing("Popups/RewardPopup"));
    closeNotice("Popups/RewardPopup");
    EXPECT_EQ(wheel()._SpinButtonState, SpinButtonState::SPEND_GEM) << "after the free spin, with no video";
    EXPECT_FALSE(object(kWheel + "/Side/Spin/RedDot").activeSelf());
  }
  EXPECT_FALSE(profile().FreeSpinLuckyWheelDaily());
  EXPECT_TRUE(object(kWheel + "/Side/FreeIn").activeSelf()) << "the countdown to the next free spin";
}

TEST_F(EconomyScreens, VideoSpinsAreTwoADayAndOnlyForAVideoWatchedToTheEnd) {
  // Uses up the day's free spin before the panel opens, so the wheel starts by offering a video.
  profile().FreeSpinLuckyWheelDaily(false);
  // One gem less than a spin needs, which makes the last press of this test fail for lack of gems.
  profile().GemHave(9);
  LocalAds::SetMode(AdsMode::Aborted);
  openWheel();
  ASSERT_EQ(wheel()._SpinButtonState, SpinButtonState::WATCH_ADS);
  tap(kWheel + "/Side/Spin");
  watchVideoToItsEnd();
  EXPECT_EQ(text(kNotice + "/Panel/Message"), StaticStrings::videoNotComplete);
  EXPECT_FALSE(wheel().spinning());
  // A video that was broken off must not use up one of the day's two video spins.
  EXPECT_EQ(profile().WatchAdsCountLuckyWheel(), 0);
  closeNotice();

  LocalAds::SetMode(AdsMode::Ready);
  // The mode is Ready this time, so the missing reward comes from the player closing the video and
  // not from the video failing.
  tap(kWheel + "/Side/Spin");
  closeVideo();
  EXPECT_EQ(text(kNotice + "/Panel/Message"), StaticStrings::videoNotComplete) << "closed early";
  closeNotice();
  for (int video = 1; video <= 2; ++video) {
    tap(kWheel + "/Side/Spin");
    watchVideoToItsEnd();
    // The finished video starts the spin by itself. That is why runSpinOut() follows and not
    // spin(), which would press the button again.
    EXPECT_TRUE(wheel().spinning());
    EXPECT_EQ(profile().WatchAdsCountLuckyWheel(), video);
    runSpinOut();
    closeNotice("Popups/RewardPopup");
  }
  EXPECT_EQ(wheel()._SpinButtonState, SpinButtonState::SPEND_GEM);
  std::uint64_t gems = profile().GemHave();
  // The two video spins may have paid gems. The balance is cut back to 9 so that the refusal below
  // does not depend on what was drawn.
  if (gems >= 10) {
    profile().GemHave(9);
    gems = 9;
  }
  tap(kWheel + "/Side/Spin");
  EXPECT_EQ(text(kNotice + "/Panel/Message"), StaticStrings::noEnoughGem);
  EXPECT_EQ(profile().GemHave(), gems);
  EXPECT_FALSE(wheel().spinning());
}

TEST_F(EconomyScreens, ASpinCutShortByTheGameClosingIsPaidOnceAtTheNextStart) {
  openWheel();
  tap(kWheel + "/Side/Spin");
  engine->runFrames(60);
  ASSERT_TRUE(wheel().spinning());
  // Taken by value before the restart, because the wheel that holds the draw does not outlive it.
  NameRewardLuckyWheel drawn = *wheel().drawn();
  // Read while the wheel still turns, so the prize is not in these balances yet. The spin is the
  // free one, so no price has to be taken into account either.
  std::uint64_t gold = profile().GoldHave(), gems = profile().GemHave();
  // the game stops mid-spin: a new start on the same data
  restartGame();
  // The scripted input is bound to the engine it was made with, so the restarted game needs a new
  // one before anything can be tapped.
  script = std::make_unique<rt::ScriptedInput>(*engine);
  ASSERT_TRUE(engine->loadSceneNow("Menu"));
  engine->runFrames(5);
  Prize prize = LuckyWheelRules::PrizeOf(drawn);
  if (prize.kind == Prize::Kind::Gold) {
    EXPECT_EQ(profile().GoldHave(), gold + prize.amount);
  } else if (prize.kind == Prize::Kind::Gem) {
    EXPECT_EQ(profile().GemHave(), gems + prize.amount);
  }
  EXPECT_TRUE(showing("Popups/RewardPopup")) << "the player is told what the spin gave";
  EXPECT_FALSE(profile().FreeSpinLuckyWheelDaily()) << "the free spin was spent";
  // Gold and gems are added up so that one comparison notices a second payment in either of them
  // after another restart.
  std::uint64_t after = profile().GoldHave() + profile().GemHave();
  restartGame();
  ASSERT_TRUE(engine->loadSceneNow("Menu"));
  engine->runFrames(5);
  EXPECT_EQ(profile().GoldHave() + profile().GemHave(), after) << "paid once";
}

TEST_F(EconomyScreens, TheDailyRewardGivesFourPrizesADayEachForAVideo) {
  profile().GoldHave(100);
  tap("Canvas/Lobby/MainPanel/DailyTile");
  engine->runFrames(30);
  const std::string daily = "Popups/DailyRewardPopup/Panel/";
  EXPECT_TRUE(object("Canvas/Lobby/MainPanel/DailyTile/RedDot").activeSelf());
  // The button stands below the prize that is next, so before anything is collected its x is that
  // of Prize0.
  EXPECT_FLOAT_EQ(component<rt::RectTransform>(daily + "Watch").anchoredPosition().x,
                  component<rt::RectTransform>(daily + "Prize0").anchoredPosition().x)
      << "the video button under the first prize";

  LocalAds::SetMode(AdsMode::NoFill);
  tap(daily + "Watch");
  // The daily reward reports a missing video in the reward popup, not in the notice popup that the
  // wheel and the gift use.
  EXPECT_EQ(text("Popups/RewardPopup/Panel/Message"), StaticStrings::noAdsAvailableSorry);
  closeNotice("Popups/RewardPopup");
  LocalAds::SetMode(AdsMode::Aborted);
  tap(daily + "Watch");
  watchVideoToItsEnd();
  EXPECT_EQ(text("Popups/RewardPopup/Panel/Message"), StaticStrings::videoNotComplete);
  // A broken-off video must leave the count at 0, otherwise the loop below would start at the
  // second prize.
  EXPECT_EQ(profile().DailyRewardReceived(), 0);
  closeNotice("Popups/RewardPopup");

  LocalAds::SetMode(AdsMode::Ready);
  std::uint64_t gems = profile().GemHave();
  for (int prize = 0; prize < 4; ++prize) {
    tap(daily + "Watch");
    watchVideoToItsEnd();
    EXPECT_EQ(profile().DailyRewardReceived(), prize + 1);
    EXPECT_TRUE(showing("Popups/RewardPopup"));
    closeNotice("Popups/RewardPopup");
  }
  // The four prizes together bring 2000 gold on top of the 100 set at the start, and 3 gems.
  EXPECT_EQ(profile().GoldHave(), 2100u);
  EXPECT_EQ(profile().GemHave(), gems + 3);
  EXPECT_FALSE(object(daily + "Watch").activeSelf()) << "the day's prizes are collected";
  EXPECT_FALSE(object("Canvas/Lobby/MainPanel/DailyTile/RedDot").activeSelf());
  // a second reward the same day: a video completed now pays nothing
  AdsController::EventDailyRewardComplete.Raise(true);
  // The button is hidden by now, so the event was raised directly. The limit of four has to hold
  // in the code that pays, not just in the button.
  EXPECT_EQ(profile().DailyRewardReceived(), 4);
  EXPECT_EQ(profile().GoldHave(), 2100u);
}

TEST_F(EconomyScreens, TheMenusAndTheGiftsVideosPayTwoThousandGold) {
  std::uint64_t gold = profile().GoldHave();
  tap("Canvas/Lobby/MainPanel/VideoTile");
  watchVideoToItsEnd();
  EXPECT_EQ(profile().GoldHave(), gold + 2000);
  EXPECT_EQ(text(kNotice + "/Panel/Message"), StaticStrings::rewardVideoText);
  closeNotice();
  EXPECT_EQ(text("Canvas/TopBar/GoldPill/Gold"), std::to_string(gold + 2000));

  // Opened by a direct call, since this test is about the popup's video button and not about how
  // the gift comes up.
  component<BasePopup>("Popups/GiftPopup").Show(true);
  engine->runFrames(30);
  tap("Popups/GiftPopup/Panel/Video");
  closeVideo();
  EXPECT_EQ(profile().GoldHave(), gold + 2000) << "closed early: no gold";
  EXPECT_EQ(text(kNotice + "/Panel/Message"), StaticStrings::videoNotComplete);
  closeNotice();
  LocalAds::SetMode(AdsMode::NoFill);
  component<BasePopup>("Popups/GiftPopup").Show(true);
  engine->runFrames(30);
  tap("Popups/GiftPopup/Panel/Video");
  // With no video to show, the notice is there right after the tap and no video has to be played
  // or closed first.
  EXPECT_EQ(text(kNotice + "/Panel/Message"), StaticStrings::noAdsAvailable);
}

TEST_F(EconomyScreens, TheSettingsSwitchTheGamesOwnVideosAndStore) {
  tap("Canvas/TopBar/Settings");
  engine->runFrames(30);
  const std::string s = "Popups/SettingPopup/Panel/";
  EXPECT_EQ(text(s + "Videos/Label"), "VIDEOS: READY");
  EXPECT_EQ(text(s + "Payments/Label"), "PAYMENTS: ACCEPT");
  tap(s + "Videos");
  // The button steps through the modes in a ring: Ready, NoFill, Aborted and back to Ready. Both
  // the label and the mode in effect are checked, as either could change without the other.
  EXPECT_EQ(ads()->Mode(), AdsMode::NoFill);
  tap(s + "Videos");
  EXPECT_EQ(ads()->Mode(), AdsMode::Aborted);
  EXPECT_EQ(text(s + "Videos/Label"), "VIDEOS: STOP");
  tap(s + "Payments");
  EXPECT_EQ(text(s + "Payments/Label"), "PAYMENTS: DECLINE");
  // The store component sits on the same object as the purchase controller, so the setting is read
  // where a payment would look for it.
  EXPECT_FALSE(gm().IAPControl->gameObject().getComponent<LocalStore>()->PaymentsAccepted());
  tap(s + "Videos");
  EXPECT_EQ(ads()->Mode(), AdsMode::Ready) << "round again";
}

// Adds the steps of a purchase: choosing a pack, pressing a button of the store's panel and
// starting the game again on the same data.
class Purchases : public EconomyScreens {
 protected:
  void TearDown() override {
    // The hook is static and would otherwise stay set for the tests that follow. It is cleared
    // before the base class takes the game down.
    IAPController::SetStepHook(nullptr);
    EconomyScreens::TearDown();
  }
  LocalStore& store() { return *gm().IAPControl->gameObject().getComponent<LocalStore>(); }
  void buyPack(int pack) {
    // The shop tile belongs to the main panel, so it is tapped only when the shop is not already
    // open. This lets one test buy twice in a row.
    if (component<MainMenuManager>("Canvas/Lobby").lobbyStay != LobbyName::Shop) openShop();
    tap(kShop + "/Tabs/CoinsTab");
    tap(kShop + "/Body/Coins/Pack" + std::to_string(pack) + "/Buy");
    engine->runFrames(30);
  }
  void press(const std::string& button) {
    tapObject(object(kPanel + button));
    engine->runFrames(30);
  }
  /// The next start of the game on the same data, in the menu.
  void nextStart() {
    restartGame();
    // The old input belongs to the engine from before the restart, so it is replaced before the
    // menu loads.
    script = std::make_unique<rt::ScriptedInput>(*engine);
    ASSERT_TRUE(engine->loadSceneNow("Menu"));
    engine->runFrames(5);
  }
  const std::string kPanel = "IAPController/PurchaseCanvas/PurchasePopup/Panel/";
};

TEST_F(Purchases, ACoinPackIsPaidInTheStoreAndGivenOnce) {
  std::uint64_t gold = profile().GoldHave();
  buyPack(3);
  EXPECT_EQ(text(kShop + "/Body/Coins/Pack3/Buy/Label"), "$6.99") << "the store's price";
  EXPECT_EQ(text(kPanel + "Product"), "10 000 GOLD");
  EXPECT_EQ(text(kPanel + "Price"), "$6.99");
  EXPECT_EQ(profile().GoldHave(), gold) << "nothing before the player pays";
  press("Buy");
  EXPECT_EQ(profile().GoldHave(), gold + 10000);
  EXPECT_EQ(text(kPanel + "Title"), "THANK YOU");
  // A purchase is noted in two places: the store's pending list and the controller's pending
  // transactions. Both have to be empty, or the next start would find something left to settle.
  EXPECT_TRUE(store().PendingPurchases().empty()) << "consumed once given";
  EXPECT_TRUE(IAPController::PendingTransactions().empty());
  // The bar shortens a balance of this size to thousands, so the exact amount is checked on the
  // profile instead.
  EXPECT_EQ(text("Canvas/TopBar/GoldPill/Gold"), "11K");
  press("Ok");
  nextStart();
  EXPECT_EQ(profile().GoldHave(), gold + 10000) << "nothing comes again at the next start";
}

TEST_F(Purchases, ACancelledOrDeclinedPaymentGivesNothing) {
  std::uint64_t gold = profile().GoldHave();
  buyPack(1);
  press("Cancel");
  EXPECT_FALSE(store().panel()->showing());
  LocalStore::SetPaymentsAccepted(false);
  // The shop is still open after the cancelled purchase, so this goes straight to the coins tab.
  // Another pack is used, now with payments refused.
  buyPack(5);
  press("Buy");
  EXPECT_EQ(text(kPanel + "Title"), "PAYMENT DECLINED");
  EXPECT_TRUE(object(kPanel + "Ok").activeSelf());
  press("Ok");
  EXPECT_EQ(profile().GoldHave(), gold);
  EXPECT_TRUE(store().PendingPurchases().empty());
}

TEST_F(Purchases, AGameKilledBetweenPendingAndGrantedGivesThePackAtTheNextStartExactlyOnce) {
  std::uint64_t gold = profile().GoldHave();
  // The statement runs in a child process, so the kill does not end the test program. Only what
  // the child wrote to disk comes back, and its changes in memory are lost.
  ASSERT_EXIT(
      {
        IAPController::SetStepHook([](IAPController::PurchaseStep step, const PurchaseEvent&) {
          // SIGKILL cannot be caught, so no destructor or exit handler gets to save anything. The
          // pack survives only if it was already stored when this step is reported.
          if (step == IAPController::PurchaseStep::RecordedPending) std::raise(SIGKILL);
        });
        buyPack(4);
        press("Buy");
        std::exit(0);  // not reached: the game is killed first
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // what the killed game left on disk: paid, recorded as pending, not given
  rt::resetStoredSettings();
  // This process still has the settings and profile it loaded before the child ran. They are
  // dropped so that the next reads come from disk, where the child left its record.
  IOManager::ResetInstance();
  DataManager::ResetInstance();
  EXPECT_EQ(DataManager::Instance().GoldHave(), gold);
  // Paid but not given: the gold is unchanged while one transaction waits. This is the state the
  // next start has to finish.
  EXPECT_EQ(IAPController::PendingTransactions().size(), 1u);
  nextStart();
  EXPECT_EQ(profile().GoldHave(), gold + 50000) << "the store gave the purchase again and it was given";
  EXPECT_TRUE(store().PendingPurchases().empty());
  EXPECT_TRUE(IAPController::PendingTransactions().empty());
  // A further start shows that giving the pack also settled it. A record left behind would pay
  // another 50000 here.
  nextStart();
  EXPECT_EQ(profile().GoldHave(), gold + 50000) << "exactly once";
}

TEST_F(Purchases, AnUnknownProductIsNeitherSoldNorGivenAndStaysWithTheStore) {
  std::uint64_t gold = profile().GoldHave();
  IAPController& iap = *gm().IAPControl;
  store().InitiatePurchase("pool_999999_coins");
  engine->runFrames(5);
  EXPECT_FALSE(store().panel()->showing()) << "nothing to buy";
  // Calls the controller directly, as if the store had delivered the purchase. Pending leaves it
  // open with the store, so a payment for an unknown product is not marked as done without
  // anything being given.
  EXPECT_EQ(iap.ProcessPurchase({"LOCAL-00000999", "pool_999999_coins"}), PurchaseProcessingResult::Pending);
  EXPECT_EQ(profile().GoldHave(), gold);
  // The transaction must not be recorded as given either, since that record would stand in the way
  // of granting it later.
  EXPECT_FALSE(IAPController::WasGiven("LOCAL-00000999"));
  iap.OnPurchaseClicked(6);
  engine->runFrames(5);
  EXPECT_FALSE(store().panel()->showing()) << "there is no pack 6";
}

class RatingDue : public EconomyScreens {
 protected:
  // The five wins are counted before the menu loads, because the prompt is expected to be open at
  // the start without a tap.
  void beforeScene() override {
    for (int i = 0; i < 5; ++i) DataManager::Instance().IncreaseMatchWon();
  }
};

TEST_F(RatingDue, TheRatingPromptOpensWhenDueAndLaterChangesNothingMore) {
  ASSERT_TRUE(showing("Popups/RatingPopup"));
  IOManager& io = IOManager::Instance();
  // The value is 1 as soon as the prompt has been shown. Later must leave it at that, while Rate
  // below brings it to 11.
  EXPECT_EQ(io.GetInt("KEY_BILL_RATING_POPUP_SHOWED", 0), 1);
  engine->runFrames(30);
  tap("Popups/RatingPopup/Panel/Later");
  EXPECT_FALSE(showing("Popups/RatingPopup"));
  EXPECT_EQ(io.GetInt("KEY_BILL_RATING_POPUP_SHOWED", 0), 1);
  auto& rating = component<RatingPopup>("Popups/RatingPopup");
  EXPECT_EQ(rating.StorePageAddress(), "https://play.google.com/store/apps/details?id=" + WebConfig::Instance().PackageIdentifier());
  // Later has closed the prompt, so it is opened again by hand to reach the Rate button.
  rating.Show(true);
  engine->runFrames(30);
  tap("Popups/RatingPopup/Panel/Rate");
  EXPECT_EQ(io.GetInt("KEY_BILL_RATING_POPUP_SHOWED", 0), 11) << "rated: the prompt does not come back";
}

}  // namespace
