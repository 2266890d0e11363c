#pragma once
// The motion of one shot: a ball snapshot (the in-match messages' 48
// vectors) with the balls' orientations and which of them are on the cloth,
// at the strike and at the end of every frame until the balls rest. The game
// keeps the last shot's for its replay; the shot simulation can record one
// (`pool --simulate FILE --trace OUT`), written as JSON for analysis:
//
//   { "format": "pool-shot-trace", "version": 1, "ballRadius": 0.19,
//     "frames": [ { "t": 0.0, "onTable": [0, 1, 8],
//                   "balls": [[px, py, pz, vx, vy, vz, wx, wy, wz], ... 16 entries],
//                   "rotations": [[x, y, z, w], ... 16 entries] }, ... ] }
//
// "balls" holds every ball 0-15 in index order, as the snapshot does (a ball
// that is not on the cloth keeps whatever the table last had for it);
// "onTable" lists the ball numbers that were on the cloth.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "match/ball_snapshot.h"
#include "runtime/component_registry.h"
#include "runtime/math.h"

struct ShotMotion {
  struct Frame {
    /// Seconds after the strike.
    double time = 0;
    BallSnapshot balls;
    std::array<rt::Quat, BallSnapshot::kBalls> rotations{};
    /// Bit k: ball k is on the cloth (not potted, not off the table).
    std::uint16_t onTable = 0;

    bool isOnTable(std::size_t ball) const { return (onTable >> ball) & 1u; }
  };

  /// Where the balls are at one moment between two frames.
  struct Pose {
    std::array<rt::Vec3, BallSnapshot::kBalls> position{};
    std::array<rt::Quat, BallSnapshot::kBalls> rotation{};
    std::uint16_t onTable = 0;
  };

  std::vector<Frame> frames;

  bool empty() const { return frames.size() < 2; }
  /// Seconds from the strike to the last frame.
  double duration() const { return frames.empty() ? 0 : frames.back().time; }
  void clear() { frames.clear(); }

  /// The balls t seconds after the strike: places follow each ball's
  /// position and velocity at the frames on either side (a cubic curve), so a
  /// slowed replay still moves smoothly; a ball that leaves the cloth between
  /// two frames stays where it was until it goes.
  Pose at(double t) const;
};

/// The trace document (see the top of this file).
rt::Json shotMotionJson(const ShotMotion& motion, float ballRadius);

struct ShotMotionRead {
  std::optional<ShotMotion> motion;
  std::string error;  // names the field
};
/// Reads a trace document back.
ShotMotionRead shotMotionFromJson(const rt::Json& document);
