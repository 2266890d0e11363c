#pragma once
// The one random source of the game. Every draw goes through it, so one seed
// replays a whole run. Its generator is our own (xoshiro256**), so the same
// seed gives the same draws on every machine and compiler.

#include <cstdint>

namespace rt {

class Random {
 public:
  static void seed(std::uint64_t seed);
  /// Uniform integer in [min, max); min when max <= min.
  static int range(int min, int max);
  /// Uniform float in [min, max], both ends included.
  static float range(float min, float max);
  /// Uniform float in [0, 1], both ends included.
  static float value();
  /// Raw 64 bits.
  static std::uint64_t next();
};

}  // namespace rt
