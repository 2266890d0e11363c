/*
 * Drives the cue items of the shop: one kind is bought with gold, the other is unlocked and given
 * stars with pieces. Both load their cue in the shared awake, draw themselves in Refresh, and pass
 * themselves to the details popup when tapped. Refresh reads ownership, stars and pieces anew each
 * time, so an action changes that data first and redraws afterwards. Putting a cue to use affects
 * two items, so that path redraws the whole shop when one is set. Subscriptions to the wheel and
 * the daily reward last from onEnable to onDisable, since their handlers capture the item.
 */
#include "economy/shop_items.h"

#include "button_look.h"
#include "economy/bi_spin.h"
#include "economy/cue_card.h"
#include "economy/cue_shop.h"
#include "economy/daily_reward_popup.h"
#include "economy/data_manager.h"
#include "economy/gold_format.h"
#include "economy/shop_controller.h"
#include "economy/shop_popup.h"
#include "economy/tell_player.h"
#include "match/data_game_manager.h"
#include "match/game_manager.h"
#include "match/static_strings.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/button.h"
#include "ui/scene_parts.h"

GoldNotification CueInShopController::OnUpdateGold;
CurrencyEffectNotification CueInShopController::OnEffectCurencyRunningUp;

namespace {

void enable(rt::Button* b, bool on) { ShowButtonEnabled(b, on); }
// Clears the button's listeners before adding the new one. Refresh binds again on each call, and
// without the clearing one press would run the handler once per past refresh. Listeners added
// elsewhere are dropped as well.
void bind(rt::Button* b, std::function<void()> f) {
  if (!b) return;
  b->onClick.removeAllListeners();
  b->onClick.addListener(std::move(f));
}
std::string pieces(std::int32_t have, std::int32_t need) { return std::to_string(have) + "/" + std::to_string(need); }

}  // namespace

// ---------------------------------------------------------------- both kinds

void ShopItem::awake() {
  if (const CueCatalogue* catalogue = CueCatalogue::Current()) {
    auto index = static_cast<::NameCue>(IndexCue);
    if (IndexCue >= 0 && IndexCue < kCueCount) {
      LoadFrom(catalogue->Cue(index));
      DataGameManager::Instance().AddCuePropertype(ToMatchAttributes(index, catalogue->Cue(index).base));
    }
  } else {
    rt::log::error("shop: item {} has no cue catalogue to show", gameObject().path());
  }
  if (_shop) _shop->Register(IndexCue, gameObject());
  bind(_boardCueButton, [this] { ShowSpecific(); });
  bind(_cueButton, [this] { ShowSpecific(); });
}

void ShopItem::onEnable() { Refresh(); }

void ShopItem::ShowAttribute(CueAttribute which, std::int32_t value) {
  if (_card) _card->ShowAttribute(static_cast<int>(which), value);
}

// Draws the use button for both kinds of item. For the cue in use it also hands the text and image
// objects to GameManager, replacing the pair stored before; a missing widget is stored as null, so
// readers of those two fields must expect that.
void ShopItem::showUseLook(rt::Image* image, rt::Text* text, bool inUse) {
  if (image) image->sprite = inUse ? _usingSprite : _useSprite;
  setText(text, inUse ? "USING" : "USE");
  if (inUse) {
    GameManager& gm = GameManager::Instance();
    gm.usingCueText = text ? &text->gameObject() : nullptr;
    gm.usingCueImage = image ? &image->gameObject() : nullptr;
  }
}

// ---------------------------------------------------------------- normal cues

void CueInShopController::start() { Refresh(); }

void CueInShopController::onEnable() {
  ShopItem::onEnable();
  wheelSub_.Join(BISpin::OnCheckCueCanBuy, [this] { _UpdateCueCanBuy(); });
  dailySub_.Join(DailyRewardPopup::OnCheckCueCanBuy, [this] { _UpdateCueCanBuy(); });
}

void CueInShopController::onDisable() {
  wheelSub_.Leave();
  dailySub_.Leave();
}

// Stores the price in PriceText, which BuyButton and ShowSpecific use later without looking it up
// again. An owned cue hides the price and shows USE or USING. With no catalogue or an index out of
// range nothing is touched.
void CueInShopController::Refresh() {
  if (!CueCatalogue::Current() || IndexCue < 0 || IndexCue >= kCueCount) return;
  const CueData& data = CueShop::Data(Cue());
  PriceText = data.price;
  if (_card) {
    _card->ShowCue(data, Star);
    _card->ShowAttributes(Attributes());
  }
  DataManager& profile = DataManager::Instance();
  bool owned = profile.IsOwnedCue(IndexCue);
  setActive(_goldPriceObject, !owned);
  if (owned) {
    SetUsing();
  } else {
    setText(_priceText, GoldFormatUtils::GoldFormat(PriceText));
    if (_buyButtonImage) _buyButtonImage->sprite = _buySprite;
    setText(_textInBuyButton, buyText);
  }
  enable(_buyButton, true);
  bind(_buyButton, [this] { OnButtonBuy(); });
}

void CueInShopController::SetUsing() { showUseLook(_buyButtonImage, _textInBuyButton, CueShop::InUse(Cue())); }

// One button serves both steps: an unowned cue is bought, an owned one is put to use. A successful
// purchase returns after redrawing, so the UseCue call waits for another press. The popup passes
// false for buyEffect because it plays the effect on its own card.
void CueInShopController::BuyButton(bool buyEffect) {
  DataManager& profile = DataManager::Instance();
  if (!profile.IsOwnedCue(IndexCue)) {
    ShopResult r = CueShop::BuyNormalCue(Cue());
    if (r == ShopResult::NotEnoughGold) {
      TellPlayer(StaticStrings::noEnoughGold);
      return;
    }
    if (r != ShopResult::Done) {
      rt::log::warn("shop: buying {} did not happen ({})", NameCue, ToString(r));
      return;
    }
    if (buyEffect && _card) _card->BuyEffect();
    // The price is made signed before the minus, so a price of 500 is raised as -500; OnUpdateGold
    // then carries the balance left after the purchase.
    OnEffectCurencyRunningUp.Raise(NameCurrency::GOLD, -static_cast<std::int32_t>(PriceText));
    OnUpdateGold.Raise(profile.GoldHave());
    Refresh();
    return;
  }
  if (CueShop::UseCue(Cue()) != ShopResult::Done) return;
  // the item that showed USING shows USE now
  if (_shop) _shop->RefreshItems();
  else Refresh();
}

void CueInShopController::ShowSpecific() {
  if (!_PopupSpecific) return;
  _PopupSpecific->UpdateCue(CueType::Normal, *this, PriceText);
  _PopupSpecific->Show(true);
}

// ---------------------------------------------------------------- collection cues

void CollectionCueInShopController::start() {
  name = Cue();
  Refresh();
}

void CollectionCueInShopController::onEnable() {
  name = Cue();
  ShopItem::onEnable();
  wheelSub_.Join(BISpin::OnUpdatePiece, [this](::NameCue c) { _UpdatePiece(c); });
  dailySub_.Join(DailyRewardPopup::OnUpdatePiece, [this](::NameCue c) { _UpdatePiece(c); });
}

void CollectionCueInShopController::onDisable() {
  wheelSub_.Leave();
  dailySub_.Leave();
}

void CollectionCueInShopController::Refresh() {
  if (!CueCatalogue::Current() || IndexCue < 0 || IndexCue >= kCueCount) return;
  name = Cue();
  const CueData& data = CueShop::Data(name);
  DataManager& profile = DataManager::Instance();
  Star = profile.GetStar(name);
  PieceHave = profile.GetPieceQuantity(name);
  bool owned = profile.IsOwnedCue(IndexCue);
  // No requirement counts as 0, which lets the piece test below pass and fills the bar, so the
  // star limit alone then decides whether the upgrade button is enabled.
  PieceNeed = CueShop::PieceRequirement(name).value_or(0);
  // a refresh always starts from the base values, so repeated refreshes agree
  CueStats effective = CueShop::EffectiveAttributes(name);
  AdditionalForce(effective.force);
  AdditionalAim(effective.aim);
  AdditionalTime(effective.time);
  AdditionalBonus(effective.bonus);
  if (_card) _card->ShowCue(data, Star);

  setText(_childTextUpgrade, owned ? "UPGRADE" : "UNLOCK");
  enable(_useButton, owned);
  if (owned) showUseLook(_useButton ? _useButton->gameObject().getComponent<rt::Image>() : nullptr, _childTextUse,
                         CueShop::InUse(name));
  else setText(_childTextUse, "USE");
  enable(_upgradeButton, Star < kMaxStars && PieceHave >= PieceNeed);
  // Runs after the label and button state are set above, because at full stars it overwrites them
  // with MAX and a disabled button.
  UpdateNextAttributeIncrease(Star);
  bind(_upgradeButton, [this] { OnUpgrade(); });
  bind(_useButton, [this] { UseButton(); });
}

void CollectionCueInShopController::UpdateNextAttributeIncrease(std::int32_t star) {
  rt::Text* previews[] = {_forceUpgrade, _aimUpgrade, _timeUpgrade, _bonusUpgrade};
  if (star >= kMaxStars) {
    for (rt::Text* t : previews) setText(t, "MAX");
    setText(_childTextUpgrade, "MAX");
    setText(_pieceQuatityText, "MAX");
    if (_pieceBar) _pieceBar->fillAmount = 1;
    enable(_upgradeButton, false);
    return;
  }
  // attributeStar is indexed by the stars already held: at 0 stars, entry 0 holds the gain of the
  // first star. The return above keeps star below kMaxStars, and std::max turns a negative one
  // into 0.
  const CueStats& next = CueShop::Data(name).attributeStar[static_cast<std::size_t>(std::max(star, 0))];
  std::int32_t values[] = {next.force, next.aim, next.time, next.bonus};
  for (int i = 0; i < 4; ++i) setText(previews[i], "+" + std::to_string(values[i]));
  setText(_pieceQuatityText, pieces(PieceHave, PieceNeed));
  // 3 of 10 pieces fill the bar to 0.3, 12 of 10 are capped at 1, and a need of 0 gives a full bar
  // instead of a division by zero.
  if (_pieceBar) _pieceBar->fillAmount = PieceNeed > 0 ? std::min(1.0f, static_cast<float>(PieceHave) / static_cast<float>(PieceNeed)) : 1.0f;
}

void CollectionCueInShopController::Upgrade(bool effect) {
  DataManager& profile = DataManager::Instance();
  // Read before the call below, since a successful unlock changes ownership and the effect and log
  // message must still tell an unlock from a star.
  bool owned = profile.IsOwnedCue(IndexCue);
  ShopResult r = owned ? CueShop::AddStar(name) : CueShop::UnlockCollectionCue(name);
  if (r != ShopResult::Done) {
    // the button only shows when the pieces are there; a stale press lands here
    if (r == ShopResult::NotEnoughPieces) TellPlayer("You don't have enough pieces");
    rt::log::info("shop: {} of {} did not happen ({})", owned ? "a star" : "the unlock", NameCue, ToString(r));
    Refresh();
    return;
  }
  if (effect && _card) owned ? _card->UpgradeEffect() : _card->BuyEffect();
  if (_shop && CueShop::InUse(name)) _shop->RefreshItems();
  else Refresh();
}

void CollectionCueInShopController::UseButton() {
  if (CueShop::UseCue(name) != ShopResult::Done) return;
  if (_shop) _shop->RefreshItems();
  else Refresh();
}

void CollectionCueInShopController::ShowSpecific() {
  if (!_PopupSpecific) return;
  _PopupSpecific->UpdateCue(CueType::Collection, *this);
  _PopupSpecific->Show(true);
}
