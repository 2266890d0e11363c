#pragma once
// What the Pro level knows of the turn it plays: which balls it may hit
// first, whether it is on the eight, the break, ball in hand, the called
// eight; and its reading of a simulated shot under the match's rules (foul,
// a kept turn, the match won or lost). The match judges the real shot with
// its own code; this reading only lets the planner tell a good shot from a
// bad one before it plays.

#include <vector>

#include "match/shot_simulation.h"

struct ProTurn {
  /// Balls the shooter may hit first: its group, the eight once the group is
  /// gone, every ball but the eight on an open table.
  std::vector<int> targets;
  /// The opponent's, on its next turn (for judging what a miss leaves it).
  std::vector<int> opponentTargets;
  bool openTable = true;
  /// With groups taken: the shooter's are the solids (1-7), else the stripes (9-15).
  bool shooterSolids = true;
  /// The shooter's group is gone: the eight is its ball, and wins.
  bool onTheEight = false;
  /// The opening break (the eight potted now comes back on its spot).
  bool breakShot = false;
  /// The shooter may put the cue ball where it likes first.
  bool ballInHand = false;
  /// Ball in hand before the break: the head area only.
  bool headAreaOnly = false;
  /// The eight must go in the pocket the shooter calls.
  bool callsTheEight = false;
  /// The force of the shooter's cue (the impulse at full power).
  int cuePower = 0;

  bool isTarget(int ball) const;
  /// The balls of the shooter's group (the targets without the eight).
  bool isOwnGroup(int ball) const;
};

/// The rules' reading of one simulated shot.
struct ShotVerdict {
  bool foul = false;
  bool won = false;
  bool lost = false;
  /// A legal pot and no foul: the shooter plays again.
  bool keepsTurn = false;
  bool scratch = false;
  /// The first ball the cue ball met (-1: none).
  int firstHit = -1;
  /// Object balls potted, in order.
  std::vector<int> potted;
  /// The targets of the shooter's next shot when it keeps the turn (the
  /// group taken on an open table, the eight once the group is gone).
  std::vector<int> nextTargets;
  /// The opponent's targets on its next turn.
  std::vector<int> nextOpponentTargets;
};

/// Reads a simulated shot with the match's rules. calledPocket: the pocket
/// the eight was called in (0 when none).
ShotVerdict judgeShot(const ProTurn& turn, const TableState& before, const ShotOutcome& outcome, int calledPocket);

/// The table after a shot: the balls still on the cloth where they stopped.
TableState tableAfter(const TableState& before, const ShotOutcome& outcome);
