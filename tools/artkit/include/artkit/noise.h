#pragma once
// Deterministic noise for textures: a seed gives the same picture on every build.

#include <cstdint>

namespace art {

/// Uniform value in [0, 1) from integer coordinates and a seed.
double hash01(int64_t x, int64_t y, uint32_t seed);

/// Smooth value noise in [0, 1) with unit cell size.
double valueNoise(double x, double y, uint32_t seed);

/// Fractal sum of value noise, octaves halving in size; result in [0, 1).
double fbm(double x, double y, uint32_t seed, int octaves = 4);

/// Small linear congruential generator for placing things (hair strands, stars).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  double next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53);
  }
  double range(double lo, double hi) { return lo + (hi - lo) * next(); }

 private:
  uint64_t state_;
};

}  // namespace art
