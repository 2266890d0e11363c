/*
 * Shows the rating popup at scene start when the profile allows it, adding 1 to the profile's
 * count for the showing and 10 more when the player chooses to rate, which also opens the store
 * page.
 */
#include "economy/rating_popup.h"

#include "core/web_config.h"
#include "economy/data_manager.h"
#include "runtime/log.h"
#include "runtime/render/renderer.h"

namespace {
constexpr int kShownOnOpen = 1;
constexpr int kShownWhenRated = 10;
}  // namespace

void RatingPopup::start() {
  BasePopup::start();
  DataManager& profile = DataManager::Instance();
  if (!profile.IsShowRatingPopup()) return;
  Show(true);
  profile.IncreaseTimeRatingPopupShow(kShownOnOpen);
}

std::string RatingPopup::StorePageAddress() const {
  std::string address = storePage;
  // Only the first {} is filled in; an address without one is used unchanged.
  if (auto at = address.find("{}"); at != std::string::npos) address.replace(at, 2, WebConfig::Instance().PackageIdentifier());
  return address;
}

void RatingPopup::OnButtonPress(int index) {
  if (index == static_cast<int>(NameRatingButton::RateNow)) {
    DataManager::Instance().IncreaseTimeRatingPopupShow(kShownWhenRated);
    rt::openUrl(StorePageAddress());
  }
  Show(false);
}
