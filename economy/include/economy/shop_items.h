#pragma once
// The shop's items: a normal cue (bought once with gold, then chosen with
// USE) and a collection cue (unlocked with pieces, raised star by star to
// MAX, chosen with USE). Each shows its cue on a CueCard, opens the
// information popup when its picture is tapped, and follows the rewards
// that change what it can do.

#include <cstdint>
#include <string>

#include "core/notification.h"
#include "economy/cue_info_base.h"
#include "economy/currency.h"
#include "economy/name_cue.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"

namespace rt {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace rt
class CueCard;
class ShopController;
class ShopPopupInfoCueSpecific;

/// What both kinds of item share: the cue, its card, the two tap areas.
class ShopItem : public rt::Behaviour, public CueInfoBase {
 public:
  CueCard* _card = nullptr;
  rt::Button* _boardCueButton = nullptr;
  rt::Button* _cueButton = nullptr;
  ShopPopupInfoCueSpecific* _PopupSpecific = nullptr;
  ShopController* _shop = nullptr;
  rt::AssetRef _useSprite{"textures/ui_button_secondary.png"};
  rt::AssetRef _usingSprite{"textures/ui_button_gold.png"};

  /// Shows the profile as it is now.
  virtual void Refresh() = 0;
  /// Opens the information popup on this cue.
  virtual void ShowSpecific() = 0;
  ::NameCue Cue() const { return static_cast<::NameCue>(IndexCue); }

 protected:
  void awake() override;
  void onEnable() override;
  void ShowAttribute(CueAttribute which, std::int32_t value) override;
  /// Shows the USE / USING look on a button and records the using marker.
  void showUseLook(rt::Image* image, rt::Text* text, bool inUse);
};

class CueInShopController : public ShopItem {
 public:
  /// Raised with the new gold after a purchase (the menu's balances follow).
  static GoldNotification OnUpdateGold;
  /// Raised with the signed amount of a purchase (the shop's rising label).
  static CurrencyEffectNotification OnEffectCurencyRunningUp;

  std::uint64_t PriceText = 0;
  rt::GameObject* _goldPriceObject = nullptr;
  rt::Text* _priceText = nullptr;
  rt::Image* _buyButtonImage = nullptr;
  rt::Text* _textInBuyButton = nullptr;
  rt::Button* _buyButton = nullptr;
  rt::AssetRef _buySprite{"textures/ui_button_primary.png"};
  std::string buyText = "BUY";

  const char* typeName() const override { return "CueInShopController"; }

  void OnButtonBuy() { BuyButton(true); }
  /// Buys the cue (gold checked now), or makes the owned cue the one in use.
  void BuyButton(bool buyEffect);
  void SetUsing();
  void Refresh() override;
  void ShowSpecific() override;
  /// A reward came: look again whether the cue can be bought.
  void _UpdateCueCanBuy() { Refresh(); }

 protected:
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  Subscription<> wheelSub_, dailySub_;
};

class CollectionCueInShopController : public ShopItem {
 public:
  std::int32_t PieceHave = 0;
  std::int32_t PieceNeed = 0;
  rt::Text* _pieceQuatityText = nullptr;
  /// Filled by the share of the pieces the next step needs.
  rt::Image* _pieceBar = nullptr;
  rt::Button* _upgradeButton = nullptr;
  rt::Button* _useButton = nullptr;
  rt::Text* _childTextUpgrade = nullptr;
  rt::Text* _childTextUse = nullptr;
  rt::Text* _forceUpgrade = nullptr;
  rt::Text* _aimUpgrade = nullptr;
  rt::Text* _timeUpgrade = nullptr;
  rt::Text* _bonusUpgrade = nullptr;
  ::NameCue name = ::NameCue::Wooden;

  const char* typeName() const override { return "CollectionCueInShopController"; }

  void OnUpgrade() { Upgrade(true); }
  /// Unlocks the cue or adds a star (pieces checked now).
  void Upgrade(bool effect);
  void UseButton();
  /// The next star's increments (or MAX at five stars).
  void UpdateNextAttributeIncrease(std::int32_t star);
  void Refresh() override;
  void ShowSpecific() override;
  /// A piece came for this cue: show it.
  void _UpdatePiece(::NameCue nameCue) {
    if (nameCue == name) Refresh();
  }

 protected:
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  Subscription<::NameCue> wheelSub_, dailySub_;
};
