#pragma once
// The help offered to a player who has run out of gold: 200 gold for free,
// or a video for the menu's 2000.

#include <cstdint>

#include "economy/currency.h"
#include "ui/base_popup.h"

namespace rt {
class Text;
}
class MainMenuManager;
class NoticePopup;

class GiftPopup : public BasePopup {
 public:
  static constexpr std::uint64_t kFreeGold = 200;

  rt::Text* _showText = nullptr;
  MainMenuManager* _MainMenuManager = nullptr;
  NoticePopup* _NoticePopup = nullptr;
  /// Raised with the new balance after the free gold is added.
  static GoldNotification OnUpdateGold;

  const char* typeName() const override { return "GiftPopup"; }
  /// Hides the popup, adds the free gold and tells the player.
  void FreeGoldButton();
  /// Hides the popup and plays the general video (the menu pays it), or
  /// says that none is available.
  void WatchAdsButton();
};
