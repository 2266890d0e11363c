#include "economy/cue_shop.h"

#include <gtest/gtest.h>

#include "economy/daily_reward_rules.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "profile_fixture.h"

// The shop's rules on a real profile and the shipped catalogue: prices,
// pieces and stars, the cue in use, chat packs, and the daily counters by
// their dates. Every check happens at the change, whatever a screen showed.

namespace {

class CueShopTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    static bool installed = [] {
      auto c = CueCatalogue::Load(std::filesystem::path(POOL_SOURCE_DIR) / "assets" / CueCatalogue::kAssetPath);
      if (c) CueCatalogue::Install(std::move(*c));
      return c.has_value();
    }();
    ASSERT_TRUE(installed);
    GameManager::ResetInstance();
    restart();  // the first cue is the catalogue's Classic
  }
  static const CueData& cue(NameCue c) { return CueShop::Data(c); }
};

TEST_F(CueShopTest, NormalCuesCostTheirPriceOnceAndBuyingDoesNotChooseThem) {
  DataManager& p = profile();
  struct Case {
    NameCue cue;
    std::uint64_t gold;
    ShopResult result;
    std::uint64_t goldAfter;
  } cases[] = {
      {NameCue::Iron, 2499, ShopResult::NotEnoughGold, 2499},
      {NameCue::Iron, 2500, ShopResult::Done, 0},
      {NameCue::Iron, 9000, ShopResult::AlreadyOwned, 9000},
      {NameCue::Pattern, 10001, ShopResult::Done, 1},
      {NameCue::Aquamarine, 199999, ShopResult::NotEnoughGold, 199999},
      {NameCue::Wooden, 1000000, ShopResult::NotForSale, 1000000},
  };
  for (const Case& c : cases) {
    p.GoldHave(c.gold);
    bool ownedBefore = p.IsOwnedCue(static_cast<int>(c.cue));
    EXPECT_EQ(CueShop::BuyNormalCue(c.cue), c.result) << ToString(c.cue) << " with " << c.gold;
    EXPECT_EQ(p.GoldHave(), c.goldAfter) << ToString(c.cue) << " with " << c.gold;
    EXPECT_EQ(p.IsOwnedCue(static_cast<int>(c.cue)), ownedBefore || c.result == ShopResult::Done);
  }
  EXPECT_EQ(p.OwnedCue(), "'0';'1';'2'");
  EXPECT_EQ(p.UsedCue().index, 0) << "buying never changes the cue in use";
  EXPECT_EQ(cue(NameCue::Iron).price, 2500u);
}

TEST_F(CueShopTest, UsingACueMakesItTheMatchsAndTheBackendsAndSurvivesARestart) {
  DataManager& p = profile();
  EXPECT_EQ(CueShop::UseCue(NameCue::DragonTail), ShopResult::NotOwned);
  p.GoldHave(60000);
  ASSERT_EQ(CueShop::BuyNormalCue(NameCue::DragonTail), ShopResult::Done);
  online_.calls.clear();
  EXPECT_EQ(CueShop::UseCue(NameCue::DragonTail), ShopResult::Done);
  // shop force 45 and aim 50 are match values 4 and 5
  UsedCue expected{3, 4, 5, 3, 5};
  EXPECT_EQ(p.UsedCue(), expected);
  GameManager& gm = GameManager::Instance();
  EXPECT_EQ((std::array<int, 5>{gm.cueIndex, gm.cuePower, gm.cueAim, gm.cueTime, gm.cueBonus}),
            (std::array<int, 5>{3, 4, 5, 3, 5}));
  EXPECT_EQ(online_.calls, (std::vector<std::string>{"UsedCue '3';'4';'5';'3';'5'"}));
  online_.calls.clear();
  EXPECT_EQ(CueShop::UseCue(NameCue::DragonTail), ShopResult::AlreadyInUse);
  EXPECT_TRUE(online_.calls.empty()) << "pressing Use on the cue in use sends nothing";
  restart();
  EXPECT_EQ(profile().UsedCue(), expected) << "kept on the device, not only on the backend";
}

TEST_F(CueShopTest, CollectionCuesUnlockAndGainStarsOnlyWithThePiecesEachStepNeeds) {
  DataManager& p = profile();
  const CueData& wooden = cue(NameCue::Wooden);  // unlock 10, then 5, 10, 15, 20, 25
  ASSERT_EQ(wooden.pieceNeed, 10);
  EXPECT_EQ(CueShop::PieceRequirement(NameCue::Wooden), 10);
  EXPECT_EQ(CueShop::AddStar(NameCue::Wooden), ShopResult::NotOwned);
  p.AddPieceCue(NameCue::Wooden, 9);
  EXPECT_EQ(CueShop::UnlockCollectionCue(NameCue::Wooden), ShopResult::NotEnoughPieces);
  EXPECT_EQ(p.GetPieceQuantity(NameCue::Wooden), 9);
  p.AddPieceCue(NameCue::Wooden, 5);  // 14: unlock, then 4 left for a first star of 5
  EXPECT_EQ(CueShop::UnlockCollectionCue(NameCue::Wooden), ShopResult::Done);
  EXPECT_TRUE(p.IsOwnedCue(5));
  EXPECT_EQ(p.GetStar(NameCue::Wooden), 0) << "unlocking adds no star";
  EXPECT_EQ(p.GetPieceQuantity(NameCue::Wooden), 4);
  EXPECT_EQ(CueShop::UnlockCollectionCue(NameCue::Wooden), ShopResult::AlreadyOwned);
  EXPECT_EQ(CueShop::PieceRequirement(NameCue::Wooden), 5);
  EXPECT_EQ(CueShop::AddStar(NameCue::Wooden), ShopResult::NotEnoughPieces) << "4 of 5";
  p.AddPieceCue(NameCue::Wooden, 1 + 10);
  EXPECT_EQ(CueShop::AddStar(NameCue::Wooden), ShopResult::Done);
  EXPECT_EQ(p.GetPieceQuantity(NameCue::Wooden), 10);
  EXPECT_EQ(CueShop::PieceRequirement(NameCue::Wooden), 10) << "the next star's requirement, not the one just paid";
  EXPECT_EQ(CueShop::EffectiveAttributes(NameCue::Wooden), wooden.base + wooden.attributeStar[0]);

  // the cue in use plays with each new star
  ASSERT_EQ(CueShop::UseCue(NameCue::Wooden), ShopResult::Done);
  EXPECT_EQ(CueShop::AddStar(NameCue::Wooden), ShopResult::Done);
  CueStats two = wooden.EffectiveAttributes(2);
  EXPECT_EQ(p.UsedCue(), (UsedCue{5, two.force / 10, two.aim / 10, two.time, two.bonus}));

  // to five stars, then MAX
  p.AddPieceCue(NameCue::Wooden, 15 + 20 + 25);
  for (int star = 3; star <= 5; ++star) EXPECT_EQ(CueShop::AddStar(NameCue::Wooden), ShopResult::Done) << star;
  EXPECT_EQ(p.GetStar(NameCue::Wooden), 5);
  EXPECT_EQ(p.GetPieceQuantity(NameCue::Wooden), 0);
  EXPECT_FALSE(CueShop::PieceRequirement(NameCue::Wooden));
  p.AddPieceCue(NameCue::Wooden, 100);
  EXPECT_EQ(CueShop::AddStar(NameCue::Wooden), ShopResult::AtMaxStars);
  EXPECT_EQ(CueShop::EffectiveAttributes(NameCue::Wooden), wooden.EffectiveAttributes(5));
  EXPECT_EQ(CueShop::UnlockCollectionCue(NameCue::Iron), ShopResult::NotForSale);
}

TEST_F(CueShopTest, ChatPacksCostTheirPriceOfflineAndAreKeptOnTheDevice) {
  DataManager& p = profile();
  ASSERT_EQ(StaticStrings::chatPrices, (std::vector<int>{100, 500, 1000, 5000, 10000, 25000, 50000, 100000}));
  p.GoldHave(5099);
  EXPECT_EQ(CueShop::BuyChatPack(0), ShopResult::Done);
  EXPECT_EQ(p.GoldHave(), 4999u);
  EXPECT_EQ(CueShop::BuyChatPack(3), ShopResult::NotEnoughGold);
  EXPECT_EQ(p.GoldHave(), 4999u);
  p.GoldHave(5000);
  EXPECT_EQ(CueShop::BuyChatPack(3), ShopResult::Done);
  EXPECT_EQ(p.GoldHave(), 0u) << "costs its price with no session at all";
  EXPECT_EQ(CueShop::BuyChatPack(3), ShopResult::AlreadyOwned);
  EXPECT_EQ(CueShop::BuyChatPack(8), ShopResult::NotForSale);
  EXPECT_EQ(p.OwnedChats(), ";'0';'3'");
  EXPECT_EQ(GameManager::Instance().ownedChats, ";'0';'3'");
  EXPECT_EQ(online_.calls.back(), "Chats ;'0';'3'");
  restart();
  EXPECT_TRUE(profile().IsOwnedChat(3));
  EXPECT_FALSE(profile().IsOwnedChat(1));
  profile().OwnedChats(";'10'");
  EXPECT_FALSE(profile().IsOwnedChat(1)) << "the quotes delimit the number";
  profile().OwnedChats("'garbage");
  EXPECT_EQ(profile().OwnedChats(), ";'10'") << "a list not in its form is refused";
}

TEST_F(CueShopTest, TheDailyCountStartsAgainOnANewDateEvenWithTheSameDayNumber) {
  DataManager& p = profile();
  EXPECT_EQ(DailyRewardRules::CheckDay(), 0);
  p.DailyRewardReceived(4);
  EXPECT_EQ(DailyRewardRules::CheckDay(), 4) << "a second look on the same day";
  restart();
  EXPECT_EQ(DailyRewardRules::CheckDay(), 4) << "a restart on the same day";
  using namespace std::chrono;
  auto setDate = [](sys_days d) { DataManager::SetUtcClock([d] { return d + hours{10}; }); };
  setDate(sys_days{year{2027} / January / 22});  // the same day of the month, a month on
  EXPECT_EQ(DailyRewardRules::CheckDay(), 0);
  p.DailyRewardReceived(2);
  setDate(sys_days{year{2027} / January / 23});
  EXPECT_EQ(DailyRewardRules::CheckDay(), 0);
  EXPECT_EQ(p.LastDayLogin(), 23);
}

TEST_F(CueShopTest, TheWheelsFreeSpinComesBackOncePerDayNotOncePerStart) {
  DataManager& p = profile();
  // the daily reward last looked yesterday; the free spin of today is used
  p.LastDayLogin(21);
  p.FreeSpinLuckyWheelDaily(false);
  p.WatchAdsCountLuckyWheel(2);
  restart();
  EXPECT_FALSE(profile().FreeSpinLuckyWheelDaily()) << "restarting the game is no new day";
  EXPECT_EQ(profile().WatchAdsCountLuckyWheel(), 2);
  setDay(23);
  EXPECT_TRUE(profile().RenewLuckyWheelDay()) << "midnight passed while playing";
  EXPECT_TRUE(profile().FreeSpinLuckyWheelDaily());
  EXPECT_EQ(profile().WatchAdsCountLuckyWheel(), 0);
  EXPECT_FALSE(profile().RenewLuckyWheelDay());
}

}  // namespace
