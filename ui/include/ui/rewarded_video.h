#pragma once
// The rewarded video the interface offers (the extra reward after a match).
// The advertising service registers itself here once it exists; until then
// no video is ever ready and the offer answers that none is available.

#include "core/notification.h"

class RewardedVideoService {
 public:
  virtual ~RewardedVideoService() = default;
  virtual bool IsRewardBasedVideoReady() const = 0;
  /// Plays the video for the extra reward; the result arrives through
  /// RewardedVideo::EventMoreRewardComplete.
  virtual void ShowRewardBasedVideo() = 0;
};

class RewardedVideo {
 public:
  /// The service, or null when the game has none.
  static RewardedVideoService* service();
  static void setService(RewardedVideoService* service);
  /// True when a service has a video ready.
  static bool ready();

  /// Raised with true when the extra-reward video was watched to the end.
  static Notification<bool> EventMoreRewardComplete;
};
