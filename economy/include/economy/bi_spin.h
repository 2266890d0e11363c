#pragma once
// The lucky wheel, one of the menu's lobbies: one free spin a day, then up
// to two for videos, then spins for 10 gems. A spin draws its stopping angle
// (LuckyWheelRules), turns the wheel frame by frame until the drawn segment
// rests under the pointer, and pays that segment's reward. The draw is kept
// in the profile until the reward is paid, so a spin cut short (the game
// closed mid-spin) is paid at the wheel's next start. BIArrowCheck reads the
// segment under the pointer through a flat trigger; BILightBulb blinks the
// ring of lamps.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/notification.h"
#include "economy/currency.h"
#include "economy/lucky_wheel_rules.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "runtime/tween/tween.h"

namespace rt {
class Button;
class Collider2D;
class GameObject;
class Image;
class Text;
}  // namespace rt
class NoticeDailyRewardPopup;
class NoticePopupBase;

class BILightBulb : public rt::Behaviour {
 public:
  static constexpr float kFirstDelay = 0.3f;
  static constexpr float kSwapSeconds = 1.0f;
  static constexpr int kSwapsPerRound = 10;

  /// 0: off, 1: on.
  std::vector<rt::AssetRef> _lightBulbSprites;
  /// The lamps in ring order (an even number).
  std::vector<rt::Image*> _lightBulbs;
  bool _effectRunning = false;

  const char* typeName() const override { return "BILightBulb"; }
  /// Starts (again) or stops the blinking; stopped, every lamp is off.
  void EnableBulb(bool value);

 protected:
  void awake() override;

 private:
  rt::Routine blink();
  void show(std::size_t lamp, int picture);
  rt::RoutineId routine_;
};

class BISpin : public rt::Behaviour {
 public:
  static constexpr float kPayDelaySeconds = 1.51f;
  static constexpr float kFreeSpinRenewDelay = 5.0f;
  /// The stored draw of a spin not yet paid.
  static constexpr const char* kPendingPrizeKey = "LUCKY_WHEEL_PENDING_REWARD";

  static GoldNotification OnUpdateGold;
  static GemNotification OnUpdateGem;
  static Notification<NameCue> OnUpdatePiece;
  static Notification<> OnCheckCueCanBuy;

  rt::GameObject* _tableSpin = nullptr;
  rt::GameObject* _arrowSpin = nullptr;
  rt::GameObject* _lineTrigger = nullptr;
  rt::Button* _spinButton = nullptr;
  rt::GameObject* _tapToSpin = nullptr;
  rt::GameObject* _freeSpinTimeGroup = nullptr;
  rt::Text* _freeSpinCountDownText = nullptr;
  rt::Image* _lightImage = nullptr;
  rt::GameObject* _freeSpinObject = nullptr;
  rt::GameObject* _watchAdsObject = nullptr;
  /// The gem face: a text with the gem icon as its child.
  rt::GameObject* _spendGemObject = nullptr;
  /// How many video spins are left today, on the video face.
  rt::Text* _videoSpinsText = nullptr;
  rt::Text* _goldHave = nullptr;
  rt::Text* _gemHave = nullptr;
  rt::Text* _textEffect = nullptr;
  rt::GameObject* _redDotImage = nullptr;
  NoticeDailyRewardPopup* _NoticeDailyRewardPopup = nullptr;
  NoticePopupBase* _NoticePopup = nullptr;
  BILightBulb* _BILightBulb = nullptr;

  float _recuder = 0;
  float _multiplier = -1;
  bool _round = false;
  bool isStop = false;
  bool easeInBack = false;
  SpinButtonState _SpinButtonState = SpinButtonState::FREE;
  /// The segment last seen under the pointer.
  std::string TagReward;

  const char* typeName() const override { return "BISpin"; }

  void SpinButton();
  void WatchAds();
  bool SpendGem(std::uint64_t gemSpend);
  void DoTableSpin();
  void _ViewAdsComplete(bool value);
  void _CheckSpin(bool value);
  void _ActiveButtonSpin(bool value);
  /// The drawn stopping angle (degrees) of a new spin.
  float GetQuaternionEulerAngle();
  void _TakeReward(NameRewardLuckyWheel name);
  /// The button's face as the day stands now (the lobby opens).
  void Refresh() { chooseFace(false); }
  void UpdateGoldLuckyWheel(std::uint64_t gold);
  void UpdateGemLuckyWheel(std::uint64_t gem);

  bool spinning() const { return spinning_; }
  /// The wheel's turn now, degrees.
  float angle() const { return angle_; }
  /// The reward the running (or last) spin drew.
  std::optional<NameRewardLuckyWheel> drawn() const { return drawn_; }

 protected:
  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  rt::Routine roll(float rest);
  rt::Routine countdown();
  void setAngle(float degrees);
  void chooseFace(bool firstTime);
  void payPendingPrize();
  // a new draw, stored (unsaved) until paid; the spin then starts
  void stageDraw();
  void dropDraw();
  void startSpin();
  float drawnAngle_ = 0;

  float angle_ = 0;
  bool spinning_ = false;
  bool countdownRunning_ = false;
  std::optional<NameRewardLuckyWheel> drawn_;
  rt::Tween settle_;
  Subscription<bool> videoSub_;
};

/// The pointer's probe: tells the wheel which segment lies under the pointer.
class BIArrowCheck : public rt::Behaviour {
 public:
  BISpin* _BISpin = nullptr;
  const char* typeName() const override { return "BIArrowCheck"; }

 protected:
  void onTriggerStay2D(rt::Collider2D& other) override;
};
