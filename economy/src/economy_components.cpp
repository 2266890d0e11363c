/*
 * Registers the economy's component types, tying text names to member pointers for fields and,
 * through rt::UiActions, to methods that a UI event can call. registerEconomyComponents runs four
 * groups in turn: shop, wheel, rewards and services. The templates popup and item add the members
 * that several types inherit, and own turns those base members into members of the registered
 * type. The names are plain strings, so renaming a C++ member does not rename its entry, and
 * whatever refers to an entry must use the same spelling.
 */
#include "economy/economy_components.h"

#include "economy/ads_controller.h"
#include "economy/bi_spin.h"
#include "economy/cue_card.h"
#include "economy/daily_reward_popup.h"
#include "economy/iap_controller.h"
#include "economy/local_ads.h"
#include "economy/local_store.h"
#include "economy/rating_popup.h"
#include "economy/reward_popups.h"
#include "economy/shop_controller.h"
#include "economy/shop_items.h"
#include "economy/shop_packs.h"
#include "economy/shop_popup.h"
#include "runtime/component_registry.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/tween/animator.h"
#include "runtime/ui/button.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/ui_event.h"

namespace {

// a member the type inherits, as a member of that type (for field())
template <class T, class M, class B>
M T::*own(M B::*member) {
  // The caller names T, while M and B are deduced from the argument. The conversion from base to
  // derived member is implicit and checked by the compiler, so a T that does not derive from B
  // fails to build.
  return member;
}

template <class T>
void popup(const char* type, rt::ComponentRegistry::Builder<T>& b) {
  // Adds to the entry the caller has already opened with r.add, so the caller can go on adding its
  // own fields to the same builder.
  b.field("_animator", own<T>(&BasePopup::_animator));
  // Show and Hide are members of BasePopup, hence the template argument, but they are filed under
  // the derived type's name. So type must be the same string that was given to r.add.
  rt::UiActions::add<BasePopup>(type, "Show", &BasePopup::Show);
  rt::UiActions::add<BasePopup>(type, "Hide", &BasePopup::Hide);
}

template <class T>
void item(rt::ComponentRegistry::Builder<T>& b) {
  // T has to inherit from both CueInfoBase, which holds IndexCue, and ShopItem, which holds the
  // rest. No actions are added here, so no type name is needed; each shop item registers its own.
  b.field("IndexCue", own<T>(&CueInfoBase::IndexCue))
      .field("_card", own<T>(&ShopItem::_card))
      .field("_boardCueButton", own<T>(&ShopItem::_boardCueButton))
      .field("_cueButton", own<T>(&ShopItem::_cueButton))
      .field("_PopupSpecific", own<T>(&ShopItem::_PopupSpecific))
      .field("_shop", own<T>(&ShopItem::_shop))
      .field("_useSprite", own<T>(&ShopItem::_useSprite))
      .field("_usingSprite", own<T>(&ShopItem::_usingSprite));
}

void shop(rt::ComponentRegistry& r) {
  // A field left out of this chain is simply not known by name, so a new member of CueCard that is
  // to be set from outside needs a line here as well.
  r.add<CueCard>("CueCard")
      .field("_nameText", &CueCard::_nameText)
      .field("_rankImage", &CueCard::_rankImage)
      .field("_stars", &CueCard::_stars)
      .field("_forceText", &CueCard::_forceText)
      .field("_aimText", &CueCard::_aimText)
      .field("_timeText", &CueCard::_timeText)
      .field("_bonusText", &CueCard::_bonusText)
      .field("_cueImage", &CueCard::_cueImage)
      .field("_effect", &CueCard::_effect)
      .field("_rankSprites", &CueCard::_rankSprites)
      .field("_cueSprites", &CueCard::_cueSprites)
      .field("_starGold", &CueCard::_starGold)
      .field("_starNormal", &CueCard::_starNormal)
      .field("buyScale", &CueCard::buyScale);

  using S = ShopController;
  // The five buttons and five managers cover normal, collection, my cue, coins and chat, but only
  // the first three have a content field. A new tab needs at least a button and a manager line.
  r.add<S>("ShopController")
      .field("_normalButton", &S::_normalButton)
      .field("_collectionButton", &S::_collectionButton)
      .field("_myCueButton", &S::_myCueButton)
      .field("_coinsButton", &S::_coinsButton)
      .field("_chatButton", &S::_chatButton)
      .field("_normalManager", &S::_normalManager)
      .field("_collectionManager", &S::_collectionManager)
      .field("_myCueManager", &S::_myCueManager)
      .field("_coinsManager", &S::_coinsManager)
      .field("_chatManager", &S::_chatManager)
      .field("_contentOfNormal", &S::_contentOfNormal)
      .field("_contentOfCollection", &S::_contentOfCollection)
      .field("_contentOfMyCue", &S::_contentOfMyCue)
      .field("_goldHaveShop", &S::_goldHaveShop)
      .field("_gemHaveShop", &S::_gemHaveShop)
      .field("_textEffect", &S::_textEffect)
      .field("ButtonSprite", &S::ButtonSprite);
  // One action serves the controller, although five buttons are registered above; there is no
  // separate action name for each tab.
  rt::UiActions::add<S>("ShopController", "OnButtonClick", &S::OnButtonClick);

  using N = CueInShopController;
  // The builder is kept in a variable because item takes it by non-const reference. The shared
  // fields go in first, then the type's own fields follow on the same builder.
  auto normal = r.add<N>("CueInShopController");
  item(normal);
  normal.field("_goldPriceObject", &N::_goldPriceObject)
      .field("_priceText", &N::_priceText)
      .field("_buyButtonImage", &N::_buyButtonImage)
      .field("_textInBuyButton", &N::_textInBuyButton)
      .field("_buyButton", &N::_buyButton)
      .field("_buySprite", &N::_buySprite)
      .field("buyText", &N::buyText);
  // This action exists for normal cues only; collection cues have OnUpgrade and UseButton instead.
  rt::UiActions::add<N>("CueInShopController", "OnButtonBuy", &N::OnButtonBuy);

  using C = CollectionCueInShopController;
  auto collection = r.add<C>("CollectionCueInShopController");
  // Gives collection items the same shared field names as normal ones, so a field added in item
  // reaches both.
  item(collection);
  // The string _pieceQuatityText must keep the exact spelling used by whatever refers to it, and
  // InfoCollectionCueSpecific registers the same one.
  collection.field("_pieceQuatityText", &C::_pieceQuatityText)
      .field("_pieceBar", &C::_pieceBar)
      .field("_upgradeButton", &C::_upgradeButton)
      .field("_useButton", &C::_useButton)
      .field("_childTextUpgrade", &C::_childTextUpgrade)
      .field("_childTextUse", &C::_childTextUse)
      .field("_forceUpgrade", &C::_forceUpgrade)
      .field("_aimUpgrade", &C::_aimUpgrade)
      .field("_timeUpgrade", &C::_timeUpgrade)
      .field("_bonusUpgrade", &C::_bonusUpgrade);
  rt::UiActions::add<C>("CollectionCueInShopController", "OnUpgrade", &C::OnUpgrade);
  rt::UiActions::add<C>("CollectionCueInShopController", "UseButton", &C::UseButton);

  using IN = InfoNormalCueSpecific;
  // The info panels do not go through item. They list _card and the rest directly, so a change to
  // the shared shop item fields does not reach them.
  r.add<IN>("InfoNormalCueSpecific")
      .field("_card", &IN::_card)
      .field("_goldPriceObject", &IN::_goldPriceObject)
      .field("_priceText", &IN::_priceText)
      .field("_buyButtonImage", &IN::_buyButtonImage)
      .field("_textInBuyButton", &IN::_textInBuyButton)
      .field("buyScale", &IN::buyScale);
  // The action is BuyButton here but OnButtonBuy on the shop item. A button copied from one to the
  // other needs its action name changed.
  rt::UiActions::add<IN>("InfoNormalCueSpecific", "BuyButton", &IN::BuyButton);
  using IC = InfoCollectionCueSpecific;
  // Apart from _card, these are the same ten names that CollectionCueInShopController adds after
  // item. A new upgrade field wanted in both places has to be registered twice.
  r.add<IC>("InfoCollectionCueSpecific")
      .field("_card", &IC::_card)
      .field("_pieceQuatityText", &IC::_pieceQuatityText)
      .field("_pieceBar", &IC::_pieceBar)
      .field("_upgradeButton", &IC::_upgradeButton)
      .field("_useButton", &IC::_useButton)
      .field("_childTextUpgrade", &IC::_childTextUpgrade)
      .field("_childTextUse", &IC::_childTextUse)
      .field("_forceUpgrade", &IC::_forceUpgrade)
      .field("_aimUpgrade", &IC::_aimUpgrade)
      .field("_timeUpgrade", &IC::_timeUpgrade)
      .field("_bonusUpgrade", &IC::_bonusUpgrade);
  // Named Upgrade here and OnUpgrade on the shop item, while UseButton has the same name on both.
  rt::UiActions::add<IC>("InfoCollectionCueSpecific", "Upgrade", &IC::Upgrade);
  rt::UiActions::add<IC>("InfoCollectionCueSpecific", "UseButton", &IC::UseButton);
  using P = ShopPopupInfoCueSpecific;
  auto info = r.add<P>("ShopPopupInfoCueSpecific");
  // The literal repeats the one passed to r.add on the line before. If the two differed, Show and
  // Hide would be filed under another type's name.
  popup("ShopPopupInfoCueSpecific", info);
  info.field("_InfoNormalCueSpecific", &P::_InfoNormalCueSpecific)
      .field("_InfoCollectionCueSpecific", &P::_InfoCollectionCueSpecific);

  r.add<BuyItemControl>("BuyItemControl").field("index", &BuyItemControl::index).field("priceText", &BuyItemControl::priceText);
  rt::UiActions::add<BuyItemControl>("BuyItemControl", "buyItem", &BuyItemControl::buyItem);
  // Only fields are registered for the two chat types. A method of theirs that a UI event should
  // call by name would need its own UiActions line, as buyItem has above.
  r.add<ChatShopController>("ChatShopController")
      .field("priceText", &ChatShopController::priceText)
      .field("chatName", &ChatShopController::chatName)
      .field("button", &ChatShopController::button)
      .field("buttonText", &ChatShopController::buttonText)
      .field("bubbles", &ChatShopController::bubbles)
      .field("ownedText", &ChatShopController::ownedText);
  r.add<ChatShopList>("ChatShopList").field("packTemplate", &ChatShopList::packTemplate).field("parent", &ChatShopList::parent);
}

void wheel(rt::ComponentRegistry& r) {
  using W = BISpin;
  // The fields _NoticeDailyRewardPopup and _BILightBulb carry the names of types registered in
  // their own right, one in rewards and one further down in this function.
  r.add<W>("BISpin")
      .field("_tableSpin", &W::_tableSpin)
      .field("_arrowSpin", &W::_arrowSpin)
      .field("_lineTrigger", &W::_lineTrigger)
      .field("_spinButton", &W::_spinButton)
      .field("_tapToSpin", &W::_tapToSpin)
      .field("_freeSpinTimeGroup", &W::_freeSpinTimeGroup)
      .field("_freeSpinCountDownText", &W::_freeSpinCountDownText)
      .field("_lightImage", &W::_lightImage)
      .field("_freeSpinObject", &W::_freeSpinObject)
      .field("_watchAdsObject", &W::_watchAdsObject)
      .field("_spendGemObject", &W::_spendGemObject)
      .field("_videoSpinsText", &W::_videoSpinsText)
      .field("_goldHave", &W::_goldHave)
      .field("_gemHave", &W::_gemHave)
      .field("_textEffect", &W::_textEffect)
      .field("_redDotImage", &W::_redDotImage)
      .field("_NoticeDailyRewardPopup", &W::_NoticeDailyRewardPopup)
      .field("_NoticePopup", &W::_NoticePopup)
      .field("_BILightBulb", &W::_BILightBulb);
  // SpinButton is the method, while _spinButton above is a field. The free spin, advert and gem
  // objects have fields but no actions of their own, so this is the single action the wheel
  // offers.
  rt::UiActions::add<W>("BISpin", "SpinButton", &W::SpinButton);
  // The link runs from the arrow to the wheel: BIArrowCheck has a field for BISpin, and BISpin has
  // none for BIArrowCheck.
  r.add<BIArrowCheck>("BIArrowCheck").field("_BISpin", &BIArrowCheck::_BISpin);
  r.add<BILightBulb>("BILightBulb")
      .field("_lightBulbSprites", &BILightBulb::_lightBulbSprites)
      .field("_lightBulbs", &BILightBulb::_lightBulbs);
}

void rewards(rt::ComponentRegistry& r) {
  using R = NoticeDailyRewardPopup;
  auto notice = r.add<R>("NoticeDailyRewardPopup");
  // Adds _animator, Show and Hide before the type's own fields, as for the other popups below.
  popup("NoticeDailyRewardPopup", notice);
  // TextShowing is declared in NoticePopupBase, so it needs own just as _animator does. The
  // pointer would otherwise have the base class's type and not R's.
  notice.field("TextShowing", own<R>(&NoticePopupBase::TextShowing))
      .field("_titlePopup", &R::_titlePopup)
      .field("_currManager", &R::_currManager)
      .field("_chestManager", &R::_chestManager)
      .field("_lightRectTransform", &R::_lightRectTransform)
      .field("_chestImage", &R::_chestImage)
      .field("_cueIconImage", &R::_cueIconImage)
      .field("_rankIconImage", &R::_rankIconImage)
      .field("_currObject", &R::_currObject)
      .field("_pieceObject", &R::_pieceObject)
      .field("_currencyImage", &R::_currencyImage)
      .field("_quantityCurrency", &R::_quantityCurrency)
      .field("_quantityPiece", &R::_quantityPiece)
      .field("_cueIconImageInCurr", &R::_cueIconImageInCurr)
      .field("_rankIconImageInCurr", &R::_rankIconImageInCurr)
      .field("_chestOnSprites", &R::_chestOnSprites)
      .field("_cueIconSprites", &R::_cueIconSprites)
      .field("_rankIconSprites", &R::_rankIconSprites);

  using D = DailyRewardPopup;
  auto daily = r.add<D>("DailyRewardPopup");
  popup("DailyRewardPopup", daily);
  // Several names here, such as _goldHave, _gemHave, _textEffect and _redDotImage, also appear on
  // BISpin. Fields belong to the type they are added to, so each type lists them for itself.
  daily.field("_listReward", &D::_listReward)
      .field("_listDotLightImages", &D::_listDotLightImages)
      .field("_freeInCountDown", &D::_freeInCountDown)
      .field("_watchAdsButton", &D::_watchAdsButton)
      .field("_goldHave", &D::_goldHave)
      .field("_gemHave", &D::_gemHave)
      .field("_textEffect", &D::_textEffect)
      .field("_redDotImage", &D::_redDotImage)
      .field("_NoticeDailyRewardPopup", &D::_NoticeDailyRewardPopup)
      .field("_collectedMarks", &D::_collectedMarks);
  // Joins the Show and Hide that popup registered under the same type name.
  rt::UiActions::add<D>("DailyRewardPopup", "OnPressWatchAds", &D::OnPressWatchAds);

  using I = ChestInfoPopup;
  auto chest = r.add<I>("ChestInfoPopup");
  popup("ChestInfoPopup", chest);
  // The percent, cue icon and rank icon fields come in sets numbered 1 and 2, so a third set would
  // need three more lines as well as the members.
  chest.field("_titleNameChest", &I::_titleNameChest)
      .field("_percent1", &I::_percent1)
      .field("_percent2", &I::_percent2)
      .field("_cueIconImage1", &I::_cueIconImage1)
      .field("_cueIconImage2", &I::_cueIconImage2)
      .field("_rankIconImage1", &I::_rankIconImage1)
      .field("_rankIconImage2", &I::_rankIconImage2)
      .field("_chestImage", &I::_chestImage)
      .field("_chestOffSprites", &I::_chestOffSprites)
      .field("_cueIconSprites", &I::_cueIconSprites)
      .field("_rankIconSprites", &I::_rankIconSprites);
  rt::UiActions::add<I>("ChestInfoPopup", "UpdateChestReward", &I::UpdateChestReward);
  rt::UiActions::add<I>("ChestInfoPopup", "ShowChest", &I::ShowChest);
}

void services(rt::ComponentRegistry& r) {
  // With no fields or actions to list, the entry still makes the type known to the registry by
  // name. IAPController below is registered the same way.
  r.add<AdsController>("AdsController");
  r.add<LocalAds>("LocalAds")
      .field("panelTemplate", &LocalAds::panelTemplate)
      .field("settingsDocument", &LocalAds::settingsDocument);
  using V = AdVideoPanel;
  auto video = r.add<V>("AdVideoPanel");
  popup("AdVideoPanel", video);
  video.field("_title", &V::_title)
      .field("_message", &V::_message)
      .field("_countdown", &V::_countdown)
      .field("_progress", &V::_progress)
      .field("_closeButton", &V::_closeButton)
      .field("_doneButton", &V::_doneButton)
      .field("_picture", &V::_picture)
      .field("_pictures", &V::_pictures)
      .field("pictureSeconds", &V::pictureSeconds);
  // Close stands beside the Hide that popup registered. A button tied to Hide calls
  // BasePopup::Hide and does not go through Close.
  rt::UiActions::add<V>("AdVideoPanel", "Close", &V::Close);

  r.add<IAPController>("IAPController");
  r.add<LocalStore>("LocalStore")
      .field("settingsDocument", &LocalStore::settingsDocument)
      .field("confirmTemplate", &LocalStore::confirmTemplate)
      .field("ledgerFile", &LocalStore::ledgerFile);
  using C = PurchaseConfirmPopup;
  // C means PurchaseConfirmPopup here and CollectionCueInShopController in shop; each alias ends
  // with its function, so check it before moving lines between the two.
  auto confirm = r.add<C>("PurchaseConfirmPopup");
  popup("PurchaseConfirmPopup", confirm);
  confirm.field("_title", &C::_title)
      .field("_product", &C::_product)
      .field("_price", &C::_price)
      .field("_message", &C::_message)
      .field("_buyButton", &C::_buyButton)
      .field("_cancelButton", &C::_cancelButton)
      .field("_okButton", &C::_okButton);
  // The popup offers five actions in all: these three, and Show and Hide from popup. The three
  // button fields above are not tied to them by this code.
  rt::UiActions::add<C>("PurchaseConfirmPopup", "OnBuy", &C::OnBuy);
  rt::UiActions::add<C>("PurchaseConfirmPopup", "OnCancel", &C::OnCancel);
  rt::UiActions::add<C>("PurchaseConfirmPopup", "OnOk", &C::OnOk);

  auto rating = r.add<RatingPopup>("RatingPopup");
  popup("RatingPopup", rating);
  rating.field("storePage", &RatingPopup::storePage);
  rt::UiActions::add<RatingPopup>("RatingPopup", "OnButtonPress", &RatingPopup::OnButtonPress);
}

}  // namespace

// Fills the given registry and keeps no state of its own. A new economy type has to be added to
// one of these four functions, and a new group has to be called from here as well.
void registerEconomyComponents(rt::ComponentRegistry& registry) {
  shop(registry);
  wheel(registry);
  rewards(registry);
  services(registry);
}
