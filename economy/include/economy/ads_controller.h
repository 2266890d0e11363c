#pragma once
// The game's one advertising controller, kept across scene loads: it asks
// the ads service for videos and tells the screen that asked whether the
// video was watched to the end, through the notification of its kind.

#include "core/notification.h"
#include "economy/ads_service.h"
#include "runtime/behaviour.h"

class AdsController : public rt::Behaviour {
 public:
  /// The menu's video (2000 gold), the gift popup's; then the winner scene's extra reward.
  static Notification<bool> EventRewardComplete;
  static Notification<bool> EventMoreRewardComplete;
  static Notification<bool> EventDailyRewardComplete;
  static Notification<bool> EventTakeSpinLuckyWheel;
  /// Set while the game shuts down: Instance() then makes nothing.
  static bool applicationIsQuitting;

  /// The controller: the one already known, else one found in the scene,
  /// else a new object "AdsController" with a controller and the local
  /// service. Null while the game shuts down.
  static AdsController* Instance();

  /// The service; the first AdsService on this object unless set.
  AdsService* service = nullptr;

  const char* typeName() const override { return "AdsController"; }

  bool IsRewardBasedVideoReady() const;
  bool IsInterstitialReady() const;
  /// The general rewarded video; nothing when none is ready (callers check first).
  void ShowRewardBasedVideo();
  void ShowDailyRewardVideo();
  void ShowRewardBasedVideoTakeSpin();
  void ShowInterstitial();
  void ShowBanner(AdPosition position);
  void HideBanner();
  /// Destroys the controller's object at once.
  void destroy();

 protected:
  void awake() override;
  void start() override;
  void onEnable() override;
  void onDestroy() override;

 private:
  AdsService* resolved();
  static AdsController* _instance;
};
