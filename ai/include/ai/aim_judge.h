#pragma once
// The computer's judgement of one aim direction, read from what the ordinary
// aiming cast of the cue controller found: shoot now (the break), a wrong
// direction, or a candidate whose object ball is then tested for a pot line.
// Also the rule that ends a search and the pocket a pot line names.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "runtime/math.h"

class CueController;

/// State of one search, made afresh for each.
struct AISearch {
  /// The legal count when the search began.
  int rightBallLeft = 0;
  /// Distinct legal balls the aim has met in this search.
  std::set<int> seen;

  static AISearch begin();
};

enum class AimVerdict {
  None,       // neither wrong nor a ball: no verdict
  ShootNow,   // the break: the aim meets a ball before any shot of the match
  Wrong,      // a cushion, or an object that is not a legal target
  Candidate,  // a legal ball; its orientation was recorded
};

class AimJudge {
 public:
  /// Judges the direction the cue points in now; call right after drawTargetLines.
  /// breakRule: the ordinary search, where the first shot of the match goes at
  /// the first ball met.
  static AimVerdict judge(CueController& cue, AISearch& search, bool breakRule);
  /// Casts from the candidate ball along its predicted path with the table's
  /// accuracy; the tag of the pocket it reaches, or nothing.
  static std::optional<std::string> potLine(CueController& cue);
  /// Whether a wrong direction at this step ends the search.
  static bool shouldGiveUp(const AISearch& search, int step);
  /// Where to turn when the search gives up: a recorded orientation, or a
  /// random turn about the table's normal when none was recorded.
  static rt::Vec3 giveUpTarget();
  /// Pocket index of a pocket tag ("Pot3" is 2); -1 when the number does not read.
  static int pocketIndexOfTag(std::string_view tag);

  /// The cue's orientation as Euler angles, and setting it.
  static rt::Vec3 cueAngles(const CueController& cue);
  static void setCueAngles(CueController& cue, rt::Vec3 angles);

  static constexpr int kSweepSteps = 1440;
  static constexpr int kGiveUpStep = 1400;
  static constexpr float kStepDegrees = 0.25f;
};
