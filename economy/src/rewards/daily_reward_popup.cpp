/*
 * Runs the daily reward popup, where watching an ad pays the next prize of the UTC day. A press
 * starts the video, its completion event leads to ReceiveReward, and that counts the prize in the
 * profile, pays it, notifies listeners and redraws. The profile's count of collected prizes
 * doubles as the index of the next one. Meanwhile a countdown coroutine runs to midnight, resets
 * the count and starts over.
 */
#include "economy/daily_reward_popup.h"

#include "economy/ads_controller.h"
#include "economy/daily_reward_rules.h"
#include "economy/data_manager.h"
#include "economy/lucky_wheel_rules.h"
#include "economy/reward_popups.h"
#include "match/static_strings.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/rect_transform.h"
#include "ui/scene_parts.h"

GoldNotification DailyRewardPopup::OnUpdateGold;
GemNotification DailyRewardPopup::OnUpdateGem;
Notification<NameCue> DailyRewardPopup::OnUpdatePiece;
Notification<> DailyRewardPopup::OnCheckCueCanBuy;

void DailyRewardPopup::start() {
  BasePopup::start();
  _CheckFree();
}

void DailyRewardPopup::onEnable() {
  // The handler captures this, so onDisable has to drop the subscription.
  videoSub_.Join(AdsController::EventDailyRewardComplete, [this](bool complete) { _OnWatchAdsDone(complete); });
}

void DailyRewardPopup::onDisable() { videoSub_.Leave(); }

void DailyRewardPopup::_CheckFree() {
  // The flag keeps a second countdown from running beside the first when this is called again.
  if (!countdownRunning_) startCoroutine(countdown());
  std::int32_t a = DailyRewardRules::CheckDay();
  showCount(a);
}

// a is the number collected: with a = 2, prizes 0 and 1 are marked and lit, and the button moves
// under prize 2.
void DailyRewardPopup::showCount(std::int32_t a) {
  bool left = a < DailyRewardRules::kPrizesPerDay;
  setActive(_redDotImage, left);
  setActive(_watchAdsButton, left);
  if (left && static_cast<std::size_t>(a) < _listReward.size() && _listReward[static_cast<std::size_t>(a)] && _watchAdsButton) {
    // under prize a, keeping its own height
    auto* button = _watchAdsButton->getComponent<rt::RectTransform>();
    auto* prize = _listReward[static_cast<std::size_t>(a)]->getComponent<rt::RectTransform>();
    if (button && prize) button->setAnchoredPosition({prize->anchoredPosition().x, button->anchoredPosition().y});
  }
  for (std::size_t i = 0; i < _listDotLightImages.size(); ++i) {
    if (_listDotLightImages[i]) _listDotLightImages[i]->setColor(static_cast<std::int32_t>(i) < a ? kDotOn : kDotOff);
  }
  for (std::size_t i = 0; i < _collectedMarks.size(); ++i) setActive(_collectedMarks[i], static_cast<std::int32_t>(i) < a);
}

rt::Routine DailyRewardPopup::countdown() {
  countdownRunning_ = true;
  // At 23:59:50 UTC this is 10, so ten one-second waits lead to midnight; the clock is not read
  // again in the loop.
  int left = 86400 - DataManager::SecondsSinceUtcMidnight();
  while (left > 0) {
    if (_freeInCountDown) _freeInCountDown->setText(CountdownToMidnight(left));
    co_await rt::WaitForSecondsRealtime{1};
    --left;
  }
  // Must be cleared before _CheckFree below, which would otherwise start no countdown for the new
  // day.
  countdownRunning_ = false;
  DataManager& profile = DataManager::Instance();
  // With the new dates stored, CheckDay finds the day unchanged and returns the count of 0.
  profile.LastDayLogin(DataManager::UtcDayOfMonth());
  profile.LastDateLogin(DataManager::UtcDayNumber());
  profile.DailyRewardReceived(0);
  _CheckFree();
}

void DailyRewardPopup::OnPressWatchAds() {
  AdsController* ads = AdsController::Instance();
  if (ads && ads->IsRewardBasedVideoReady()) {
    ads->ShowDailyRewardVideo();
    return;
  }
  if (_NoticeDailyRewardPopup) _NoticeDailyRewardPopup->Tell(StaticStrings::noAdsAvailableSorry);
}

void DailyRewardPopup::_OnWatchAdsDone(bool complete) {
  if (!complete) {
    if (_NoticeDailyRewardPopup) _NoticeDailyRewardPopup->Tell(StaticStrings::videoNotComplete);
    return;
  }
  // the day may have changed while the video played
  ReceiveReward(DailyRewardRules::CheckDay());
}

void DailyRewardPopup::ReceiveReward(std::int32_t indexReward) {
  DataManager& profile = DataManager::Instance();
  auto prize = DailyRewardRules::PrizeOf(indexReward);
  // Prizes are paid strictly in order: with one collected, index 1 passes, while 0 and 2 just
  // redraw. A repeated call for a prize already counted therefore pays nothing.
  if (!prize || indexReward != profile.DailyRewardReceived()) {
    rt::log::info("daily reward: prize {} is not the next of today ({} collected); nothing paid", indexReward,
                  profile.DailyRewardReceived());
    showCount(profile.DailyRewardReceived());
    return;
  }
  // counted in the same save that pays it
  profile.DailyRewardReceived(indexReward + 1, false);
  PaidPrize paid = PayPrize(*prize);
  if (prize->kind == Prize::Kind::Gold && _goldHave && _textEffect)
    GoldController::Instance().EffectGoldRunningUp(_goldHave->gameObject(), *_textEffect, NameCurrency::GOLD,
                                                   static_cast<std::int32_t>(prize->amount), GoldController::TimeUpdate);
  if (prize->kind == Prize::Kind::Gem && _gemHave && _textEffect)
    GoldController::Instance().EffectGoldRunningUp(_gemHave->gameObject(), *_textEffect, NameCurrency::GEM,
                                                   static_cast<std::int32_t>(prize->amount), GoldController::TimeUpdate);
  if (prize->checkCueCanBuy) OnCheckCueCanBuy.Raise();
  // A chest's cue is known only after the draw in PayPrize, so it comes from paid.
  if (prize->kind == Prize::Kind::Chest) OnUpdatePiece.Raise(paid.cue);
  // Both balances go out whatever the prize kind, read after the payment.
  OnUpdateGold.Raise(profile.GoldHave());
  OnUpdateGem.Raise(profile.GemHave());
  if (_NoticeDailyRewardPopup) {
    _NoticeDailyRewardPopup->ShowPrize(paid);
    _NoticeDailyRewardPopup->Show(true);
  }
  showCount(profile.DailyRewardReceived());
}
