#pragma once
// The sixteen balls at one moment, as the in-match messages carry them: for
// balls 0-15 in index order (0 the cue ball) their position, velocity and
// angular velocity, 48 vectors in all. The shooter streams them to a watcher
// while a shot runs, and the last shot's replay keeps its motion in them.

#include <array>
#include <cstddef>
#include <vector>

#include "runtime/math.h"

struct BallSnapshot {
  static constexpr std::size_t kBalls = 16;
  static constexpr std::size_t kVectors = 3 * kBalls;

  std::array<rt::Vec3, kVectors> vectors{};

  rt::Vec3 position(std::size_t ball) const { return vectors[3 * ball]; }
  rt::Vec3 velocity(std::size_t ball) const { return vectors[3 * ball + 1]; }
  rt::Vec3 angularVelocity(std::size_t ball) const { return vectors[3 * ball + 2]; }
  void set(std::size_t ball, rt::Vec3 position, rt::Vec3 velocity, rt::Vec3 angularVelocity) {
    vectors[3 * ball] = position;
    vectors[3 * ball + 1] = velocity;
    vectors[3 * ball + 2] = angularVelocity;
  }

  /// The message's array of 48 vectors, and back (nothing for another length).
  std::vector<rt::Vec3> message() const { return {vectors.begin(), vectors.end()}; }
  static bool fromMessage(const std::vector<rt::Vec3>& message, BallSnapshot& out);
};
