#pragma once
// The daily reward: four prizes a day, left to right, each for a watched
// video; dots show how many were collected, the video button moves under the
// next prize, and a countdown shows when the day's prizes come back (UTC
// midnight). The menu's daily button carries the red dot while a prize is
// left.

#include <cstdint>
#include <vector>

#include "core/notification.h"
#include "economy/currency.h"
#include "economy/name_cue.h"
#include "runtime/math.h"
#include "ui/base_popup.h"

namespace rt {
class GameObject;
class Image;
class Text;
}  // namespace rt
class NoticeDailyRewardPopup;

class DailyRewardPopup : public BasePopup {
 public:
  static GoldNotification OnUpdateGold;
  static GemNotification OnUpdateGem;
  static Notification<NameCue> OnUpdatePiece;
  static Notification<> OnCheckCueCanBuy;
  static constexpr rt::Color kDotOn{1, 1, 1, 1};
  static constexpr rt::Color kDotOff{0.35f, 0.38f, 0.5f, 1};

  /// The four prizes, left to right.
  std::vector<rt::GameObject*> _listReward;
  std::vector<rt::Image*> _listDotLightImages;
  rt::Text* _freeInCountDown = nullptr;
  rt::GameObject* _watchAdsButton = nullptr;
  rt::Text* _goldHave = nullptr;
  rt::Text* _gemHave = nullptr;
  rt::Text* _textEffect = nullptr;
  rt::GameObject* _redDotImage = nullptr;
  NoticeDailyRewardPopup* _NoticeDailyRewardPopup = nullptr;
  /// Each collected prize shows this tick.
  std::vector<rt::GameObject*> _collectedMarks;

  const char* typeName() const override { return "DailyRewardPopup"; }

  void OnPressWatchAds();
  void _OnWatchAdsDone(bool complete);
  /// Pays prize indexReward (0-3) of today; nothing once the day's four are collected.
  void ReceiveReward(std::int32_t indexReward);

 protected:
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  void _CheckFree();
  void showCount(std::int32_t collected);
  rt::Routine countdown();
  Subscription<bool> videoSub_;
  bool countdownRunning_ = false;
};
