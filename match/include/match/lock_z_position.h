#pragma once
// One per ball, the cue ball too: rest detection, the ball's contact and
// pocket rules, and what happens to a potted ball (the drop, the hiding, the
// roll onto the return rail).

#include <array>
#include <string>

#include "runtime/behaviour.h"
#include "runtime/math.h"
#include "runtime/physics/physics_material.h"

namespace rt {
class Rigidbody;
class SphereCollider;
class AudioSource;
class WorldRenderer;
}  // namespace rt
class PotedBallsGUIController;
class FakeShadowController;

class LockZPosition : public rt::Behaviour {
 public:
  static constexpr int kClick = 0, kPocket = 1, kCushion = 2, kRail = 3;
  /// A potted ball drops away from the table at this speed (units per second, along +z).
  static constexpr float kDropSpeed = 5;
  /// Seconds after it drops that a potted object ball stops being solid and is hidden.
  static constexpr float kHideSeconds = 0.4f;
  /// Seconds after it drops that a potted cue ball leaves the table.
  static constexpr float kCueBallGoneSeconds = 0.2f;

  /// Rest as the game judges it, once a frame: squared speed and spin under the thresholds.
  static bool slow(rt::Vec3 velocity, rt::Vec3 angularVelocity, float minVelocity, float minAngularVelocity) {
    return velocity.sqrMagnitude() < minVelocity && angularVelocity.magnitude() < minAngularVelocity;
  }

  rt::Rigidbody* rigid = nullptr;
  bool ballActive = true;
  bool poted = false;
  float minVelocity = 0.005f;
  float minAngularVelocity = 0.25f;
  /// Put on the ball's collider once it is potted.
  rt::PhysicsMaterial material;
  /// [0] ball-on-ball click, [1] pocket drop, [2] cushion hit, [3] rolling on the return rail.
  std::array<rt::AudioSource*, 4> audioSources{};
  PotedBallsGUIController* potedBallsGUI = nullptr;
  bool ballMoved = false;
  bool audioDisabled = false;
  bool ballInactivePlayedAudio = false;
  bool ballInMovement = false;
  bool firstBallPot = false;
  int ballNumber = 0;
  /// Pull along the return rail, towards its foot (units per second squared).
  float railPull = 12.0f;
  /// The ball lies in the return rail.
  bool onRail() const { return onRail_; }

  // ---- potted balls ----
  void DisableBall(const std::string& tag);
  void DisableWhiteBall();
  void deactiveWhite();
  void disableMeshRenderer();
  void showMessage();
  void movePosition();
  void setBallMoved();
  rt::Routine showMessageWithDelay(float delay);
  void EnableBall() {}
  /// The shooter's table potted this ball (its snapshot says so): it goes
  /// down here the same way, counted as the watching device counts pots.
  void potFromShooter();
  /// Puts the ball back in play as racked: not potted, visible, solid, its
  /// height frozen, nothing pending (tools that set up positions use it).
  void resetForPlay();

  /// Shows or hides the ball's picture (its ball renderer).
  void setMeshVisible(bool visible);
  /// Draws the ball beneath the table picture (on the return rail) or where balls in play are drawn.
  void drawUnderTable(bool under);
  /// The ball's number from its tag ("Ball9" is 9); 0 for the cue ball.
  static int numberOfTag(const std::string& tag);
  /// L1 speed |vx| + |vy| + |vz| of a body.
  static float l1Speed(const rt::Rigidbody* body);

  /// The contact rules for one contact report, as the physics delivers it
  /// (checks and tools feed reports here too).
  void contactWith(const rt::Collision& collision) { handleContact(collision); }
  /// The pocket rules for the ball entering a trigger.
  void enterPocket(rt::Collider& pocket) { handlePocket(pocket); }

 protected:
  void awake() override;
  void update() override;
  void fixedUpdate() override;
  void onCollisionEnter(const rt::Collision& collision) override;
  void onTriggerEnter(rt::Collider& other) override;

 private:
  void playSound(int slot, float volume);
  void stopSound(int slot);
  bool soundPlaying(int slot) const;
  void handleContact(const rt::Collision& collision);
  void handlePocket(rt::Collider& pocket);
  void potEight();
  /// Where the ball comes up on the rail: the rail's head, or on top of the
  /// row of balls once the row reaches the head.
  rt::Vec3 railArrival() const;
  void potObjectBall();
  void countPot(int n);
  bool onRail_ = false;
  // how long the ball has been at rest in the rail; after kRailSettleSeconds it
  // settles there (kinematic, out of the simulation) until the next rack
  float railRestSeconds_ = 0;
  bool railSettled_ = false;
  static constexpr float kRailSettleSeconds = 0.25f;
  static constexpr float kRailRestSpeed = 0.15f;  // units per second
  static constexpr float kRailSpacing = 0.002f;   // left between a ball arriving on a full rail and the row
  static constexpr const char* kRailLayer = "Background";  // beneath the table, over the trough (order 0)
  static constexpr int kRailOrder = 10;
  bool drawnUnderTable_ = false;
  std::string playLayer_ = "Balls";
  int playOrder_ = 0;
  rt::PhysicsMaterial playMaterial_;
};
