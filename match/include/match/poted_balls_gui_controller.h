#pragma once
// The HUD of remaining balls: a row per group (the local player's on the
// left), icons that leave as balls drop, and the eight's icon once a row is
// empty; the panels name each row's group in words.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "runtime/routine.h"

namespace rt {
class Text;
}

class PotedBallsGUIController : public rt::Behaviour {
 public:
  rt::TemplateRef iconTemplate;
  /// 14 icon pictures: entries 0-6 balls 1-7, entries 7-13 balls 9-15.
  std::vector<rt::AssetRef> sprite;
  rt::AssetRef _blackBallSprite;
  /// Icon per ball index (k - 1); slot 7 (the eight) stays empty.
  std::array<rt::GameObject*, 15> balls{};
  std::vector<int> removedBallsSolid, removedBallsStriped;
  bool ownSolid = true;
  int potedBallNumber = 0;
  bool potedBallsVisible = false;
  rt::GameObject* ballsTypeMessage = nullptr;
  /// The group named in words in each player panel (left: player 1 offline,
  /// this device's player online), so the rows are told apart without colour.
  std::array<rt::Text*, 2> _groupLabels{};
  std::array<rt::GameObject*, 2> _blackBallSpot{};
  std::vector<rt::GameObject*> _listLeftSpot, _listRightSpot;
  rt::GameObject* parent = nullptr;
  /// The computer opponent listens here for balls leaving the table.
  std::function<void(int)> onBallLeftTable;

  /// The groups are taken (solid: this device's player, online, has the
  /// solids): the rows fill, the panels name each side's group and the
  /// bubble announces who has which.
  void showPotedBalls(bool solid);
  /// "SOLIDS 1-7" or "STRIPES 9-15".
  static std::string groupName(bool solids);
  static std::string groupAnnouncement(bool solid);
  rt::Routine announce(std::string message);
  void addBall();
  void _AddBallOffline() { addBall(); }
  void moveOtherBalls();
  void hidePotedBall(int i);
  void ShowBlackBallSpot(int potedBallIndex);
  void ShowOffBlackBallSpot();
  void setOwnSolid(bool solid) { ownSolid = solid; }
  /// An icon's hide animation ended.
  void moveOthersAfterPot(rt::GameObject& icon);

 protected:
  void awake() override;

 private:
  rt::GameObject* makeIcon(const rt::AssetRef& picture, const std::string& name);
  rt::GameObject* _InitBlackBallSpot(int row);
};

/// On each ball icon: its hide animation calls back here.
class BallUIController : public rt::Behaviour {
 public:
  PotedBallsGUIController* cont = nullptr;
  void moveOthersAfterPot();
};

/// The banner that announces the groups; shows its other picture when the
/// local player took the solids.
class ChangeBallsMessageText : public rt::Behaviour {
 public:
  rt::AssetRef other;
  void changeSprite();
};
