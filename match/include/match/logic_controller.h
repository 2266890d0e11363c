#pragma once
// Small rule questions about the balls on the table.

#include <array>
#include <vector>

namespace rt {
class GameObject;
}

class LogicController {
 public:
  static LogicController& Instance();

  /// Whether the shooter (solids when ownSolid) may play the eight: the
  /// groups are assigned and every ball of the group is out of play.
  static bool CanShotBlackBall(bool ownSolid, const std::array<rt::GameObject*, 16>& listBall);
  /// Any solid (index 0-6) / any stripe (index 8 on) left in a 15-entry ball list.
  static bool IsHaveSolidBall(const std::array<rt::GameObject*, 15>& list);
  static bool IsHaveStripedBall(const std::array<rt::GameObject*, 15>& list);
  /// The ball is on the table and in play.
  static bool inPlay(const rt::GameObject* ball);
};
