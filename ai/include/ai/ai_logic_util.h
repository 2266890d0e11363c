#pragma once
// The tag tables that tell balls, pockets and cushions apart for the
// computer opponent, and the small helpers on its lists of ball indexes
// (ball k has index k - 1: solids 0-6, the eight 7, stripes 8-14).

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "match/enums.h"

namespace rt {
class Collider;
class GameObject;
}  // namespace rt

class AILogicUtil {
 public:
  /// "Ball1" ... "Ball15".
  static const std::unordered_set<std::string>& _dictIsBall();
  /// "Ball1" -> 0 ... "Ball15" -> 14.
  static const std::unordered_map<std::string, int>& _dictBallToIndex();
  /// "Pot1" ... "Pot6".
  static const std::unordered_set<std::string>& _dictIsPot();
  /// "bumper".
  static const std::unordered_set<std::string>& _dictIsBumper();

  static bool IsBall(const rt::Collider& collider);
  static bool IsBall(const rt::GameObject& gameObject);
  static bool IsPot(const rt::Collider& collider);
  static bool IsPot(const rt::GameObject& gameObject);
  static bool IsBumper(std::string_view tag);
  /// The ball index of a ball tag; 0 for any other tag.
  static int GetIndexBallByTag(std::string_view tag);

  /// Removes every entry other than the eight whose group differs from ballType
  /// (ballType names the group that stays).
  static void RemoveBallType(std::vector<int>& listball, BallType ballType);
  /// Removes the first entry equal to 7, if any.
  static void RemoveBallEight(std::vector<int>& listBall);
  /// Removes the first entry equal to ballRemove, if any.
  static void RemoveBallInList(std::vector<int>& listBall, int ballRemove);

  static bool IsBallEight(int index) { return index == 7; }
  static BallType GetBallType(int index) { return index > 7 ? BallType::Stripe : BallType::Solid; }
};
