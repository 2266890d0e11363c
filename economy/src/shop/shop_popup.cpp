/*
 * Shows the details of one cue in a popup with a panel for normal cues and one for collection
 * cues. The shop item calls UpdateCue to pick and fill a panel, then Show. Each panel keeps a
 * pointer to the item it was filled from, passes presses on to it and then fills itself again from
 * the result, so the item must live as long as the panel uses it. Panel buttons do nothing until a
 * panel has been filled.
 */
#include "economy/shop_popup.h"

#include "button_look.h"
#include "economy/cue_card.h"
#include "economy/cue_shop.h"
#include "economy/data_manager.h"
#include "economy/gold_format.h"
#include "economy/shop_items.h"
#include "runtime/game_object.h"
#include "runtime/input/input.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/button.h"
#include "ui/audio_controller.h"
#include "ui/delay_time_manager.h"
#include "ui/scene_parts.h"

Notification<bool> ShopPopupInfoCueSpecific::OnUpdateShowingPopupStatus;

namespace {

constexpr const char* kEscapePress = "ESCAPE_PRESS";

void copyText(rt::Text* to, const rt::Text* from) {
  if (to && from) to->setText(from->text);
}

}  // namespace

// ---------------------------------------------------------------- normal panel

void InfoNormalCueSpecific::UpdateInfo(CueInShopController& infoBase, std::uint64_t price) {
  item = &infoBase;
  PriceText = price;
  const CueData& data = CueShop::Data(infoBase.Cue());
  if (_card) {
    _card->ShowCue(data, infoBase.Star);
    _card->ShowAttributes(infoBase.Attributes());
  }
  bool owned = DataManager::Instance().IsOwnedCue(infoBase.IndexCue);
  setActive(_goldPriceObject, !owned);
  if (owned) {
    bool inUse = CueShop::InUse(infoBase.Cue());
    if (_buyButtonImage) _buyButtonImage->sprite = inUse ? _usingSprite : _useSprite;
    setText(_textInBuyButton, inUse ? "USING" : "USE");
  } else {
    setText(_priceText, GoldFormatUtils::GoldFormat(price));
    if (_buyButtonImage) _buyButtonImage->sprite = _buySprite;
    setText(_textInBuyButton, "BUY");
  }
}

void InfoNormalCueSpecific::BuyButton() {
  if (!item) return;
  bool buying = !DataManager::Instance().IsOwnedCue(item->IndexCue);
  // The balance is compared before item->BuyButton spends it: 500 gold against a price of 500
  // passes here, but would fail once the gold is gone. Too little gold skips the effect and leaves
  // the message to the item.
  if (buying && DataManager::Instance().GoldHave() >= PriceText && _card) {
    float small = _card->buyScale;
    // The card borrows the panel's buyScale for this one effect and gets its own value back right
    // after.
    _card->buyScale = buyScale;
    _card->BuyEffect();
    _card->buyScale = small;
  }
  // Passing false keeps the shop item from playing the effect on its own card too. After a
  // purchase the refill below finds the cue owned and replaces BUY with USE or USING.
  item->BuyButton(false);
  UpdateInfo(*item, item->PriceText);
}

// ---------------------------------------------------------------- collection panel

void InfoCollectionCueSpecific::UpdateInfo(CollectionCueInShopController& infoBase) {
  item = &infoBase;
  // The item is refreshed first because the texts, bar and button states below are copied from its
  // widgets, not worked out again. A widget missing on either side leaves the panel's one
  // unchanged.
  infoBase.Refresh();
  PieceHave = infoBase.PieceHave;
  PieceNeed = infoBase.PieceNeed;
  const CueData& data = CueShop::Data(infoBase.Cue());
  if (_card) {
    _card->ShowCue(data, infoBase.Star);
    _card->ShowAttributes(infoBase.Attributes());
  }
  copyText(_pieceQuatityText, infoBase._pieceQuatityText);
  if (_pieceBar && infoBase._pieceBar) _pieceBar->fillAmount = infoBase._pieceBar->fillAmount;
  copyText(_childTextUpgrade, infoBase._childTextUpgrade);
  copyText(_childTextUse, infoBase._childTextUse);
  copyText(_forceUpgrade, infoBase._forceUpgrade);
  copyText(_aimUpgrade, infoBase._aimUpgrade);
  copyText(_timeUpgrade, infoBase._timeUpgrade);
  copyText(_bonusUpgrade, infoBase._bonusUpgrade);
  if (_upgradeButton && infoBase._upgradeButton) ShowButtonEnabled(_upgradeButton, infoBase._upgradeButton->interactable());
  if (_useButton && infoBase._useButton) ShowButtonEnabled(_useButton, infoBase._useButton->interactable());
  if (auto* useImage = _useButton ? _useButton->gameObject().getComponent<rt::Image>() : nullptr)
    useImage->sprite = CueShop::InUse(infoBase.Cue()) ? _usingSprite : _useSprite;
}

void InfoCollectionCueSpecific::Upgrade() {
  if (!item) return;
  bool owned = DataManager::Instance().IsOwnedCue(item->IndexCue);
  if (_card) owned ? _card->UpgradeEffect() : _card->BuyEffect();
  // As in the normal panel, false avoids a second effect on the item's card; the refill picks up
  // the new stars and pieces.
  item->Upgrade(false);
  UpdateInfo(*item);
}

void InfoCollectionCueSpecific::UseButton() {
  if (!item) return;
  item->UseButton();
  UpdateInfo(*item);
}

// ---------------------------------------------------------------- the popup

void ShopPopupInfoCueSpecific::Show(bool value) {
  // A repeated value returns at once, so the status is raised only on a change, and listeners hear
  // it before the base class acts.
  if (value == _showing) return;
  OnUpdateShowingPopupStatus.Raise(value);
  BasePopup::Show(value);
  if (!value) {
    setActive(_InfoNormalCueSpecific ? &_InfoNormalCueSpecific->gameObject() : nullptr, false);
    setActive(_InfoCollectionCueSpecific ? &_InfoCollectionCueSpecific->gameObject() : nullptr, false);
  }
}

void ShopPopupInfoCueSpecific::UpdateCue(CueType cueType, CueInShopController& infoBase, std::uint64_t priceText) {
  if (cueType != CueType::Normal || !_InfoNormalCueSpecific) return;
  // the panels live under the popup's content, hidden while the popup is
  if (!_showing) setContentVisible(true);
  setActive(&_InfoNormalCueSpecific->gameObject(), true);
  setActive(_InfoCollectionCueSpecific ? &_InfoCollectionCueSpecific->gameObject() : nullptr, false);
  _InfoNormalCueSpecific->UpdateInfo(infoBase, priceText);
}

void ShopPopupInfoCueSpecific::UpdateCue(CueType cueType, CollectionCueInShopController& infoBase) {
  if (cueType != CueType::Collection || !_InfoCollectionCueSpecific) return;
  if (!_showing) setContentVisible(true);
  setActive(&_InfoCollectionCueSpecific->gameObject(), true);
  setActive(_InfoNormalCueSpecific ? &_InfoNormalCueSpecific->gameObject() : nullptr, false);
  _InfoCollectionCueSpecific->UpdateInfo(infoBase);
}

void ShopPopupInfoCueSpecific::update() {
  // The delay is asked about only once a back press is seen, so idle frames leave it alone.
  if (!_showing || !rt::Input::backPressed()) return;
  if (DelayTimeManager::IsCanPress(kEscapePress, kBackKeySeconds)) Show(false);
}
