#pragma once
// The shop's information popup: one cue shown large with the same actions
// as its item (buy, use; unlock, upgrade, use). Two panels, one per kind of
// cue; the popup shows the one that fits and works through the item, so the
// item and the popup never disagree.

#include <cstdint>
#include <string>

#include "core/notification.h"
#include "economy/cue_catalogue.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "ui/base_popup.h"

namespace rt {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace rt
class CueCard;
class CueInShopController;
class CollectionCueInShopController;
class CueInfoBase;

class InfoNormalCueSpecific : public rt::Behaviour {
 public:
  CueCard* _card = nullptr;
  std::uint64_t PriceText = 0;
  rt::GameObject* _goldPriceObject = nullptr;
  rt::Text* _priceText = nullptr;
  rt::Image* _buyButtonImage = nullptr;
  rt::Text* _textInBuyButton = nullptr;
  rt::AssetRef _buySprite{"textures/ui_button_primary.png"};
  rt::AssetRef _useSprite{"textures/ui_button_secondary.png"};
  rt::AssetRef _usingSprite{"textures/ui_button_gold.png"};
  /// How much larger a buy makes the big picture for a moment.
  float buyScale = 1.3f;
  CueInShopController* item = nullptr;

  const char* typeName() const override { return "InfoNormalCueSpecific"; }
  void UpdateInfo(CueInShopController& infoBase, std::uint64_t price);
  /// Buys or uses through the item, then shows the item again.
  void BuyButton();
};

class InfoCollectionCueSpecific : public rt::Behaviour {
 public:
  CueCard* _card = nullptr;
  std::int32_t PieceHave = 0;
  std::int32_t PieceNeed = 0;
  rt::Text* _pieceQuatityText = nullptr;
  rt::Image* _pieceBar = nullptr;
  rt::Button* _upgradeButton = nullptr;
  rt::Button* _useButton = nullptr;
  rt::Text* _childTextUpgrade = nullptr;
  rt::Text* _childTextUse = nullptr;
  rt::Text* _forceUpgrade = nullptr;
  rt::Text* _aimUpgrade = nullptr;
  rt::Text* _timeUpgrade = nullptr;
  rt::Text* _bonusUpgrade = nullptr;
  rt::AssetRef _useSprite{"textures/ui_button_secondary.png"};
  rt::AssetRef _usingSprite{"textures/ui_button_gold.png"};
  CollectionCueInShopController* item = nullptr;

  const char* typeName() const override { return "InfoCollectionCueSpecific"; }
  void UpdateInfo(CollectionCueInShopController& infoBase);
  void Upgrade();
  void UseButton();
};

class ShopPopupInfoCueSpecific : public BasePopup {
 public:
  /// Raised with true while the popup shows (the menu leaves the back key to it).
  static Notification<bool> OnUpdateShowingPopupStatus;
  static constexpr float kBackKeySeconds = 0.2f;

  InfoNormalCueSpecific* _InfoNormalCueSpecific = nullptr;
  InfoCollectionCueSpecific* _InfoCollectionCueSpecific = nullptr;

  const char* typeName() const override { return "ShopPopupInfoCueSpecific"; }
  void Show(bool value) override;
  void UpdateCue(CueType cueType, CueInShopController& infoBase, std::uint64_t priceText);
  void UpdateCue(CueType cueType, CollectionCueInShopController& infoBase);

 protected:
  void update() override;
};
