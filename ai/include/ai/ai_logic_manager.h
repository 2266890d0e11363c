#pragma once
// What the computer opponent knows: the balls it may legally aim at, and the
// cue orientations of the current search at which the aim met one of them.
// One for the process, created on first use.

#include <string_view>
#include <vector>

#include "runtime/math.h"

class AILogicManager {
 public:
  static AILogicManager& Instance();

  /// The computer's legal target balls, as ball indexes (0-14 when created).
  std::vector<int>& BallInTable() { return _ballInTable; }
  const std::vector<int>& BallInTable() const { return _ballInTable; }
  /// Cue orientations (Euler angles, degrees) of this search that met a legal ball.
  std::vector<rt::Vec3>& ListEulerAngleOfCue() { return _listEulerAngleOfCue; }

  /// Every ball index still on the table, in increasing order.
  void RefillBallInTable();
  /// Keeps the shooter's group (with groups assigned), or every ball but the
  /// eight on an open table; only the eight once the group is gone.
  void RemoveBallOwn(bool playerHaveType, bool ownSolid);
  /// Whether the ball of this tag is a legal target.
  bool IsRightType(std::string_view tag) const;
  int GetRightBallLeft() const { return static_cast<int>(_ballInTable.size()); }
  /// A ball was potted. The legal list is kept by the potted-balls bar instead,
  /// so this changes nothing.
  void RemoveBall(int indexBall);

 private:
  AILogicManager();
  std::vector<int> _ballInTable;
  std::vector<rt::Vec3> _listEulerAngleOfCue;
};
