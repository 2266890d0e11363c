#include "economy/lucky_wheel_rules.h"

#include <cmath>

#include "fmt/format.h"

namespace {

using R = NameRewardLuckyWheel;

// Drawn ranges are 26 degrees wide, centred 30 degrees apart from 92.
constexpr std::array<WheelSegment, LuckyWheelRules::kSegmentCount> kSegments{{
    {"Fragment1", R::_500000Gold, 0.01f, 79, 105},
    {"Fragment2", R::_1Gem, 0.16f, 109, 135},
    {"Fragment3", R::RareChest, 0.28f, 139, 165},
    {"Fragment4", R::_250Gold, 0.43f, 169, 195},
    {"Fragment5", R::_5000Gold, 0.52f, 199, 225},
    {"Fragment6", R::_10Gem, 0.60f, 229, 255},
    {"Fragment7", R::LegendaryChest, 0.65f, 259, 285},
    {"Fragment8", R::_8000Gold, 0.72f, 289, 315},
    {"Fragment9", R::EpicChest, 0.80f, 319, 345},
    {"Fragment10", R::_100Gem, 0.81f, -11, 15},
    {"Fragment11", R::_500Gold, 0.99f, 19, 45},
    {"Fragment12", R::SCue, 1.0f, 49, 75},
}};

constexpr float kFirstCentre = 92.0f;
constexpr float kSegmentDegrees = 30.0f;

// Into (-180, 180].
float wrap180(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

}  // namespace

// The art puts segment k's middle at 150 - 30 k degrees on the wheel and the
// pointer at the top (90): segment k is under it when the wheel has turned
// 30 k - 60 degrees, which is its drawn range's centre (92 + 30 k) plus 208.
float LuckyWheelRules::RestTurn() { return 208.0f; }

const std::array<WheelSegment, LuckyWheelRules::kSegmentCount>& LuckyWheelRules::Segments() { return kSegments; }

std::optional<int> LuckyWheelRules::ChoiceIndex(float r) {
  for (int i = 0; i < kSegmentCount; ++i) {
    if (r < kSegments[static_cast<std::size_t>(i)].bound) return i;
  }
  return std::nullopt;
}

float LuckyWheelRules::StopAngle(float r, float u) {
  auto i = ChoiceIndex(r);
  if (!i) return 0;
  const WheelSegment& s = kSegments[static_cast<std::size_t>(*i)];
  return s.angleMin + (s.angleMax - s.angleMin) * u;
}

std::optional<int> LuckyWheelRules::SegmentOfStopAngle(float z) {
  if (!std::isfinite(z)) return std::nullopt;
  auto k = static_cast<int>(std::lround(wrap180(z - kFirstCentre) / kSegmentDegrees));
  return ((k % kSegmentCount) + kSegmentCount) % kSegmentCount;
}

std::optional<NameRewardLuckyWheel> LuckyWheelRules::RewardOfTag(std::string_view tag) {
  for (const WheelSegment& s : kSegments) {
    if (tag == s.tag) return s.reward;
  }
  return std::nullopt;
}

Prize LuckyWheelRules::PrizeOf(NameRewardLuckyWheel reward) {
  using K = Prize::Kind;
  auto gold = [](std::uint64_t amount, bool check) { return Prize{K::Gold, amount, {}, {}, check}; };
  auto gems = [](std::uint64_t amount) { return Prize{K::Gem, amount}; };
  auto chest = [](NameChest c) { return Prize{K::Chest, 1, c}; };
  switch (reward) {
    case R::_500000Gold: return gold(500000, true);
    case R::_1Gem: return gems(1);
    case R::RareChest: return chest(NameChest::RareChest);
    case R::_250Gold: return gold(250, false);
    case R::_5000Gold: return gold(5000, true);
    case R::_10Gem: return gems(10);
    case R::LegendaryChest: return chest(NameChest::LegendaryChest);
    case R::_8000Gold: return gold(8000, true);
    case R::EpicChest: return chest(NameChest::EpicChest);
    case R::_100Gem: return gems(100);
    case R::_500Gold: return gold(500, true);
    case R::SCue: return Prize{K::Piece, 1, {}, NameCue::GreenMagic};
  }
  return {};
}

SpinButtonState LuckyWheelRules::ButtonState(bool freeSpin, bool videoReady, std::int32_t videosWatched) {
  if (freeSpin) return SpinButtonState::FREE;
  if (videoReady && videosWatched < kVideoSpinsPerDay) return SpinButtonState::WATCH_ADS;
  return SpinButtonState::SPEND_GEM;
}

std::string TimeFormat(int hours, int minutes, int seconds) {
  auto part = [](int v) { return v <= 9 ? "0" + std::to_string(v) : std::to_string(v); };
  return part(hours) + ":" + part(minutes) + ":" + part(seconds);
}

std::string CountdownToMidnight(int left) { return TimeFormat(left / 3600, (left % 3600) / 60, left % 60); }

// ---------------------------------------------------------------- the motion

namespace {

// The speed of the frame that jumps: the first at or beyond the top speed.
float jumpSpeed() {
  float m = WheelSpinMotion::kStartSpeed;
  while (m > WheelSpinMotion::kTopSpeed) m += WheelSpinMotion::kAcceleration;
  return m;
}

}  // namespace

float WheelSpinMotion::SlowingTurn() {
  static const float turn = [] {
    float m = jumpSpeed() + kDeceleration;
    float sum = 0;
    while (!(kDeceleration > -m)) {
      sum += m;
      m += kDeceleration;
    }
    return sum;
  }();
  return turn;
}

WheelSpinMotion::WheelSpinMotion(float currentAngle, float restAngle) : angle_(currentAngle), rest_(restAngle) {}

WheelSpinMotion::Frame WheelSpinMotion::Next() {
  Frame f;
  if (stopped_) {
    f.stopped = true;
    return f;
  }
  float m = speed_;
  if (slowing_ && kDeceleration > -m && !settled_) {
    // to the rest angle, which lies about 6 degrees on from here
    settled_ = true;
    f.settle = true;
    f.settleTo = angle_ + wrap180(rest_ - angle_);
  }
  if (m >= 0) {
    stopped_ = true;
    f.stopped = true;
    return f;
  }
  if (!slowing_ && m > kTopSpeed) {
    f.turn = m;
    angle_ += m;
    speed_ = m + kAcceleration;
    return f;
  }
  if (!slowing_) {
    // unseen at this speed: the jump that makes the slowing end at the rest angle
    float target = rest_ - kSettleDegrees - SlowingTurn();
    float jump = angle_ + m + wrap180(target - (angle_ + m));
    f.jumpTo = jump;
    angle_ = jump;
    slowing_ = true;
    speed_ = m + kDeceleration;
    return f;
  }
  if (!f.settle) {
    f.turn = m;
    angle_ += m;
  }
  speed_ = m + kDeceleration;
  return f;
}
