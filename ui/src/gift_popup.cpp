#include "ui/gift_popup.h"

#include "economy/ads_controller.h"
#include "economy/data_manager.h"
#include "match/static_strings.h"
#include "ui/notice_popups.h"

GoldNotification GiftPopup::OnUpdateGold;

void GiftPopup::FreeGoldButton() {
  Show(false);
  DataManager& profile = DataManager::Instance();
  profile.AddGold(kFreeGold);
  if (_NoticePopup) {
    _NoticePopup->UpdateText(StaticStrings::rewardFreeGold);
    _NoticePopup->Show(true);
  }
  OnUpdateGold.Raise(profile.GoldHave());
}

void GiftPopup::WatchAdsButton() {
  Show(false);
  AdsController* ads = AdsController::Instance();
  if (ads && ads->IsRewardBasedVideoReady()) {
    ads->ShowRewardBasedVideo();
  } else if (_NoticePopup) {
    _NoticePopup->Tell(StaticStrings::noAdsAvailable);
  }
}
