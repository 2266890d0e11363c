#pragma once
// Asks the player, now and then, to rate the game: when the menu starts and
// the profile says it is due (DataManager::IsShowRatingPopup). RATE NOW opens
// the game's store page and keeps the question from coming back.

#include <string>

#include "ui/base_popup.h"

enum class NameRatingButton : int { RateNow = 0, RemindMeLater = 1 };

class RatingPopup : public BasePopup {
 public:
  /// The store page; {} stands for the game's package identifier.
  std::string storePage = "https://play.google.com/store/apps/details?id={}";

  const char* typeName() const override { return "RatingPopup"; }
  void OnButtonPress(int index);
  /// The address RATE NOW opens.
  std::string StorePageAddress() const;

 protected:
  void start() override;
};
