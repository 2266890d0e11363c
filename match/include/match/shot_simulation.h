#pragma once
// One shot simulated to rest without the game's frames: the table's physics
// world and cloth alone (rt::BallTable), with the match's own rules for what
// a ball does on the table (the strike, the first-contact correction, the
// drop of a potted ball, rest once a frame). It answers what the game's
// table answers for the same shot: where every ball stops, what was potted
// where, and the shot's events with their times.
//
//   ShotTable table = *ShotTable::load(assetRoot).table;        // once
//   TableState state{{{0, {-2.9f, -0.69f}}, {1, {2.34f, -0.69f}}}};
//   Strike strike = aimedStrike(table, state, dir, 50, cuePower, {0, 0});
//   ShotOutcome out = simulateShot(table, state, strike);       // many times
//
// A ShotTable is read-only while shots run: any number of threads may
// simulate on one table at once, each shot in a world of its own.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "match/shot_log.h"
#include "match/shot_motion.h"
#include "match/strike_power.h"
#include "runtime/math.h"
#include "runtime/physics/physics.h"
#include "runtime/physics/table_colliders.h"

/// The balls on the table before a shot (all at rest): distinct numbers 0-15,
/// the cue ball (0) among them, none overlapping another.
struct TableState {
  struct Ball {
    int number = 0;
    rt::Vec2 position;
    rt::Quat rotation;
  };
  std::vector<Ball> balls;
  /// The shot is the break: an eight potted now waits off the table to be
  /// spotted again instead of dropping.
  bool breakShot = false;

  const Ball* find(int number) const;
};

/// The cue's strike on the cue ball.
struct Strike {
  /// Unit direction of the shot in the table plane.
  rt::Vec3 direction;
  /// The impulse (see strikeImpulse) and the world point it is applied at (strikePoint).
  rt::Vec3 impulse;
  rt::Vec3 point;
  /// Set when the aim line meets a ball the shooter may hit first: the cue
  /// ball passes through other balls until it is past the aimed contact, then
  /// it is put there (firstContactPlace: the ghost ball, just in touch), so it
  /// meets that ball where the aiming aid showed.
  std::optional<rt::Vec2> ghost;
};

/// What the aim line from the cue ball meets first (the aiming aid's cast).
struct AimLine {
  int ball = -1;  // the ball met, or -1 for a cushion or nothing
  rt::Vec2 ghost;  // where the cue ball's centre is when it touches
  bool hit = false;
};

/// Where a ball ended.
struct BallOutcome {
  int number = 0;
  rt::Vec2 position;  // where it stopped (potted balls: where they left the table)
  bool potted = false;
  int pocket = 0;  // 0 when not potted
};

struct ShotOutcome {
  std::vector<BallOutcome> balls;
  /// First contact, cushions and pots, in order; times in seconds after the strike.
  std::vector<ShotEvent> events;
  /// Game seconds until every ball on the table was at rest.
  double seconds = 0;
  /// False when the time limit came first.
  bool finished = false;

  const BallOutcome* find(int number) const;
};

/// The table the shots are played on: the physics settings and the table's
/// geometry, as the game's scene uses them.
struct ShotTable {
  rt::PhysicsSettings physics;
  rt::TableLayout layout;
  rt::TableColliderOptions colliders;
  /// A potted ball's surface once it drops.
  rt::PhysicsMaterial pottedMaterial;
  rt::PhysicsMaterial ballMaterial;
  /// The game judges rest once a frame.
  double frameSeconds = 1.0 / 60.0;
  /// Layers of the cue ball, the object balls, and the cue ball on its way to the aimed contact.
  int cueBallLayer = 8, objectBallLayer = 9, travelLayer = 11;
  /// What the aim cast and the first-contact correction meet: balls and cushions.
  rt::LayerMask aimMask = 1792;
  float aimLength = 15;
  /// How the power meter's steps become the impulse (the cue controller's, from the game scene).
  StrikeCurve strikeCurve;

  struct Loaded;
  /// Reads assets/data/physics.json and table_geometry.json, and the power
  /// meter's curve from the game scene (scenes/Game.json).
  static Loaded load(const std::string& assetRoot);
};

struct ShotTable::Loaded {
  std::optional<ShotTable> table;
  std::string error;  // names the file and the field
};

/// What the aim line along dir (unit, table plane) from the cue ball meets.
AimLine traceAim(const ShotTable& table, const TableState& state, rt::Vec3 dir);

/// The strike a player makes with `steps` of the power meter, a cue of
/// cuePower and a spin offset; the first-contact correction is on when the
/// aim line meets an object ball that `mayHitFirst` allows (every ball when
/// not given).
Strike aimedStrike(const ShotTable& table, const TableState& state, rt::Vec3 dir, int steps, int cuePower,
                   rt::Vec2 spin, const std::function<bool(int ball)>& mayHitFirst = {});

struct SimulationOptions {
  /// Game seconds after which the shot is left unfinished.
  double maxSeconds = 60;
  /// Steps in which nothing can touch anything are worked out without
  /// Bullet's passes (the same answer; off for measuring Bullet itself).
  bool freeSteps = true;
  /// When given, the seconds spent inside Bullet's own steps are added to it.
  double* bulletSeconds = nullptr;
  /// When given, the balls are written into it as the shot starts and at the
  /// end of every frame.
  ShotMotion* motion = nullptr;
  /// When set, the shot stops (unfinished) this many game seconds after the
  /// cue ball's first contact: enough for a planner to see where the object
  /// ball is heading, at a fraction of the cost of the whole shot.
  std::optional<double> stopAfterFirstContact;
};

/// Plays the shot to rest (a table without the cue ball gives an empty, unfinished outcome).
ShotOutcome simulateShot(const ShotTable& table, const TableState& state, const Strike& strike,
                         const SimulationOptions& options = {});
