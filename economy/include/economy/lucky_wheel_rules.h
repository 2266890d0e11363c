#pragma once
// The lucky wheel's rules: its twelve segments (tag, reward, chance, the
// stopping angles that bring the segment under the pointer), the draw of a
// stopping angle, what each reward pays, the spin button's face, and the
// spin's motion, frame by frame.
//
// The wheel turns clockwise (negative degrees about z). A spin speeds up by
// 0.16 degrees a frame from 1 to about 14 degrees a frame, jumps unseen to
// a chosen angle, slows by 0.08 a frame to a stop and settles 6 degrees back
// with an in-back ease. The jump is chosen so that the wheel comes to rest at
// the drawn angle plus RestTurn(): exactly where the drawn segment lies under
// the pointer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "economy/prize.h"

enum class SpinButtonState : std::int32_t { FREE = 0, WATCH_ADS = 1, SPEND_GEM = 2 };

enum class NameRewardLuckyWheel : std::int32_t {
  _500000Gold = 0,
  _1Gem = 1,
  RareChest = 2,
  _250Gold = 3,
  _5000Gold = 4,
  _10Gem = 5,
  LegendaryChest = 6,
  _8000Gold = 7,
  EpicChest = 8,
  _100Gem = 9,
  _500Gold = 10,
  SCue = 11,
};

struct WheelSegment {
  const char* tag;
  NameRewardLuckyWheel reward;
  /// The draw r chooses the first segment whose bound r is below (cumulative).
  float bound;
  /// Drawn stopping angles (degrees) for this segment.
  float angleMin, angleMax;
};

class LuckyWheelRules {
 public:
  static constexpr std::uint64_t kGemSpinPrice = 10;
  static constexpr std::int32_t kVideoSpinsPerDay = 2;
  static constexpr int kSegmentCount = 12;
  /// The ring's angle that a stop from the drawn angle z rests at: z + RestTurn() (mod 360).
  static float RestTurn();

  static const std::array<WheelSegment, kSegmentCount>& Segments();
  /// The segment the draw r in [0, 1] chooses; nothing for r = 1 exactly.
  static std::optional<int> ChoiceIndex(float r);
  /// The stopping angle for the draws: z uniform in the chosen segment's
  /// range (the draw u in [0, 1] places it); 0 when r = 1 exactly.
  static float StopAngle(float r, float u);
  /// The segment whose drawn angles hold z (z = 0 is the 100-gem segment's).
  static std::optional<int> SegmentOfStopAngle(float z);
  /// The reward of a segment tag ("Fragment1" ... "Fragment12").
  static std::optional<NameRewardLuckyWheel> RewardOfTag(std::string_view tag);
  /// What a reward pays.
  static Prize PrizeOf(NameRewardLuckyWheel reward);

  /// The spin button's face: free while the day's free spin is left, a video
  /// while one is ready and fewer than two were watched today, else gems.
  static SpinButtonState ButtonState(bool freeSpin, bool videoReady, std::int32_t videosWatched);
};

/// Hours, minutes and seconds joined by ':', each with a leading 0 when 9 or less.
std::string TimeFormat(int hours, int minutes, int seconds);
/// The countdown to the next UTC midnight from `secondsSinceMidnight`, as TimeFormat shows it.
std::string CountdownToMidnight(int secondsLeft);

/// The spin, one frame at a time. Speeds are degrees a frame.
class WheelSpinMotion {
 public:
  static constexpr float kStartSpeed = -1.0f;
  static constexpr float kAcceleration = -0.16f;
  static constexpr float kTopSpeed = -14.0f;
  static constexpr float kDeceleration = 0.08f;
  static constexpr float kSettleDegrees = 6.0f;
  static constexpr float kSettleSeconds = 1.5f;

  /// What to do this frame.
  struct Frame {
    /// Turn the wheel by this many degrees (0 when stopped).
    float turn = 0;
    /// Set the wheel to this angle first (the unseen jump), when present.
    std::optional<float> jumpTo;
    /// Start the settle turn now: to `settleTo` (about 6 degrees on) over
    /// 1.5 s with an in-back ease; the wheel rests there.
    bool settle = false;
    float settleTo = 0;
    /// The wheel has stopped; nothing more to do.
    bool stopped = false;
  };

  /// A spin from the wheel's angle now that ends at rest at `restAngle`
  /// (degrees; any turn of it).
  WheelSpinMotion(float currentAngle, float restAngle);
  Frame Next();
  bool Stopped() const { return stopped_; }
  /// Degrees the slowing turns from the jump to where the settle starts.
  static float SlowingTurn();

 private:
  float angle_;
  float rest_;
  float speed_ = kStartSpeed;
  bool slowing_ = false;
  bool settled_ = false;
  bool stopped_ = false;
};
