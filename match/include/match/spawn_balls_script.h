#pragma once
// Racks the fifteen balls at scene start, watches for the end of a shot
// (every ball at rest), builds the ball snapshots and, after a shot, shows
// the result of the fault and turn checks.

#include <array>
#include <vector>

#include "match/ball_snapshot.h"
#include "runtime/asset_ref.h"
#include "runtime/behaviour.h"
#include "runtime/math.h"

namespace rt {
class Rigidbody;
class Animator;
class WorldRenderer;
}  // namespace rt
class LockZPosition;
class SpinController;
class CueController;

class SpawnBallsScript : public rt::Behaviour {
 public:
  rt::TemplateRef ballPrefab;
  rt::GameObject* transformSpawnBase = nullptr;
  rt::GameObject* whiteBallPrefab = nullptr;
  /// Fifteen ball surface pictures; entry k-1 is ball k's.
  std::vector<rt::AssetRef> texturesArray;
  /// How far (units, each way along x and y) a racked ball may lie from its
  /// ideal place. No real rack is perfect: a perfectly symmetric rack struck
  /// square on is solved as one lump and the break leaves most balls in a
  /// clump; a hair's breadth of disorder lets it spread as a real one does.
  /// Neighbours in a row are spaced by twice this more, so none overlap.
  float rackJitter = 0.001f;

  std::array<rt::GameObject*, 16> balls{};
  std::array<rt::WorldRenderer*, 16> renderers{};
  std::array<rt::Rigidbody*, 16> rigidbodies{};
  std::array<LockZPosition*, 16> enabledScripts{};
  rt::Animator* animator = nullptr;
  SpinController* spinControl = nullptr;
  CueController* cueControllerScript = nullptr;
  int updateCount = 0;
  int updatesCount = 0;
  int a = 1;
  std::vector<rt::Vec3> dd;
  bool ballsInMovement = false;
  /// Positions of balls 1..15 as racked (room owner).
  std::array<rt::Vec3, 15> rackPositions{};

  /// The rack's slot order: (row, column), row 0 the apex.
  static const std::array<std::pair<int, int>, 15>& slotOrder();
  /// Which slot index of the remaining `count` ball k takes (draws from the random source).
  static int chooseSlot(int k, int count);

  /// The balls now, as the in-match messages carry them.
  BallSnapshot ballSnapshot() const;
  /// 3 x 16 entries: position, velocity, angular velocity of each ball.
  std::vector<rt::Vec3> snapshot() const;
  /// Every active ball is at rest (velocity and spin equal to zero).
  bool allBallsAtRest() const;

  void showLines();
  void sendData();

 protected:
  void start() override;
  void onDestroy() override;
  void update() override;
  void fixedUpdate() override;

 private:
  void rack();
  void shotOver();
};
