#include "economy/bi_spin.h"

#include <cmath>

#include "core/io_manager.h"
#include "economy/ads_controller.h"
#include "economy/data_manager.h"
#include "economy/gold_format.h"
#include "economy/reward_popups.h"
#include "match/static_strings.h"
#include "runtime/game_object.h"
#include "runtime/log.h"
#include "runtime/physics/physics2d.h"
#include "runtime/random.h"
#include "runtime/render/image.h"
#include "runtime/render/text.h"
#include "runtime/ui/button.h"
#include "ui/audio_controller.h"
#include "ui/scene_parts.h"

GoldNotification BISpin::OnUpdateGold;
GemNotification BISpin::OnUpdateGem;
Notification<NameCue> BISpin::OnUpdatePiece;
Notification<> BISpin::OnCheckCueCanBuy;

namespace {

constexpr rt::Color kGrey{0.55f, 0.55f, 0.6f, 1};

AdsController* ads() { return AdsController::Instance(); }
bool videoReady() {
  AdsController* a = ads();
  return a && a->IsRewardBasedVideoReady();
}

}  // namespace

// ---------------------------------------------------------------- lamps

void BILightBulb::awake() {
  for (std::size_t i = 0; i < _lightBulbs.size(); ++i) show(i, static_cast<int>((i + 1) % 2));
}

void BILightBulb::show(std::size_t lamp, int picture) {
  if (lamp >= _lightBulbs.size() || !_lightBulbs[lamp]) return;
  if (static_cast<std::size_t>(picture) < _lightBulbSprites.size()) _lightBulbs[lamp]->sprite = _lightBulbSprites[static_cast<std::size_t>(picture)];
}

void BILightBulb::EnableBulb(bool value) {
  stopCoroutine(routine_);
  _effectRunning = value;
  if (value) {
    routine_ = startCoroutine(blink());
  } else {
    for (std::size_t i = 0; i < _lightBulbs.size(); ++i) show(i, 0);
  }
}

rt::Routine BILightBulb::blink() {
  co_await rt::WaitForSeconds{kFirstDelay};
  while (true) {
    int p = 0;
    for (int swap = 0; swap < kSwapsPerRound; ++swap) {
      for (std::size_t i = 0; i < _lightBulbs.size(); ++i) show(i, i % 2 == 0 ? p : (p + 1) % 2);
      p = (p + 1) % 2;
      co_await rt::WaitForSeconds{kSwapSeconds};
    }
  }
}

// ---------------------------------------------------------------- the pointer

void BIArrowCheck::onTriggerStay2D(rt::Collider2D& other) {
  if (!_BISpin) return;
  const std::string& tag = other.gameObject().tag().name();
  if (_BISpin->TagReward != tag) _BISpin->TagReward = tag;
}

// ---------------------------------------------------------------- the wheel

void BISpin::awake() { setAngle(rt::Random::range(0.0f, 360.0f)); }

void BISpin::start() {
  DataManager& profile = DataManager::Instance();
  UpdateGoldLuckyWheel(profile.GoldHave());
  UpdateGemLuckyWheel(profile.GemHave());
  chooseFace(true);
  _CheckSpin(true);
  payPendingPrize();
}

void BISpin::onEnable() {
  videoSub_.Join(AdsController::EventTakeSpinLuckyWheel, [this](bool v) { _ViewAdsComplete(v); });
}

void BISpin::onDisable() { videoSub_.Leave(); }

void BISpin::setAngle(float degrees) {
  angle_ = degrees;
  if (_tableSpin) _tableSpin->transform().setLocalRotation(rt::Quat::euler(0, 0, degrees));
}

void BISpin::chooseFace(bool firstTime) {
  DataManager& profile = DataManager::Instance();
  std::int32_t watched = profile.WatchAdsCountLuckyWheel();
  _SpinButtonState = LuckyWheelRules::ButtonState(profile.FreeSpinLuckyWheelDaily(), videoReady(), watched);
  setActive(_freeSpinObject, _SpinButtonState == SpinButtonState::FREE);
  setActive(_watchAdsObject, _SpinButtonState == SpinButtonState::WATCH_ADS);
  setActive(_spendGemObject, _SpinButtonState == SpinButtonState::SPEND_GEM);
  setActive(_redDotImage, _SpinButtonState != SpinButtonState::SPEND_GEM);
  if (_SpinButtonState == SpinButtonState::FREE) setActive(_freeSpinTimeGroup, false);
  setText(_videoSpinsText, std::to_string(LuckyWheelRules::kVideoSpinsPerDay - watched) + " LEFT TODAY");
  if (firstTime && _SpinButtonState != SpinButtonState::FREE && !countdownRunning_) startCoroutine(countdown());
}

void BISpin::_CheckSpin(bool value) {
  chooseFace(false);
  setActive(_tapToSpin, value);
  if (_BILightBulb) _BILightBulb->EnableBulb(true);
  if (!DataManager::Instance().FreeSpinLuckyWheelDaily() && !countdownRunning_) startCoroutine(countdown());
  if (countdownRunning_) setActive(_freeSpinTimeGroup, true);
}

void BISpin::_ActiveButtonSpin(bool value) {
  rt::Color c = value ? rt::Color::white() : kGrey;
  if (_spinButton) {
    _spinButton->setInteractable(value);
    if (auto* image = _spinButton->gameObject().getComponent<rt::Image>()) image->setColor(c);
  }
  if (_lightImage) _lightImage->setColor(value ? rt::Color::white() : rt::Color{1, 1, 1, 0});
  for (rt::GameObject* face : {_freeSpinObject, _watchAdsObject, _spendGemObject}) {
    if (!face) continue;
    if (auto* text = face->getComponent<rt::Text>()) text->setColor(c);
    for (rt::Transform* child : face->transform().children()) {
      if (auto* image = child->gameObject().getComponent<rt::Image>()) image->setColor(c);
      if (auto* text = child->gameObject().getComponent<rt::Text>()) text->setColor(c);
    }
  }
}

void BISpin::SpinButton() {
  if (spinning_) return;
  DataManager& profile = DataManager::Instance();
  switch (_SpinButtonState) {
    case SpinButtonState::SPEND_GEM:
      // the draw and the gems leave in one save: a spin paid for is never lost
      stageDraw();
      if (SpendGem(LuckyWheelRules::kGemSpinPrice)) startSpin();
      else dropDraw();
      break;
    case SpinButtonState::WATCH_ADS: WatchAds(); break;
    case SpinButtonState::FREE:
      if (!profile.FreeSpinLuckyWheelDaily()) {
        // the day's free spin went since the face was chosen
        chooseFace(false);
        return;
      }
      stageDraw();
      profile.FreeSpinLuckyWheelDaily(false);
      startSpin();
      break;
  }
}

void BISpin::WatchAds() {
  if (videoReady()) {
    AudioController::Play(0);
    ads()->ShowRewardBasedVideoTakeSpin();
  } else if (_NoticePopup) {
    _NoticePopup->Tell(StaticStrings::noAdsAvailableSorry);
  }
}

void BISpin::_ViewAdsComplete(bool value) {
  if (!value) {
    if (_NoticePopup) _NoticePopup->Tell(StaticStrings::videoNotComplete);
    return;
  }
  DataManager& profile = DataManager::Instance();
  // the day's video spins are checked again here: a stale face cannot give a third
  if (profile.WatchAdsCountLuckyWheel() >= LuckyWheelRules::kVideoSpinsPerDay) {
    rt::log::info("lucky wheel: the day's video spins are used; no spin");
    chooseFace(false);
    return;
  }
  if (spinning_) return;
  stageDraw();
  profile.WatchAdsCountLuckyWheel(profile.WatchAdsCountLuckyWheel() + 1);
  startSpin();
}

bool BISpin::SpendGem(std::uint64_t gemSpend) {
  DataManager& profile = DataManager::Instance();
  std::uint64_t gems = profile.GemHave();
  if (gems < gemSpend) {
    if (_NoticePopup) _NoticePopup->Tell(StaticStrings::noEnoughGem);
    return false;
  }
  AudioController::Play(0);
  if (_gemHave && _textEffect)
    GoldController::Instance().EffectGoldRunningUp(_gemHave->gameObject(), *_textEffect, NameCurrency::GEM,
                                                   -static_cast<std::int32_t>(gemSpend), GoldController::TimeUpdate);
  profile.GemHave(gems - gemSpend);
  OnUpdateGem.Raise(profile.GemHave());
  return true;
}

float BISpin::GetQuaternionEulerAngle() {
  float r = rt::Random::value();
  float u = rt::Random::value();
  return LuckyWheelRules::StopAngle(r, u);
}

void BISpin::stageDraw() {
  drawnAngle_ = GetQuaternionEulerAngle();
  drawn_ = LuckyWheelRules::Segments()[static_cast<std::size_t>(*LuckyWheelRules::SegmentOfStopAngle(drawnAngle_))].reward;
  // kept until paid (saved with what the spin costs): a spin cut short is
  // paid at the wheel's next start
  IOManager::Instance().Set(kPendingPrizeKey, static_cast<std::int32_t>(*drawn_), false);
}

void BISpin::dropDraw() {
  IOManager::Instance().Delete(kPendingPrizeKey);
  drawn_.reset();
}

void BISpin::startSpin() {
  IOManager::Instance().SaveAll();
  _ActiveButtonSpin(false);
  if (_BILightBulb) _BILightBulb->EnableBulb(false);
  spinning_ = true;
  startCoroutine(roll(drawnAngle_ + LuckyWheelRules::RestTurn()));
}

void BISpin::DoTableSpin() {
  if (spinning_) return;
  stageDraw();
  startSpin();
}

rt::Routine BISpin::roll(float rest) {
  setActive(_tapToSpin, false);
  if (_lineTrigger && _arrowSpin) _lineTrigger->transform().setPosition(_arrowSpin->transform().position());
  WheelSpinMotion motion(angle_, rest);
  while (true) {
    WheelSpinMotion::Frame f = motion.Next();
    _multiplier = f.turn;
    _round = f.jumpTo.has_value() || _round;
    if (f.stopped) break;
    if (f.jumpTo) setAngle(*f.jumpTo);
    if (f.turn != 0) setAngle(angle_ + f.turn);
    if (f.settle) {
      easeInBack = true;
      float from = angle_;
      settle_ = rt::Tween::value(from, f.settleTo, WheelSpinMotion::kSettleSeconds,
                                 [this](double a) { setAngle(static_cast<float>(a)); })
                    .setEase(rt::Ease::InBack)
                    .link(*this);
    }
    co_await rt::NextFrame{};
  }
  isStop = true;
  co_await rt::WaitForSeconds{kPayDelaySeconds};
  if (settle_.isActive()) settle_.complete();
  _CheckSpin(true);
  _ActiveButtonSpin(true);
  NameRewardLuckyWheel reward = *drawn_;
  auto seen = LuckyWheelRules::RewardOfTag(TagReward);
  if (seen != reward)
    rt::log::warn("lucky wheel: the pointer rests on \"{}\" but the spin drew {}; paying the draw", TagReward,
                  LuckyWheelRules::Segments()[static_cast<std::size_t>(reward)].tag);
  spinning_ = false;
  _TakeReward(reward);
  _round = false;
  _multiplier = -1;
  isStop = false;
  easeInBack = false;
}

void BISpin::payPendingPrize() {
  IOManager& io = IOManager::Instance();
  if (!io.HasKey(kPendingPrizeKey)) return;
  std::int32_t reward = io.GetInt(kPendingPrizeKey, -1);
  if (reward < 0 || reward >= LuckyWheelRules::kSegmentCount) {
    io.Delete(kPendingPrizeKey);
    return;
  }
  rt::log::info("lucky wheel: paying the spin that was cut short ({})",
                LuckyWheelRules::Segments()[static_cast<std::size_t>(reward)].tag);
  _TakeReward(static_cast<NameRewardLuckyWheel>(reward));
}

void BISpin::_TakeReward(NameRewardLuckyWheel name) {
  // the draw is forgotten in the same save that pays it
  IOManager::Instance().Delete(kPendingPrizeKey);
  Prize prize = LuckyWheelRules::PrizeOf(name);
  PaidPrize paid = PayPrize(prize);
  DataManager& profile = DataManager::Instance();
  rt::Text* balance = prize.kind == Prize::Kind::Gold ? _goldHave : prize.kind == Prize::Kind::Gem ? _gemHave : nullptr;
  if (balance && _textEffect)
    GoldController::Instance().EffectGoldRunningUp(balance->gameObject(), *_textEffect,
                                                   prize.kind == Prize::Kind::Gold ? NameCurrency::GOLD : NameCurrency::GEM,
                                                   static_cast<std::int32_t>(prize.amount), GoldController::TimeUpdate);
  if (prize.checkCueCanBuy) OnCheckCueCanBuy.Raise();
  if (prize.kind == Prize::Kind::Chest || prize.kind == Prize::Kind::Piece) OnUpdatePiece.Raise(paid.cue);
  if (_NoticeDailyRewardPopup) {
    _NoticeDailyRewardPopup->ShowPrize(paid);
    _NoticeDailyRewardPopup->Show(true);
  }
  OnUpdateGold.Raise(profile.GoldHave());
  OnUpdateGem.Raise(profile.GemHave());
  rt::log::info("lucky wheel: paid {}", LuckyWheelRules::Segments()[static_cast<std::size_t>(name)].tag);
}

rt::Routine BISpin::countdown() {
  countdownRunning_ = true;
  setActive(_freeSpinTimeGroup, true);
  int left = 86400 - DataManager::SecondsSinceUtcMidnight();
  while (left > 0) {
    setText(_freeSpinCountDownText, CountdownToMidnight(left));
    co_await rt::WaitForSecondsRealtime{1};
    --left;
  }
  co_await rt::WaitForSecondsRealtime{kFreeSpinRenewDelay};
  DataManager& profile = DataManager::Instance();
  profile.RenewLuckyWheelDay();
  profile.FreeSpinLuckyWheelDaily(true);
  countdownRunning_ = false;
  setActive(_freeSpinTimeGroup, false);
  chooseFace(false);
}

void BISpin::UpdateGoldLuckyWheel(std::uint64_t gold) { setText(_goldHave, GoldFormatUtils::GoldFormat(gold)); }
void BISpin::UpdateGemLuckyWheel(std::uint64_t gem) { setText(_gemHave, std::to_string(gem)); }
